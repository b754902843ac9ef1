// The cells of table widgets: the setters write texts, numbers, colours
// and cell options (swgtbs, swgtbf, swgtbi, swgtbl), the getters read
// cells back (gwgtbl, gwgtbs, gwgtbi, gwgtbf) from the controls while the
// dialog runs, from the texts kept at its end after.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "gui/widgets/widget_tables.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

// A text (already checked against the mask) into a cell: its first 80
// units into the buffer, the whole text into the control.
void write_cell(WidgetContext *ctx, TableCell *cell, const char16_t *text)
{
    // The buffer copy is what the getters fall back on once the dialog has ended, so it is kept in
    // step with the control here. It ends before a surrogate pair that would be split at the
    // limit.
    vx_table_copy_units(cell->text, text, kTableCellText);
    // Setting a control's text can raise a change event. While the guard is nonzero,
    // vx_widget_table_event drops events, so the program's own write is neither checked against
    // the mask again nor passed to the user's callback.
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(cell->window, vx_table_utf8(text).c_str());
    ctx->widget_text_guard = 0;
}

// The common start of the cell setters: the table's index, or -1 after the
// box.
int setter_table(WidgetContext **out, const char *name, int id)
{
    WidgetContext *ctx = qqInitWidgets(name);
    *out = ctx;
    // The context has already gone out through the pointer and may be null here, so a caller tests
    // the returned index before it uses ctx.
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetTable) != 0) return -1;
    return i;
}

// Accepts -1 for all, 0 for the header row or column, and 1 up to the table's size. A 0 passes
// even when the table has no such header; visit then finds no cell and the setter changes nothing.
bool rows_columns_in_range(WidgetContext *ctx, const TableRecord *t, int row, int col)
{
    if (row >= -1 && row <= t->rows && col >= -1 && col <= t->columns) return true;
    qqShowError("Parameter out of range", ctx->widget_routine);
    return false;
}

// Every cell that row and col address (-1: all), in list order.
template <class Visit> void visit(WidgetContext *ctx, int index, int row, int col, bool data_only, Visit fn)
{
    const TableRecord *t = vx_table_record(ctx, index);
    // The first row or column is 0 when the table has that header and 1 otherwise, so -1 takes in
    // the headers too. With data_only set they are skipped, even when 0 is asked for by name.
    const int r0 = vx_table_header_row(t) ? 0 : 1, c0 = vx_table_header_column(t) ? 0 : 1;
    for (int r = r0; r <= t->rows; ++r) {
        if (row != -1 && row != r) continue;
        if (data_only && r == 0) continue;
        for (int c = c0; c <= t->columns; ++c) {
            if (col != -1 && col != c) continue;
            if (data_only && c == 0) continue;
            // The callback also gets the list position, since a control that is made anew must
            // carry the same item number: the toolkit's events name a cell by it.
            const int k = qqGetCellIndex(ctx, index, r, c);
            fn(t->cells[k], k);
        }
    }
}

// A formatted number as a wide text.
std::u16string number_text(double x, int ndig)
{
    char buf[128];
    // A digit count of -2 lets jqqdig choose the count from the value itself. The callers refuse
    // anything lower before they come here.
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
    // The option decides how the array runs: along row idx, down column idx, or over the whole
    // table row by row (RTAB) or column by column (CTAB). A result of 0 means that no keyword
    // matched.
    const int k = qqGetOptionIndex("ROW +COLU+RTAB+CTAB", 4, option, ctx->widget_routine);
    if (k == 0) return -1;
    const TableRecord *t = vx_table_record(ctx, i);
    // The product is taken in 64 bits so that it cannot overflow before it is compared with n.
    const int64_t expected = k == 1 ? t->columns : k == 2 ? t->rows : int64_t{t->rows} * t->columns;
    // A wrong n is reported but does not end the call, unlike the checks after it; the clamp on
    // count below keeps the work within both the array and the table.
    if (n <= 0 || n != expected) qqShowError("Number of elements does not match", ctx->widget_routine);
    // For the whole-table options idx is not looked at.
    if ((k == 1 && (idx < 1 || idx > t->rows)) || (k == 2 && (idx < 1 || idx > t->columns))) {
        qqShowError("Index does not match", ctx->widget_routine);
        return -1;
    }
    // Only the setter formats numbers; gwgtbl passes 0 for ndig and has no use for this check.
    if (setter && ndig < -2) {
        qqShowError("Bad number of digits", ctx->widget_routine);
        return -1;
    }
    // With a row of 3 columns, n = 5 gives 3 cells, n = 2 gives the first 2 and a negative n gives
    // none.
    const int64_t count = std::clamp<int64_t>(n, 0, expected);
    cells->clear();
    cells->reserve(static_cast<std::size_t>(count));
    for (int64_t e = 0; e < count; ++e) {
        int r = 0, c = 0;
        // Element e counts from 0, rows and columns from 1. In a table of 2 rows and 3 columns, e
        // = 3 is row 2, column 1 for RTAB (3 / 3 + 1, 3 % 3 + 1) and row 2, column 2 for CTAB (3 %
        // 2 + 1, 3 / 2 + 1). Header cells are never chosen.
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
    // The control is asked only while the dialog is open and not yet closed, and the table belongs
    // to the current level; in other cases its window may no longer exist.
    const bool live = ctx->widget_dialog_open != 0 && ctx->widget_dialog_closed == 0 &&
                      ctx->widget_entries[index].level == ctx->widget_level && cell->window != nullptr;
    if (live) return vx_table_control_text(cell->window, max);
    // The string is made with room for max units and the terminator, filled as a plain buffer,
    // then cut to its real length so that no zero units trail.
    std::u16string out(static_cast<std::size_t>(max) + 1, u'\0');
    vx_table_copy_units(out.data(), cell->text != nullptr ? cell->text : u"", max);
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
    const TableRecord *t = vx_table_record(ctx, i);
    // Unlike the setters, the getters take one data cell: neither -1 nor the header's 0 is
    // allowed.
    if (row < 1 || row > t->rows || col < 1 || col > t->columns) {
        qqShowError("Parameter is out of range", name);
        return nullptr;
    }
    const std::u16string text = read_cell(ctx, i, t->cells[qqGetCellIndex(ctx, i, row, col)], max);
    if (coding != nullptr) *coding = ctx->widget_entries[i].coding;
    // The result comes from malloc and belongs to the caller, who frees it.
    return qqGetString(ctx, text.c_str(), ctx->widget_entries[i].coding);
}

} // namespace

// Sets the text, editing, alignment or verify mask of the addressed cells. For VALU the text is
// the cell's content; for the other options it is itself a keyword, looked up before any cell is
// touched.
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
    // VALU has no second keyword, so v stays 0 there and must not count as a failure.
    if (k > 1 && v == 0) return;
    const TableRecord *t = vx_table_record(ctx, i);
    if (!rows_columns_in_range(ctx, t, row, col)) return;
    if (ctx->widget_entries[i].status == 1) return;
    bool failed = false;
    switch (k) {
    case 1: {
        // Converted once for all cells, and owned here until the visit is over. A null text
        // becomes an empty one, which passes every mask and so clears the cells.
        char16_t *wide = qqGetUnicode(ctx, text, ctx->widget_entries[i].coding);
        if (wide == nullptr) return;
        // A cell whose mask refuses the text keeps its old one while the others are still written.
        // The flag gives one box after the loop instead of one for each cell.
        visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
            if (qqVerifyText(wide, cell->verify_mask) != 0) failed = true;
            else write_cell(ctx, cell, wide);
        });
        std::free(wide);
        if (failed) qqShowError("String does not match verify mask", "swgtbs");
        return;
    }
    case 2:
        // Header cells are left out, so they stay read-only as wgtbl made them. Keyword numbers
        // start at 1 and stored values at 0: OFF is stored as 0, ON as 1.
        visit(ctx, i, row, col, true, [&](TableCell *cell, int item) {
            // An unchanged cell is passed over, since replacing it would destroy and create its
            // control for nothing.
            if (cell->editable == v - 1) return;
            cell->editable = static_cast<uint8_t>(v - 1);
            vx_table_replace_cell(ctx, i, cell, item);
        });
        return;
    case 3:
        visit(ctx, i, row, col, false, [&](TableCell *cell, int item) {
            if (cell->justify == v - 1) return;
            cell->justify = static_cast<uint8_t>(v - 1);
            vx_table_replace_cell(ctx, i, cell, item);
        });
        return;
    default:
        visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
            // The new mask must fit what the control shows now, or the cell would hold a text that
            // its own mask refuses. Where it does not fit, the old mask stays. NONE gives mask 0,
            // which accepts everything.
            const std::u16string now = vx_table_control_text(cell->window, kTableControlText);
            if (qqVerifyText(now.c_str(), v - 1) != 0) failed = true;
            else cell->verify_mask = static_cast<uint8_t>(v - 1);
        });
        if (failed) qqShowError("Verify mask does not match current cell value", "swgtbs");
        return;
    }
}

// Formats the number once and writes the same text to each addressed cell whose mask accepts it;
// the refused cells keep their text and are reported together at the end.
void swgtbf(int id, double x, int ndig, int row, int col, const char *option)
{
    WidgetContext *ctx = nullptr;
    const int i = setter_table(&ctx, "swgtbf", id);
    if (i < 0) return;
    if (qqGetOptionIndex("VALU", 1, option, "swgtbf") == 0) return;
    if (!rows_columns_in_range(ctx, vx_table_record(ctx, i), row, col)) return;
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

// VALU writes the integer as text, under the same mask rule as swgtbf; the other options change
// only colours and leave the text alone.
void swgtbi(int id, int ival, int row, int col, const char *option)
{
    WidgetContext *ctx = nullptr;
    const int i = setter_table(&ctx, "swgtbi", id);
    if (i < 0) return;
    const int k = qqGetOptionIndex("VALU+BACK+FORE+SYST", 4, option, "swgtbi");
    if (k == 0) return;
    if (!rows_columns_in_range(ctx, vx_table_record(ctx, i), row, col)) return;
    if (ctx->widget_entries[i].status == 1) return;
    if (k == 1) {
        // The longest value, -2147483648, takes 11 characters and the terminator, which fits.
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
    // Only the low 24 bits are kept, so -1 becomes 0xFFFFFF.
    const int32_t colour = ival & 0xFFFFFF;
    visit(ctx, i, row, col, false, [&](TableCell *cell, int) {
        // Bit 1 of the flags marks a set background and bit 2 a set foreground, so BACK followed
        // by FORE leaves 3 and both hold. SYST clears the flags but not the stored colours.
        // vx_table_replace_cell reads the same fields to colour a control made anew.
        if (k == 2) {
            cell->bg_colour = colour;
            cell->colour_flags |= 1;
        } else if (k == 3) {
            cell->fg_colour = colour;
            cell->colour_flags |= 2;
        } else {
            cell->colour_flags = 0;
        }
        vx_tk()->set_colours(cell->window, cell->bg_colour, cell->fg_colour, cell->colour_flags);
    });
}

// Writes an array to a row, a column or the whole table. array_cells turns the option into list
// positions, and element e of the array goes to position e of that list.
void swgtbl(int id, const double *xray, int n, int ndig, int idx, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgtbl");
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return;
    std::vector<int> cells;
    const int i = array_cells(ctx, id, n, idx, option, true, ndig, &cells);
    // The null array is tested after array_cells, so wrong arguments still get their box.
    if (i < 0 || ctx->widget_entries[i].status == 1 || xray == nullptr) return;
    const TableRecord *t = vx_table_record(ctx, i);
    bool failed = false;
    for (std::size_t e = 0; e < cells.size(); ++e) {
        TableCell *cell = t->cells[cells[e]];
        const std::u16string text = number_text(xray[e], ndig);
        if (qqVerifyText(text.c_str(), cell->verify_mask) != 0) failed = true;
        else write_cell(ctx, cell, text.c_str());
    }
    if (failed) qqShowError("Value does not match verify mask", "swgtbl");
}

// The reverse of swgtbl, with the same cell order, so an array written and read with the same
// option and idx lines up.
void gwgtbl(int id, double *xray, int n, int idx, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("gwgtbl");
    if (ctx == nullptr || qqCheckInit(ctx) != 0) return;
    std::vector<int> cells;
    const int i = array_cells(ctx, id, n, idx, option, false, 0, &cells);
    if (i < 0 || xray == nullptr) return;
    const TableRecord *t = vx_table_record(ctx, i);
    const uint8_t coding = ctx->widget_entries[i].coding;
    for (std::size_t e = 0; e < cells.size(); ++e) {
        const std::u16string text = read_cell(ctx, i, t->cells[cells[e]], kTableControlText);
        char *s = qqGetString(ctx, text.c_str(), coding);
        // An element whose text cannot be converted keeps the value the caller had in it.
        if (s == nullptr) continue;
        // Only the number at the start of the text counts, and D is taken as an exponent letter:
        // "1.5D3 m" gives 1500. A text without a leading number gives 0.
        xray[e] = vx_widget_leading_double(s);
        std::free(s);
    }
}

// Copies one cell's text to the caller in the table's coding. After a box the buffer is left as it
// was.
void gwgtbs(int id, int row, int col, char *buf)
{
    uint8_t coding = 0;
    char *s = getter_text("gwgtbs", id, row, col, kTableCellText, &coding);
    // Either pointer may be null here; freeing a null s does nothing.
    if (s == nullptr || buf == nullptr) {
        std::free(s);
        return;
    }
    // The caller's buffer holds 81 bytes: at most 80 of the text, in UTF-8
    // cut where a character of several bytes begins.
    std::size_t n = std::strlen(s);
    if (n > kTableCellText) {
        n = kTableCellText;
        // The test looks at the first byte dropped: while it is a continuation byte, the cut lies
        // inside a character and moves back. With three-byte characters only, byte 80 is the last
        // of the 27th, so n goes to 78 and 26 whole characters remain. The other codings use one
        // byte a character and need no step back.
        if (coding == kCodingUtf8)
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buf, s, n);
    buf[n] = '\0';
    std::free(s);
}

// Reads the integer at the start of the cell's text, stopping at the first other character ("12.9"
// gives 12) and limited to the range of int. A 0 can also mean a box or a text without a number.
int gwgtbi(int id, int row, int col)
{
    char *s = getter_text("gwgtbi", id, row, col, kTableControlText);
    if (s == nullptr) return 0;
    const int v = vx_widget_leading_int(s);
    std::free(s);
    return v;
}

// Reads a cell by the same number rules as gwgtbl. A result of 0.0 does not tell an error from a
// cell that holds zero or no number.
double gwgtbf(int id, int row, int col)
{
    char *s = getter_text("gwgtbf", id, row, col, kTableControlText);
    if (s == nullptr) return 0.0;
    const double v = vx_widget_leading_double(s);
    std::free(s);
    return v;
}
