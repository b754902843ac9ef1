// Table widgets: wgtbl builds a grid of edit cells (Cell children of one
// Table widget of the toolkit) with an optional header row and column;
// swgray sets the column widths of later tables. The dialog's handler
// passes table events here: the mask check of typed text, Tab between
// cells and out of the table, and the table's scroll bars. The cells'
// setters and getters are gui/widgets/widget_table_cells.cpp's.
#include "gui/widgets/widget_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/memory.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace {

constexpr int kBorderBoth = 1, kBorderRows = 2, kBorderColumns = 3;
constexpr int kTableScroll = 1, kTableNoScroll = 2;  // swgtyp TABLE SCRO, NOSC
// Widths beyond this many pixels are taken as this many: sums of them stay
// far inside 32 bits.
constexpr int64_t kMaxColumnWidth = 1 << 20;

int all_rows(const TableRecord *t) { return t->rows + (vx_table_header_row(t) ? 1 : 0); }
int all_columns(const TableRecord *t) { return t->columns + (vx_table_header_column(t) ? 1 : 0); }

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

uint32_t cell_style(const TableCell *cell)
{
    return (cell->editable != 0 ? 0u : VX_STYLE_READ_ONLY) | vx_build::justify_style(cell->justify);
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
    const TableRecord *t = vx_table_record(ctx, index);
    const std::vector<int32_t> lines = vx_table_grid_lines(t, ox, oy);
    vx_tk()->set_grid(ctx->widget_windows[index], lines.data(), static_cast<int32_t>(lines.size() / 4),
                      t->total_width, t->total_height);
}


void cell_tab(WidgetContext *ctx, int index, int item, bool shift)
{
    const TableRecord *t = vx_table_record(ctx, index);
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
    const std::u16string text = vx_table_control_text(cell->window, kTableCellText);
    if (qqVerifyText(text.c_str(), cell->verify_mask) == 0) {
        vx_table_copy_units(cell->text, text.c_str(), kTableCellText);
        return;
    }
    vx_tk()->beep(cell->window);
    ctx->widget_text_restored = 1;
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(cell->window, vx_table_utf8(cell->text).c_str());
    ctx->widget_text_guard = 0;
}

void table_scroll(WidgetContext *ctx, int index, int value)
{
    TableRecord *t = vx_table_record(ctx, index);
    const bool vertical = (value & VX_SCROLL_VERTICAL_BAR) != 0;
    const int code = value & ~VX_SCROLL_VERTICAL_BAR;
    if (code < VX_SCROLL_LINE_BACK || code >= VX_SCROLL_DONE) return;
    constexpr int32_t top = 100;
    const int32_t p = vertical ? t->scroll_y : t->scroll_x;
    int64_t n = 0;
    if (!vx_scroll_step(code, p, top, &n)) n = vx_tk()->get_value(ctx->widget_windows[index]);
    // A thumb position below 0 would move the cells off the window's corner.
    n = std::clamp<int64_t>(n, 0, top);
    (vertical ? t->scroll_y : t->scroll_x) = static_cast<int32_t>(n);
    qqScrollTable(ctx, index);
}

// The cells of table index, row by row, each with its control; false after
// the box (the cells made so far stay in the record).
bool make_cells(WidgetContext *ctx, int index, TableRecord *t)
{
    const int R = all_rows(t), C = all_columns(t);
    const int32_t h = t->row_height;
    const int r0 = vx_table_header_row(t) ? 0 : 1, c0 = vx_table_header_column(t) ? 0 : 1;
    int k = 0;
    int64_t cy = 0;
    for (int r = 0; r < R; ++r, cy += h) {
        int64_t cx = 0;
        for (int c = 0; c < C; ++c, ++k) {
            auto *cell = static_cast<TableCell *>(std::calloc(1, sizeof(TableCell)));
            if (cell != nullptr) cell->text = static_cast<char16_t *>(std::calloc(kTableCellText + 1, sizeof(char16_t)));
            t->cells[k] = cell;
            if (cell == nullptr || cell->text == nullptr) {
                qqShowError("Not enough memory", "wgtbl");
                return false;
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
                return false;
            }
            cx += column_width(t, c);
        }
    }
    return true;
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
    // a grid beyond that many cells cannot be had, nor one whose cells would
    // take more memory than the process can hold (it would be refused only
    // after minutes of making cells, or end in the system's out-of-memory
    // killer).
    if (cells > INT32_MAX / static_cast<int64_t>(sizeof(TableCell *)) ||
        static_cast<uint64_t>(cells) > vx_memory_limit() / kTableCellBytes) {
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
    if (!make_cells(ctx, index, t)) return vx_build::give_back(ctx, before);
    send_grid(ctx, index, 0, 0);
    qqSetFont(ctx);
    return index + 1;
}

} // namespace

std::string vx_table_utf8(const char16_t *text)
{
    char *u = vx_widget_utf8(text != nullptr ? text : u"");
    std::string out = u != nullptr ? u : "";
    std::free(u);
    return out;
}

// At most max units of text into dst (max + 1 units), never ending in the
// first half of a surrogate pair.
void vx_table_copy_units(char16_t *dst, const char16_t *src, int max)
{
    int n = 0;
    while (n < max && src[n] != 0) ++n;
    if (n == max && n > 0 && src[n] != 0 && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF) --n;
    std::copy(src, src + n, dst);
    dst[n] = 0;
}

// The text a cell's control shows, at most max units.
std::u16string vx_table_control_text(VxWidget *w, int max)
{
    char16_t *wide = vx_widget_control_units(w, max);
    if (wide == nullptr) return std::u16string();
    std::u16string out(static_cast<std::size_t>(max) + 1, u'\0');
    vx_table_copy_units(out.data(), wide, max);
    std::free(wide);
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

// A cell's control made anew with its present text (the toolkit changes a
// cell's editing and justification only so).
void vx_table_replace_cell(WidgetContext *ctx, int index, TableCell *cell, int item)
{
    const std::string text = vx_table_utf8(vx_table_control_text(cell->window, kTableControlText).c_str());
    int64_t ox = 0, oy = 0;
    scroll_offsets(vx_table_record(ctx, index), &ox, &oy);
    vx_tk()->destroy(cell->window);
    cell->window = make_cell(ctx, index, cell, item, ox, oy, text.c_str());
    if (cell->window != nullptr && cell->colour_flags != 0)
        vx_tk()->set_colours(cell->window, cell->bg_colour, cell->fg_colour, cell->colour_flags);
}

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
    const TableRecord *t = vx_table_record(ctx, index);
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
    const TableRecord *t = vx_table_record(ctx, index);
    if (t == nullptr || t->cells == nullptr) return;
    for (int32_t c = 0; c < t->cell_count; ++c)
        if (t->cells[c] != nullptr) vx_widget_read_control(t->cells[c]->window, t->cells[c]->text, kTableCellText);
}

// A cell event of table index; value is the cell's place in the cell list.
// The table's callback gets the cell's row and column.
bool vx_widget_note_table(WidgetContext *ctx, int index, int what, int value)
{
    TableRecord *t = vx_table_record(ctx, index);
    if (t == nullptr || value < 0 || value >= t->cell_count || t->cells[value] == nullptr) return false;
    TableCell *cell = t->cells[value];
    if (what == VX_NOTE_CHANGE) {
        if (cell->editable == 0) return false;
        vx_widget_read_control(cell->window, cell->text, kTableCellText);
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
    TableRecord *t = vx_table_record(ctx, index);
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
