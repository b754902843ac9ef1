// Table widgets: wgtbl builds a grid of edit cells (Cell children of one
// Table widget of the toolkit) with an optional header row and column;
// swgray sets the column widths of later tables; the setters write texts,
// numbers, colours and cell options, the getters read cells back (from the
// controls while the dialog runs, from the texts saved at its end after).
// The dialog's handler passes table events here: the mask check of typed
// text, Tab between cells and out of the table, and the table's scroll bars.
#include "gui/widgets/widget_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace {

constexpr int kHeaderColumns = 1, kHeaderRows = 2;  // header bits: 1 a header row, 2 a header column
constexpr int kBorderBoth = 1, kBorderRows = 2, kBorderColumns = 3;
constexpr int kTableScroll = 1, kTableNoScroll = 2;  // swgtyp TABLE SCRO, NOSC
constexpr int kCellText = 80;                         // units a cell's buffer keeps
constexpr int kControlText = 256;                     // units read from a control
// Widths beyond this many pixels are taken as this many: sums of them stay
// far inside 32 bits.
constexpr int64_t kMaxColumnWidth = 1 << 20;

bool has_header_row(const TableRecord *t) { return (t->header & kHeaderColumns) != 0; }
bool has_header_column(const TableRecord *t) { return (t->header & kHeaderRows) != 0; }
int all_rows(const TableRecord *t) { return t->rows + (has_header_row(t) ? 1 : 0); }
int all_columns(const TableRecord *t) { return t->columns + (has_header_column(t) ? 1 : 0); }

int32_t column_width(const TableRecord *t, int c)
{
    return c < t->width_count ? t->column_widths[c] : t->column_width;
}

bool rows_drawn(const TableRecord *t) { return t->border == kBorderBoth || t->border == kBorderRows; }
bool columns_drawn(const TableRecord *t) { return t->border == kBorderBoth || t->border == kBorderColumns; }

// A cell's control is a pixel smaller where a grid line or the frame's last
// line is drawn on its side.
int32_t cell_width(const TableRecord *t, int c)
{
    const int32_t w = column_width(t, c);
    if (columns_drawn(t) || (t->frame != 0 && c == all_columns(t) - 1)) return w - 1;
    return w;
}

int32_t cell_height(const TableRecord *t, int r)
{
    if (rows_drawn(t) || (t->frame != 0 && r == all_rows(t) - 1)) return t->row_height - 1;
    return t->row_height;
}

TableRecord *record(WidgetContext *ctx, int index)
{
    return static_cast<TableRecord *>(ctx->widget_entries[index].value.p);
}

uint32_t cell_style(const TableCell *cell)
{
    return (cell->editable != 0 ? 0u : VX_STYLE_READ_ONLY) | vx_build::justify_style(cell->justify);
}

std::string utf8_of(const char16_t *text)
{
    char *u = vx_widget_utf8(text != nullptr ? text : u"");
    std::string out = u != nullptr ? u : "";
    std::free(u);
    return out;
}

// At most max units of text into dst (max + 1 units), never ending in the
// first half of a surrogate pair.
void copy_units(char16_t *dst, const char16_t *src, int max)
{
    int n = 0;
    while (n < max && src[n] != 0) ++n;
    if (n == max && n > 0 && src[n] != 0 && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF) --n;
    std::copy(src, src + n, dst);
    dst[n] = 0;
}

// The text a cell's control shows, at most max units.
std::u16string control_text(VxWidget *w, int max)
{
    const int32_t len = vx_tk()->get_text(w, nullptr, 0);
    std::string utf8(static_cast<std::size_t>(std::max(len, 0)) + 1, '\0');
    vx_tk()->get_text(w, utf8.data(), len + 1);
    char16_t *wide = vx_widget_from_utf8(utf8.c_str());
    if (wide == nullptr) return std::u16string();
    std::u16string out(static_cast<std::size_t>(max) + 1, u'\0');
    copy_units(out.data(), wide, max);
    std::free(wide);
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

// The table's widths and scroll state from the options in force and the
// placed rectangle (w x h pixels); false when the widths cannot be kept.
bool lay_out(WidgetContext *ctx, TableRecord *t, int32_t w, int32_t *style)
{
    const int R = all_rows(t), C = all_columns(t);
    const int32_t usable = w - 2;
    t->column_width = std::max(usable / C, 0);
    const int n = ctx->widget_table_width_count;
    const float *widths = ctx->widget_table_widths;
    int64_t percent = 0;
    if (n > 0 && widths != nullptr) {
        t->column_widths = static_cast<int32_t *>(std::calloc(static_cast<std::size_t>(n), sizeof(int32_t)));
        if (t->column_widths == nullptr) return false;
        t->width_count = n;
        for (int k = 0; k < n; ++k) {
            const double v = widths[k];
            double px = t->column_width;
            if (v > 0.001) {
                px = v * ctx->widget_char_width + 0.5;
            } else if (v < -0.001) {
                px = -v * usable / 100.0 + 0.5;
                percent += static_cast<int64_t>(std::min(-v + 0.5, 1e6));
            }
            t->column_widths[k] = static_cast<int32_t>(std::clamp(px, 0.0, static_cast<double>(kMaxColumnWidth)));
        }
    }
    int64_t total = 0;
    for (int c = 0; c < C; ++c) total += column_width(t, c);
    t->total_width = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    t->total_height = static_cast<int32_t>(std::min<int64_t>(int64_t{R} * t->row_height, INT32_MAX));
    if (C != t->width_count && percent != 100 && total > usable) t->scroll_mode = 3;
    else if (t->scroll_mode == 2 && total > int64_t{usable} - kTableScrollBarWidth) t->scroll_mode = 3;
    *style = 0;
    if (t->scroll_mode == 1 || t->scroll_mode == 3) *style |= VX_STYLE_HSCROLL | VX_STYLE_KEEP_BARS;
    if (t->scroll_mode == 2 || t->scroll_mode == 3) *style |= VX_STYLE_SCROLL | VX_STYLE_KEEP_BARS;
    if (t->frame != 0) *style |= VX_STYLE_FRAME;
    return true;
}

// The cell's control at its place scrolled by ox, oy.
VxWidget *make_cell(WidgetContext *ctx, int index, const TableCell *cell, int item, int64_t ox, int64_t oy,
                    const char *utf8)
{
    VxWidgetSpec spec{};
    spec.type = VxWidgetType::Cell;
    spec.parent = ctx->widget_windows[index];
    spec.x = static_cast<int32_t>(std::clamp<int64_t>(cell->x - ox, INT32_MIN, INT32_MAX));
    spec.y = static_cast<int32_t>(std::clamp<int64_t>(cell->y - oy, INT32_MIN, INT32_MAX));
    spec.width = cell->width;
    spec.height = cell->height;
    spec.text = utf8;
    spec.style = cell_style(cell);
    spec.id = index + 1;
    spec.item = item;
    ctx->widget_text_guard = 1;
    VxWidget *w = vx_tk()->create(&spec);
    ctx->widget_text_guard = 0;
    if (w != nullptr) vx_widget_apply_font(ctx, w);
    return w;
}

void scroll_offsets(const TableRecord *t, int64_t *ox, int64_t *oy)
{
    // A grid smaller than the window does not move.
    *ox = std::max<int64_t>((int64_t{t->total_width} - t->width + 1) * t->scroll_x / 100, 0);
    *oy = std::max<int64_t>((int64_t{t->total_height} - t->height + 1) * t->scroll_y / 100, 0);
}

void send_grid(WidgetContext *ctx, int index, int64_t ox, int64_t oy)
{
    if (vx_tk()->set_grid == nullptr) return;
    const TableRecord *t = record(ctx, index);
    const std::vector<int32_t> lines = vx_table_grid_lines(t, ox, oy);
    vx_tk()->set_grid(ctx->widget_windows[index], lines.data(), static_cast<int32_t>(lines.size() / 4),
                      t->total_width, t->total_height);
}

// A cell's control made anew with its present text (the toolkit changes a
// cell's editing and justification only so).
void replace_cell(WidgetContext *ctx, int index, TableCell *cell, int item)
{
    const std::string text = utf8_of(control_text(cell->window, kControlText).c_str());
    int64_t ox = 0, oy = 0;
    scroll_offsets(record(ctx, index), &ox, &oy);
    vx_tk()->destroy(cell->window);
    cell->window = make_cell(ctx, index, cell, item, ox, oy, text.c_str());
    if (cell->window != nullptr && cell->colour_flags != 0)
        vx_tk()->set_colours(cell->window, cell->bg_colour, cell->fg_colour, cell->colour_flags);
}

// A text (already checked against the mask) into a cell: its first 80
// units into the buffer, the whole text into the control.
void write_cell(WidgetContext *ctx, TableCell *cell, const char16_t *text)
{
    copy_units(cell->text, text, kCellText);
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(cell->window, utf8_of(text).c_str());
    ctx->widget_text_guard = 0;
}

// The common start of the cell setters: the table's index, or -1 after the
// box.
int setter_table(WidgetContext **out, const char *name, int id)
{
    WidgetContext *ctx = qqInitWidgets(name);
    *out = ctx;
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetTable) != 0) return -1;
    return i;
}

bool rows_columns_in_range(WidgetContext *ctx, const TableRecord *t, int row, int col)
{
    if (row >= -1 && row <= t->rows && col >= -1 && col <= t->columns) return true;
    qqShowError("Parameter out of range", ctx->widget_routine);
    return false;
}

// Every cell that row and col address (-1: all), in list order.
template <class Visit> void visit(WidgetContext *ctx, int index, int row, int col, bool data_only, Visit fn)
{
    const TableRecord *t = record(ctx, index);
    const int r0 = has_header_row(t) ? 0 : 1, c0 = has_header_column(t) ? 0 : 1;
    for (int r = r0; r <= t->rows; ++r) {
        if (row != -1 && row != r) continue;
        if (data_only && r == 0) continue;
        for (int c = c0; c <= t->columns; ++c) {
            if (col != -1 && col != c) continue;
            if (data_only && c == 0) continue;
            const int k = qqGetCellIndex(ctx, index, r, c);
            fn(t->cells[k], k);
        }
    }
}

// A formatted number as a wide text.
std::u16string number_text(double x, int ndig)
{
    char buf[128];
    qqfcha(x, ndig == -2 ? jqqdig(x) : ndig, buf, static_cast<int>(sizeof buf), 0);
    return std::u16string(buf, buf + std::strlen(buf));
}

// The common start of swgtbl and gwgtbl: the table's index and the cells
// chosen (as list positions), or -1 after the box.
int array_cells(WidgetContext *ctx, int id, int n, int idx, const char *option, bool setter, int ndig,
                std::vector<int> *cells)
{
    const int i = vx_widget_index(id);
    if (i < 0 || i >= ctx->widget_count) {
        qqShowError("Not allowed ID", ctx->widget_routine);
        return -1;
    }
    if (ctx->widget_entries[i].kind != kWidgetTable) {
        qqShowError("Widget is not a Table Widget", ctx->widget_routine);
        return -1;
    }
    const int k = qqGetOptionIndex("ROW +COLU+RTAB+CTAB", 4, option, ctx->widget_routine);
    if (k == 0) return -1;
    const TableRecord *t = record(ctx, i);
    const int64_t expected = k == 1 ? t->columns : k == 2 ? t->rows : int64_t{t->rows} * t->columns;
    if (n <= 0 || n != expected) qqShowError("Number of elements does not match", ctx->widget_routine);
    if ((k == 1 && (idx < 1 || idx > t->rows)) || (k == 2 && (idx < 1 || idx > t->columns))) {
        qqShowError("Index does not match", ctx->widget_routine);
        return -1;
    }
    if (setter && ndig < -2) {
        qqShowError("Bad number of digits", ctx->widget_routine);
        return -1;
    }
    const int64_t count = std::clamp<int64_t>(n, 0, expected);
    cells->clear();
    cells->reserve(static_cast<std::size_t>(count));
    for (int64_t e = 0; e < count; ++e) {
        int r = 0, c = 0;
        switch (k) {
        case 1: r = idx; c = static_cast<int>(e) + 1; break;
        case 2: r = static_cast<int>(e) + 1; c = idx; break;
        case 3: r = static_cast<int>(e / t->columns) + 1; c = static_cast<int>(e % t->columns) + 1; break;
        default: r = static_cast<int>(e % t->rows) + 1; c = static_cast<int>(e / t->rows) + 1; break;
        }
        cells->push_back(qqGetCellIndex(ctx, i, r, c));
    }
    return i;
}

// The text a getter reads from a cell: the control's while its dialog
// runs, else the text saved when the dialog closed.
std::u16string read_cell(WidgetContext *ctx, int index, const TableCell *cell, int max)
{
    const bool live = ctx->widget_dialog_open != 0 && ctx->widget_dialog_closed == 0 &&
                      ctx->widget_entries[index].level == ctx->widget_level && cell->window != nullptr;
    if (live) return control_text(cell->window, max);
    std::u16string out(static_cast<std::size_t>(max) + 1, u'\0');
    copy_units(out.data(), cell->text != nullptr ? cell->text : u"", max);
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

// The common start of the cell getters: the cell's text in the table's
// coding (null after a box).
char *getter_text(const char *name, int id, int row, int col, int max, uint8_t *coding = nullptr)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckInit(ctx) != 0) return nullptr;
    const int i = vx_widget_index(id);
    if (i < 0 || i >= ctx->widget_count) {
        qqShowError("Not allowed ID", name);
        return nullptr;
    }
    if (ctx->widget_entries[i].kind != kWidgetTable) {
        qqShowError("Widget is not a Table Widget", name);
        return nullptr;
    }
    const TableRecord *t = record(ctx, i);
    if (row < 1 || row > t->rows || col < 1 || col > t->columns) {
        qqShowError("Parameter is out of range", name);
        return nullptr;
    }
    const std::u16string text = read_cell(ctx, i, t->cells[qqGetCellIndex(ctx, i, row, col)], max);
    if (coding != nullptr) *coding = ctx->widget_entries[i].coding;
    return qqGetString(ctx, text.c_str(), ctx->widget_entries[i].coding);
}

void cell_tab(WidgetContext *ctx, int index, int item, bool shift)
{
    const TableRecord *t = record(ctx, index);
    if (item < 0 || item >= t->cell_count) return;
    const int next = shift ? item - 1 : item + 1;
    if (next >= 0 && next < t->cell_count) {
        vx_tk()->focus(t->cells[next]->window);
        return;
    }
    // Out of the table: the stops of the edit fields' Tab but check buttons.
    vx_widget_tab(ctx, index, shift, kTraitCellTabStop);
}

// Typed text about to be shown: one that fails the cell's mask is put back
// (the change notice that follows is then not the user's).
void cell_update(WidgetContext *ctx, TableCell *cell)
{
    const std::u16string text = control_text(cell->window, kCellText);
    if (qqVerifyText(text.c_str(), cell->verify_mask) == 0) {
        copy_units(cell->text, text.c_str(), kCellText);
        return;
    }
    if (vx_tk()->beep != nullptr) vx_tk()->beep(cell->window);
    ctx->widget_text_restored = 1;
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(cell->window, utf8_of(cell->text).c_str());
    ctx->widget_text_guard = 0;
}

void table_scroll(WidgetContext *ctx, int index, int value)
{
    TableRecord *t = record(ctx, index);
    const bool vertical = (value & VX_SCROLL_VERTICAL_BAR) != 0;
    const int code = value & ~VX_SCROLL_VERTICAL_BAR;
    if (code < VX_SCROLL_LINE_BACK || code >= VX_SCROLL_DONE) return;
    constexpr int32_t top = 100;
    const int32_t p = vertical ? t->scroll_y : t->scroll_x;
    int64_t n = p;
    switch (code) {
    case VX_SCROLL_LINE_BACK: n = int64_t{p} - 1; break;
    case VX_SCROLL_LINE_ON: n = int64_t{p} + 1; break;
    case VX_SCROLL_PAGE_BACK: n = int64_t{p} - 10; break;
    case VX_SCROLL_PAGE_ON: n = int64_t{p} + 10; break;
    case VX_SCROLL_START: n = 0; break;
    case VX_SCROLL_END: n = top; break;
    default: n = vx_tk()->get_value(ctx->widget_windows[index]); break;
    }
    // A thumb position below 0 would move the cells off the window's corner.
    n = std::clamp<int64_t>(n, 0, top);
    (vertical ? t->scroll_y : t->scroll_x) = static_cast<int32_t>(n);
    qqScrollTable(ctx, index);
}

// wgtbl after its checks: -1 with the entries given back.
int make_table(WidgetContext *ctx, int ip, int nrows, int ncols)
{
    const int p = vx_widget_index(ip);
    auto *t = static_cast<TableRecord *>(std::calloc(1, sizeof(TableRecord)));
    if (t == nullptr) {
        qqShowError("Not enough memory", "wgtbl");
        return -1;
    }
    t->rows = nrows;
    t->columns = ncols;
    t->border = ctx->widget_table_border;
    t->header = ctx->widget_table_header;
    t->frame = ctx->widget_frame_option;
    t->scroll_mode = ctx->widget_table_option == kTableScroll ? 3 : 0;
    const int64_t R = all_rows(t), C = all_columns(t);
    const int64_t cells = R * C;
    const int32_t h = 4 * ctx->widget_char_height / 3;
    t->row_height = h;
    int64_t visible = ctx->widget_table_rows;
    if (visible >= R || ctx->widget_table_option == kTableNoScroll) visible = R;
    else if (t->scroll_mode == 0) t->scroll_mode = 2;
    // The cell list is counted in int32 and each cell takes an allocation:
    // a grid beyond that many cells cannot be had.
    if (cells > INT32_MAX / static_cast<int64_t>(sizeof(TableCell *))) {
        std::free(t);
        qqShowError("Not enough memory", "wgtbl");
        return -1;
    }
    const int before = ctx->widget_count;
    const int index = vx_build::take(ctx, p, kWidgetTable);
    // From here the record goes with the entry when the entries are given back.
    ctx->widget_entries[index].value.p = t;
    int x = 0, y = 0, w = 0;
    int hh = static_cast<int>(std::min<int64_t>(visible * h, INT32_MAX));
    vx_build::place(ctx, p, &x, &y, &w, &hh);
    int32_t style = 0;
    if (!lay_out(ctx, t, w, &style)) {
        qqShowError("Not enough memory", "wgtbl");
        return vx_build::give_back(ctx, before);
    }
    if (vx_build::make(ctx, VxWidgetType::Table, index, x, y, w, hh, nullptr, static_cast<uint32_t>(style)) == nullptr)
        return vx_build::give_back(ctx, before);
    // The window's inside, without its frame and scroll bars, plus 1.
    const int32_t inset = t->frame != 0 ? 2 : 0;
    t->x = x;
    t->y = y;
    t->width = w - inset - ((style & VX_STYLE_SCROLL) != 0 ? kTableScrollBarWidth : 0) + 1;
    t->height = hh - inset - ((style & VX_STYLE_HSCROLL) != 0 ? kTableScrollBarWidth : 0) + 1;
    t->cell_count = static_cast<int32_t>(cells);
    t->cells = static_cast<TableCell **>(std::calloc(static_cast<std::size_t>(cells), sizeof(TableCell *)));
    if (t->cells == nullptr) {
        t->cell_count = 0;
        qqShowError("Not enough memory", "wgtbl");
        return vx_build::give_back(ctx, before);
    }
    const int r0 = has_header_row(t) ? 0 : 1, c0 = has_header_column(t) ? 0 : 1;
    int k = 0;
    int64_t cy = 0;
    for (int r = 0; r < R; ++r, cy += h) {
        int64_t cx = 0;
        for (int c = 0; c < C; ++c, ++k) {
            auto *cell = static_cast<TableCell *>(std::calloc(1, sizeof(TableCell)));
            if (cell != nullptr) cell->text = static_cast<char16_t *>(std::calloc(kCellText + 1, sizeof(char16_t)));
            t->cells[k] = cell;
            if (cell == nullptr || cell->text == nullptr) {
                qqShowError("Not enough memory", "wgtbl");
                return vx_build::give_back(ctx, before);
            }
            cell->x = static_cast<int32_t>(std::min<int64_t>(cx, INT32_MAX));
            cell->y = static_cast<int32_t>(std::min<int64_t>(cy, INT32_MAX));
            cell->width = cell_width(t, c);
            cell->height = cell_height(t, r);
            cell->row = r + r0;
            cell->column = c + c0;
            const bool header = cell->row == 0 || cell->column == 0;
            cell->editable = header ? 0 : ctx->widget_table_edit;
            cell->verify_mask = header ? 0 : ctx->widget_verify_mask;
            cell->justify = ctx->widget_table_justify;
            cell->window = make_cell(ctx, index, cell, k, 0, 0, "");
            if (cell->window == nullptr) {
                qqShowError("Widget cannot be created", "wgtbl");
                return vx_build::give_back(ctx, before);
            }
            cx += column_width(t, c);
        }
    }
    send_grid(ctx, index, 0, 0);
    qqSetFont(ctx);
    return index + 1;
}

} // namespace

std::vector<int32_t> vx_table_grid_lines(const TableRecord *t, int64_t ox, int64_t oy)
{
    std::vector<int32_t> lines;
    const int R = all_rows(t), C = all_columns(t);
    const int64_t rh = t->row_height;
    const auto add = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        for (const int64_t v : {x0 - ox, y0 - oy, x1 - ox, y1 - oy})
            lines.push_back(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    };
    if (rows_drawn(t)) {
        const int last = t->frame != 0 ? R - 1 : R - 2;
        int64_t x0 = 0;
        for (int c = 0; c < C; ++c) {
            const int64_t w = column_width(t, c);
            for (int r = 0; r <= last; ++r) add(x0, (r + 1) * rh - 1, x0 + w - 1, (r + 1) * rh - 1);
            x0 += w;
        }
    }
    if (columns_drawn(t)) {
        const int last = t->frame != 0 ? C - 1 : C - 2;
        for (int r = 0; r < R; ++r) {
            const int64_t y0 = r * rh;
            int64_t x = 0;
            for (int c = 0; c <= last; ++c) {
                x += column_width(t, c);
                add(x - 1, y0, x - 1, y0 + rh - 1);
            }
        }
    }
    return lines;
}

void qqScrollTable(WidgetContext *ctx, int index)
{
    const TableRecord *t = record(ctx, index);
    if (t == nullptr || t->cells == nullptr) return;
    int64_t ox = 0, oy = 0;
    scroll_offsets(t, &ox, &oy);
    for (int32_t k = 0; k < t->cell_count; ++k) {
        const TableCell *cell = t->cells[k];
        vx_tk()->set_rect(cell->window, static_cast<int32_t>(std::clamp<int64_t>(cell->x - ox, INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(cell->y - oy, INT32_MIN, INT32_MAX)), cell->width,
                          cell->height);
    }
    send_grid(ctx, index, ox, oy);
}

void vx_widget_free_table(WidgetEntry &e)
{
    auto *t = static_cast<TableRecord *>(e.value.p);
    e.value.p = nullptr;
    if (t == nullptr) return;
    if (t->cells != nullptr) {
        for (int32_t i = 0; i < t->cell_count; ++i) {
            if (t->cells[i] == nullptr) continue;
            std::free(t->cells[i]->text);
            std::free(t->cells[i]);
        }
        std::free(t->cells);
    }
    std::free(t->column_widths);
    std::free(t);
}

// The cells keep what their controls show.
void vx_widget_save_table(WidgetContext *ctx, int index)
{
    const TableRecord *t = record(ctx, index);
    if (t == nullptr || t->cells == nullptr) return;
    for (int32_t c = 0; c < t->cell_count; ++c)
        if (t->cells[c] != nullptr) vx_widget_read_control(t->cells[c]->window, t->cells[c]->text, kCellText);
}

// A cell event of table index; value is the cell's place in the cell list.
// The table's callback gets the cell's row and column.
bool vx_widget_note_table(WidgetContext *ctx, int index, int what, int value)
{
    TableRecord *t = record(ctx, index);
    if (t == nullptr || value < 0 || value >= t->cell_count || t->cells[value] == nullptr) return false;
    TableCell *cell = t->cells[value];
    if (what == VX_NOTE_CHANGE) {
        if (cell->editable == 0) return false;
        vx_widget_read_control(cell->window, cell->text, kCellText);
    } else if (what == VX_NOTE_CLICK || what == VX_NOTE_RETURN) {
        if (cell->editable != 0) return false;
    } else {
        return false;
    }
    // Header cells call nothing.
    if (cell->row == 0 || cell->column == 0) return false;
    WidgetEntry &e = ctx->widget_entries[index];
    if (e.cb_table == nullptr) {
        qqExecCB(ctx, index);
        return false;
    }
    void *user = e.cb_user_data;
    e.cb_user_data = &cell->row;  // row and column, side by side
    qqExecCB(ctx, index);
    // The callbacks may have grown the table: find the entry again.
    ctx->widget_entries[index].cb_user_data = user;
    return false;
}

void vx_widget_table_event(WidgetContext *ctx, int index, int note, int value)
{
    // What the program did itself, and what arrives while it sets a text,
    // is not the user's.
    if ((note & VX_NOTE_BY_PROGRAM) != 0 || ctx->widget_text_guard != 0) return;
    TableRecord *t = record(ctx, index);
    if (t == nullptr || t->cells == nullptr) return;
    const int what = note & VX_NOTE_MASK;
    if (what == VX_NOTE_SCROLL) {
        table_scroll(ctx, index, value);
        return;
    }
    if (value < 0 || value >= t->cell_count) return;
    switch (what) {
    case VX_NOTE_CELL_TAB:
        cell_tab(ctx, index, value, (note & VX_NOTE_SHIFT) != 0);
        return;
    case VX_NOTE_UPDATE:
        cell_update(ctx, t->cells[value]);
        return;
    case VX_NOTE_CHANGE:
        if (ctx->widget_text_restored != 0) {
            ctx->widget_text_restored = 0;
            return;
        }
        break;
    default:
        break;
    }
    vx_widget_note(ctx, index, note, value);
}

int wgtbl(int ip, int nrows, int ncols)
{
    WidgetContext *ctx = vx_build::begin("wgtbl", ip, 1);
    if (ctx == nullptr) return -1;
    if (nrows < 1 || ncols < 1) {
        qqShowError("Bad parameter", "wgtbl");
        return -1;
    }
    return make_table(ctx, ip, nrows, ncols);
}

void swgray(const double *xray, int n, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgray");
    if (ctx == nullptr) return;
    if (qqGetOptionIndex("TABL", 1, option, "swgray") == 0) return;
    if (n <= 0 || xray == nullptr) {
        qqShowError("Bad value", "swgray");
        return;
    }
    std::free(ctx->widget_table_widths);
    ctx->widget_table_widths = nullptr;
    ctx->widget_table_width_count = 0;
    auto *widths = static_cast<float *>(std::malloc(static_cast<std::size_t>(n) * sizeof(float)));
    if (widths == nullptr) {
        qqShowError("Not enough memory", "swgray");
        return;
    }
    for (int k = 0; k < n; ++k) widths[k] = static_cast<float>(xray[k]);
    ctx->widget_table_widths = widths;
    ctx->widget_table_width_count = n;
}

void swgtbs(int id, const char *text, int row, int col, const char *option)
{
    WidgetContext *ctx = nullptr;
    const int i = setter_table(&ctx, "swgtbs", id);
    if (i < 0) return;
    const int k = qqGetOptionIndex("VALU+EDIT+ALIG+VERI", 4, option, "SWGTBS");
    if (k == 0) return;
    int v = 0;
    if (k == 2) v = qqGetOptionIndex("OFF +ON  ", 2, text, "SWGTBS");
    if (k == 3) v = qqGetOptionIndex("LEFT+CENT+RIGH", 3, text, "SWGTBS");
    if (k == 4) v = qqGetOptionIndex("NONE+INTE+FLOA+DLOA+EFLO+DIGI+ALPH+NALP+EMAI+TIME+DATE+PHON+HEXA+OCT ", 14, text,
                                     "SWGTBS");
    if (k > 1 && v == 0) return;
    const TableRecord *t = record(ctx, i);
    if (!rows_columns_in_range(ctx, t, row, col)) return;
    if (ctx->widget_entries[i].status == 1) return;
    bool failed = false;
    switch (k) {
    case 1: {
        char16_t *wide = qqGetUnicode(ctx, text, ctx->widget_entries[i].coding);
        if (wide == nullptr) return;
        visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
            if (qqVerifyText(wide, cell->verify_mask) != 0) failed = true;
            else write_cell(ctx, cell, wide);
        });
        std::free(wide);
        if (failed) qqShowError("String does not match verify mask", "swgtbs");
        return;
    }
    case 2:
        visit(ctx, i, row, col, true, [&](TableCell *cell, int item) {
            if (cell->editable == v - 1) return;
            cell->editable = static_cast<uint8_t>(v - 1);
            replace_cell(ctx, i, cell, item);
        });
        return;
    case 3:
        visit(ctx, i, row, col, false, [&](TableCell *cell, int item) {
            if (cell->justify == v - 1) return;
            cell->justify = static_cast<uint8_t>(v - 1);
            replace_cell(ctx, i, cell, item);
        });
        return;
    default:
        visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
            const std::u16string now = control_text(cell->window, kControlText);
            if (qqVerifyText(now.c_str(), v - 1) != 0) failed = true;
            else cell->verify_mask = static_cast<uint8_t>(v - 1);
        });
        if (failed) qqShowError("Verify mask does not match current cell value", "swgtbs");
        return;
    }
}

void swgtbf(int id, double x, int ndig, int row, int col, const char *option)
{
    WidgetContext *ctx = nullptr;
    const int i = setter_table(&ctx, "swgtbf", id);
    if (i < 0) return;
    if (qqGetOptionIndex("VALU", 1, option, "swgtbf") == 0) return;
    if (!rows_columns_in_range(ctx, record(ctx, i), row, col)) return;
    if (ndig < -2) {
        qqShowError("Bad number of digits", "swgtbf");
        return;
    }
    if (ctx->widget_entries[i].status == 1) return;
    const std::u16string text = number_text(x, ndig);
    bool failed = false;
    visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
        if (qqVerifyText(text.c_str(), cell->verify_mask) != 0) failed = true;
        else write_cell(ctx, cell, text.c_str());
    });
    if (failed) qqShowError("Value does not match verify mask", "swgtbf");
}

void swgtbi(int id, int ival, int row, int col, const char *option)
{
    WidgetContext *ctx = nullptr;
    const int i = setter_table(&ctx, "swgtbi", id);
    if (i < 0) return;
    const int k = qqGetOptionIndex("VALU+BACK+FORE+SYST", 4, option, "swgtbi");
    if (k == 0) return;
    if (!rows_columns_in_range(ctx, record(ctx, i), row, col)) return;
    if (ctx->widget_entries[i].status == 1) return;
    if (k == 1) {
        char buf[16];
        qqicha(ival, buf, static_cast<int>(sizeof buf), 0, 0);
        const std::u16string text(buf, buf + std::strlen(buf));
        bool failed = false;
        visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
            if (qqVerifyText(text.c_str(), cell->verify_mask) != 0) failed = true;
            else write_cell(ctx, cell, text.c_str());
        });
        if (failed) qqShowError("Value does not match verify mask", "swgtbi");
        return;
    }
    const int32_t colour = ival & 0xFFFFFF;
    visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
        if (k == 2) {
            cell->bg_colour = colour;
            cell->brush = colour;
            cell->colour_flags |= 1;
        } else if (k == 3) {
            cell->fg_colour = colour;
            cell->colour_flags |= 2;
        } else {
            cell->brush = 0;
            cell->colour_flags = 0;
        }
        vx_tk()->set_colours(cell->window, cell->bg_colour, cell->fg_colour, cell->colour_flags);
    });
}

void swgtbl(int id, const double *xray, int n, int ndig, int idx, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgtbl");
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return;
    std::vector<int> cells;
    const int i = array_cells(ctx, id, n, idx, option, true, ndig, &cells);
    if (i < 0 || ctx->widget_entries[i].status == 1 || xray == nullptr) return;
    const TableRecord *t = record(ctx, i);
    bool failed = false;
    for (std::size_t e = 0; e < cells.size(); ++e) {
        TableCell *cell = t->cells[cells[e]];
        const std::u16string text = number_text(xray[e], ndig);
        if (qqVerifyText(text.c_str(), cell->verify_mask) != 0) failed = true;
        else write_cell(ctx, cell, text.c_str());
    }
    if (failed) qqShowError("Value does not match verify mask", "swgtbl");
}

void gwgtbl(int id, double *xray, int n, int idx, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("gwgtbl");
    if (ctx == nullptr || qqCheckInit(ctx) != 0) return;
    std::vector<int> cells;
    const int i = array_cells(ctx, id, n, idx, option, false, 0, &cells);
    if (i < 0 || xray == nullptr) return;
    const TableRecord *t = record(ctx, i);
    const uint8_t coding = ctx->widget_entries[i].coding;
    for (std::size_t e = 0; e < cells.size(); ++e) {
        const std::u16string text = read_cell(ctx, i, t->cells[cells[e]], kControlText);
        char *s = qqGetString(ctx, text.c_str(), coding);
        if (s == nullptr) continue;
        xray[e] = vx_widget_leading_double(s);
        std::free(s);
    }
}

void gwgtbs(int id, int row, int col, char *buf)
{
    uint8_t coding = 0;
    char *s = getter_text("gwgtbs", id, row, col, kCellText, &coding);
    if (s == nullptr || buf == nullptr) {
        std::free(s);
        return;
    }
    // The caller's buffer holds 81 bytes: at most 80 of the text, in UTF-8
    // cut where a character of several bytes begins.
    std::size_t n = std::strlen(s);
    if (n > kCellText) {
        n = kCellText;
        if (coding == kCodingUtf8)
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buf, s, n);
    buf[n] = '\0';
    std::free(s);
}

int gwgtbi(int id, int row, int col)
{
    char *s = getter_text("gwgtbi", id, row, col, kControlText);
    if (s == nullptr) return 0;
    const int v = vx_widget_leading_int(s);
    std::free(s);
    return v;
}

double gwgtbf(int id, int row, int col)
{
    char *s = getter_text("gwgtbf", id, row, col, kControlText);
    if (s == nullptr) return 0.0;
    const double v = vx_widget_leading_double(s);
    std::free(s);
    return v;
}
