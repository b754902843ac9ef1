// Table widgets on the headless toolkit (characters 8 x 16, rows 21 pixels
// high): cells with their headers, widths and scroll bars, the setters and
// getters with their boxes, the masks, typing, Tab and the cell callback,
// scrolling, and the grid lines the library computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/widget_tables.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/memory.h"
#include "platform/toolkit_headless.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;

// Widget ids count from 1 and the entries from 0, hence id - 1. The cast is unchecked, so the id
// must be that of a table.
TableRecord *record(int id) { return static_cast<TableRecord *>(context()->widget_entries[id - 1].value.p); }

// Row and column are numbered as in the table calls, with 0 for a header. The index is used
// without a check, so the cell must exist in the table.
TableCell *cell(int id, int row, int col) { return record(id)->cells[qqGetCellIndex(context(), id - 1, row, col)]; }

// Asks the toolkit for the cell, whereas cell() goes through the library's own record. The
// large-table test compares the two.
VxWidget *cell_widget(int id, int row, int col)
{
    return vx_tkh_cell(vx_tkh_find(id), qqGetCellIndex(context(), id - 1, row, col));
}

// Gives a snapshot, so it has to be taken again after each change. If the toolkit refuses, the
// test is marked as failed but goes on with an empty view.
VxWidgetView view(VxWidget *w)
{
    VxWidgetView v{};
    EXPECT_TRUE(vx_tkh_view(w, &v));
    return v;
}

std::string text(int id, int row, int col) { return view(cell_widget(id, row, col)).text; }

std::string cell_string(int id, int row, int col)
{
    // Room for the 80 bytes a cell gives back and the terminator. The text put in beforehand shows
    // whether a refused call left the buffer alone.
    char buf[81] = "unchanged";
    gwgtbs(id, row, col, buf);
    return buf;
}

// Callbacks are plain function pointers and can capture nothing, so they log here as text. The log
// is emptied before each test and before each case of the case table below.
std::vector<std::string> g_calls;
void on_cell(int id, int row, int col)
{
    g_calls.push_back(std::to_string(id) + " " + std::to_string(row) + " " + std::to_string(col));
}
void on_plain(int id) { g_calls.push_back("plain " + std::to_string(id)); }

class WidgetTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
        g_calls.clear();
    }
    void TearDown() override
    {
        // Closes dialogs that a failed ASSERT left open. The limit of 9 rounds ends the loop even
        // if wgfin should not lower the level, and the context is tested first because it can be
        // null.
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
    }
};

} // namespace

// The edge cases of the table routines, each on a dialog of its own.
TEST_F(WidgetTables, TableRoutinesKeepTheirEdgeCases)
{
    const struct {
        const char *name;
        // Gets the id of a fresh vertical dialog from the loop at the end of this test. An ASSERT
        // that fails in here leaves only this function, so the loop still closes the dialog.
        std::function<void(int m)> run;
    } cases[] = {
        {"BOTH headers give 12 cells for 3 x 2 with a read-only corner",
         [](int m) {
             swgopt("BOTH", "HEAD");
             swgopt("ON", "EDIT");
             const int t = wgtbl(m, 3, 2);
             ASSERT_GT(t, 0);
             // The headers add one row and one column: (3 + 1) * (2 + 1) = 12 cells. The data
             // cells keep their numbers from 1, so the last is still row 3, column 2.
             EXPECT_EQ(record(t)->cell_count, 12);
             EXPECT_EQ(cell(t, 0, 0)->editable, 0);
             EXPECT_NE(view(cell_widget(t, 0, 0)).style & VX_STYLE_READ_ONLY, 0u);
             EXPECT_EQ(cell(t, 1, 1)->editable, 1);
             EXPECT_EQ(view(cell_widget(t, 1, 1)).style & VX_STYLE_READ_ONLY, 0u);
             EXPECT_EQ(cell(t, 3, 2)->row, 3);
             EXPECT_EQ(cell(t, 3, 2)->column, 2);
         }},
        {"row 0 is the header row only when there is one",
         [](int m) {
             swgopt("COLU", "HEAD");
             const int with = wgtbl(m, 2, 2);
             swgtbs(with, "Name", 0, 1, "VALU");
             EXPECT_EQ(text(with, 0, 1), "Name");
             swgopt("NONE", "HEAD");
             const int without = wgtbl(m, 2, 2);
             swgtbs(without, "Name", 0, 1, "VALU");
             // Without a header row, a value for row 0 goes to no cell at all, and it raises no
             // box either. All cells are looked at, since a wrong index could have landed in any
             // of them.
             for (int k = 0; k < record(without)->cell_count; ++k)
                 EXPECT_EQ(view(vx_tkh_cell(vx_tkh_find(without), k)).text, "") << k;
             EXPECT_TRUE(ti::boxes().empty());
         }},
        {"-1 fills every cell, and EDIT never reaches a header",
         [](int m) {
             swgopt("BOTH", "HEAD");
             const int t = wgtbl(m, 3, 2);
             // In the row or the column, -1 stands for all of them, the headers included, so this
             // one call writes all 12 cells.
             swgtbs(t, "x", -1, -1, "VALU");
             swgtbs(t, "ON", -1, -1, "EDIT");
             for (int k = 0; k < 12; ++k) {
                 const TableCell *c = record(t)->cells[k];
                 EXPECT_EQ(view(c->window).text, "x") << k;
                 // The header cells take the text but stay read-only, both in the record and in
                 // the control's style.
                 const bool header = c->row == 0 || c->column == 0;
                 EXPECT_EQ(c->editable, header ? 0 : 1) << k;
                 EXPECT_EQ((view(c->window).style & VX_STYLE_READ_ONLY) != 0, header) << k;
             }
             // Fills row 2 alone, from its header cell to the last column; row 1 must keep its
             // "x".
             swgtbs(t, "y", 2, -1, "VALU");
             EXPECT_EQ(text(t, 2, 0), "y");
             EXPECT_EQ(text(t, 2, 2), "y");
             EXPECT_EQ(text(t, 1, 2), "x");
         }},
        {"VERI that the present text fails keeps the old mask",
         [](int m) {
             const int t = wgtbl(m, 2, 2);
             swgtbs(t, "1.5", 1, 1, "VALU");
             // The text is checked when the mask is set: "1.5" is no integer, so INTE is refused
             // with a box and the mask stays 0. FLOA fits the text and is stored as 2.
             swgtbs(t, "INTE", 1, 1, "VERI");
             EXPECT_EQ(ti::last_box(), "swgtbs: >>>> Verify mask does not match current cell value!");
             EXPECT_EQ(cell(t, 1, 1)->verify_mask, 0);
             swgtbs(t, "FLOA", 1, 1, "VERI");
             EXPECT_EQ(cell(t, 1, 1)->verify_mask, 2);
             ti::clear_boxes();
             swgtbs(t, "abc", 1, 1, "VALU");
             EXPECT_EQ(ti::last_box(), "swgtbs: >>>> String does not match verify mask!");
             EXPECT_EQ(text(t, 1, 1), "1.5");
             // The masked cell takes the 7 as well, since an integer also satisfies FLOA.
             swgtbi(t, 7, -1, -1, "VALU");  // the other cells are still written
             EXPECT_EQ(text(t, 1, 1), "7");
             EXPECT_EQ(text(t, 2, 2), "7");
         }},
        {"ROW with columns + 1 values fills the row; index 0 writes nothing",
         [](int m) {
             const int t = wgtbl(m, 2, 3);
             const double x[4] = {1, 2, 3, 4};
             // Four values for three columns: a box comes up, yet the row is filled with the first
             // three. This is the one mismatch here that still writes; a bad index, as below,
             // writes nothing.
             swgtbl(t, x, 4, 0, 2, "ROW");
             EXPECT_EQ(ti::last_box(), "swgtbl: >>>> Number of elements does not match!");
             EXPECT_EQ(text(t, 2, 1), "1.");  // no decimals keep the point
             EXPECT_EQ(text(t, 2, 3), "3.");
             ti::clear_boxes();
             swgtbl(t, x, 3, 0, 0, "ROW");
             EXPECT_EQ(ti::last_box(), "swgtbl: >>>> Index does not match!");
             EXPECT_EQ(text(t, 1, 1), "");
         }},
        {"RTAB goes row by row and CTAB column by column",
         [](int m) {
             const int t = wgtbl(m, 2, 3);
             const double x[6] = {0, 1, 2, 3, 4, 5};
             // By rows, value number 3 is the first of row 2, as each row takes 3 values. By
             // columns, with 2 values each, it is the second of column 2. Digits of -1 print whole
             // numbers without the point.
             swgtbl(t, x, 6, -1, 0, "RTAB");
             EXPECT_EQ(text(t, 2, 1), "3");
             swgtbl(t, x, 6, -1, 0, "CTAB");
             EXPECT_EQ(text(t, 2, 2), "3");
             double back[6] = {0};
             // Read back by rows after being written by columns, the values 0 to 5 come out as 0,
             // 2, 4, then 1, 3, 5. The index plays no part in the two whole-table modes, so 0 is
             // allowed here.
             gwgtbl(t, back, 6, 0, "RTAB");
             EXPECT_EQ(std::vector<double>(back, back + 6), (std::vector<double>{0, 2, 4, 1, 3, 5}));
             gwgtbl(t, back, 2, 3, "COLU");
             EXPECT_EQ(back[0], 4);
             EXPECT_EQ(back[1], 5);
             EXPECT_TRUE(ti::boxes().empty());
         }},
        {"numbers come back through the D exponent and the leading digits",
         [](int m) {
             const int t = wgtbl(m, 2, 2);
             swgtbs(t, "1.5D2", 1, 1, "VALU");
             // The D is taken as an exponent, 1.5 * 100. Otherwise leading blanks are skipped and
             // reading stops at the first character that fits no number, so " -42abc" gives -42
             // and "none" gives 0.
             EXPECT_EQ(gwgtbf(t, 1, 1), 150.0);
             swgtbs(t, " -42abc", 1, 2, "VALU");
             EXPECT_EQ(gwgtbi(t, 1, 2), -42);
             EXPECT_EQ(gwgtbf(t, 1, 2), -42.0);
             swgtbs(t, "none", 2, 1, "VALU");
             EXPECT_EQ(gwgtbf(t, 2, 1), 0.0);
             swgtbf(t, 2.375, 2, 2, 2, "VALU");
             EXPECT_EQ(text(t, 2, 2), "2.38");
             // Digits of -2 leave the number of decimals to the value, so 0.125 keeps all three,
             // where 2 digits above rounded 2.375 to 2.38.
             swgtbf(t, 0.125, -2, 2, 2, "VALU");
             EXPECT_EQ(text(t, 2, 2), "0.125");
         }},
        {"gwgtbi of a header is out of range even with a header row",
         [](int m) {
             swgopt("COLU", "HEAD");
             const int t = wgtbl(m, 2, 2);
             swgtbs(t, "7", 0, 1, "VALU");
             // Header cells can be written and read as text, but the numeric getter counts rows
             // from 1 and answers with 0 and a box.
             EXPECT_EQ(gwgtbi(t, 0, 1), 0);
             EXPECT_EQ(ti::last_box(), "gwgtbi: >>>> Parameter is out of range!");
         }},
        {"widths 10, -50 and 0: characters, half the usable width, the default",
         [](int m) {
             const double widths[3] = {10, -50, 0};
             // The widths are taken up by the table made next, so this must come before wgtbl.
             swgray(widths, 3, "TABL");
             const int t = wgtbl(m, 2, 3);
             const TableRecord *r = record(t);
             // The table's width less 2 pixels is shared out. 10 characters of 8 pixels give 80,
             // -50 means 50 percent, rounded up at a half, and 0 gives an equal share of the three
             // columns.
             const int usable = view(vx_tkh_find(t)).width - 2;
             EXPECT_EQ(r->column_widths[0], 80);
             EXPECT_EQ(r->column_widths[1], (usable + 1) / 2);
             EXPECT_EQ(r->column_widths[2], usable / 3);
             // Cells lie side by side, a pixel narrower for the grid line.
             EXPECT_EQ(cell(t, 1, 2)->x, 80);
             EXPECT_EQ(cell(t, 1, 3)->x, 80 + r->column_widths[1]);
             EXPECT_EQ(cell(t, 1, 1)->width, 79);
             EXPECT_EQ(cell(t, 2, 1)->y, 21);
         }},
        {"20 rows with 8 visible scroll: vertically, and across when wide",
         [](int m) {
             const int wide = wgtbl(m, 20, 2);
             // Mode 3 means both scroll bars, 2 only the vertical one and 0 none.
             EXPECT_EQ(record(wide)->scroll_mode, 3);
             EXPECT_EQ(view(vx_tkh_find(wide)).height, 8 * 21);
             // Two columns of 5 characters take 80 pixels together, which fits beside the vertical
             // bar, so no horizontal one is needed.
             const double narrow[2] = {5, 5};
             swgray(narrow, 2, "TABL");
             const int t = wgtbl(m, 20, 2);
             EXPECT_EQ(record(t)->scroll_mode, 2);
             const uint32_t style = view(vx_tkh_find(t)).style;
             EXPECT_NE(style & VX_STYLE_SCROLL, 0u);
             EXPECT_EQ(style & VX_STYLE_HSCROLL, 0u);
             // Exactly as many rows as are visible: the bars begin with the ninth.
             const int fits = wgtbl(m, 8, 2);
             EXPECT_EQ(record(fits)->scroll_mode, 0);
             EXPECT_EQ(view(vx_tkh_find(fits)).style & (VX_STYLE_SCROLL | VX_STYLE_HSCROLL), 0u);
             // NOSC makes the table as high as its rows, 20 * 21 = 420 pixels, instead of showing
             // 8 of them.
             swgtyp("NOSC", "TABLE");
             const int all = wgtbl(m, 20, 2);
             EXPECT_EQ(record(all)->scroll_mode, 0);
             EXPECT_EQ(view(vx_tkh_find(all)).height, 20 * 21);
         }},
        {"a cell edit calls back with the data row and column; a header calls nothing",
         [](int m) {
             swgopt("BOTH", "HEAD");
             swgopt("ON", "EDIT");
             const int t = wgtbl(m, 3, 2);
             swgcb2(t, on_cell);
             swgtbs(t, "5", 1, 1, "VALU");  // the program's change calls nothing
             ASSERT_TRUE(vx_tkh_type(cell_widget(t, 2, 1), "8"));
             // Headers cannot be typed into; a click or Return on one calls nothing.
             EXPECT_FALSE(vx_tkh_type(cell_widget(t, 0, 1), "h"));
             ASSERT_TRUE(vx_tkh_key(cell_widget(t, 3, 0), VX_KEY_RETURN, false));
             ASSERT_TRUE(vx_tkh_click(cell_widget(t, 0, 2)));
             ASSERT_TRUE(vx_tkh_type(cell_widget(t, 3, 2), "9"));
             // Typing, keys and clicks only queue events. The callbacks run in here, so the log
             // must not be read earlier.
             doevnt();
             const std::string id = std::to_string(t);
             // One call for each character typed into a data cell, in the order of typing, with
             // rows and columns counted without the headers.
             EXPECT_EQ(g_calls, (std::vector<std::string>{id + " 2 1", id + " 3 2"}));
             EXPECT_EQ(gwgtbi(t, 2, 1), 8);
         }},
        {"grid lines: the frame adds the line below the last row",
         [](int m) {
             swgopt("ROWS", "BORD");
             swgopt("OFF", "FRAM");
             const int open = wgtbl(m, 2, 1);
             swgopt("ON", "FRAM");
             const int framed = wgtbl(m, 2, 1);
             for (const int t : {open, framed}) {
                 std::vector<int32_t> lines;
                 int32_t cw = 0, ch = 0;
                 // Gives each line as four numbers, x and y of its start and of its end, in one
                 // flat list.
                 ASSERT_TRUE(vx_tkh_grid(vx_tkh_find(t), &lines, &cw, &ch));
                 const int32_t w = record(t)->column_width;
                 // Rows are 21 pixels high and the line takes the last pixel of a row: y = 20
                 // under the first, 20 + 21 = 41 under the second. The latter lies on the table's
                 // edge and is drawn only with a frame.
                 std::vector<int32_t> want = {0, 20, w - 1, 20};
                 if (t == framed) want.insert(want.end(), {0, 41, w - 1, 41});
                 EXPECT_EQ(lines, want) << (t == framed ? "framed" : "open");
                 EXPECT_EQ(ch, 42);
                 // Without column lines only the frame takes the last pixel.
                 EXPECT_EQ(cell(t, 2, 1)->height, 20);
                 // With a frame the cell gives up a pixel at the right edge even though no column
                 // lines are drawn; without one it keeps the full column width.
                 EXPECT_EQ(cell(t, 1, 1)->width, t == framed ? w - 1 : w);
             }
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Options and pending widths outlive a dialog, so each case starts from a clean state and
        // not merely from a new dialog.
        delglb();
        ti::clear_boxes();
        g_calls.clear();
        const int m = wgini("VERT");
        c.run(m);
        wgfin();
    }
}

TEST_F(WidgetTables, GridLinesFollowBordersFrameAndScrolling)
{
    // A record filled by hand, with no dialog or toolkit behind it: the lines follow from these
    // fields and the scroll offset alone.
    TableRecord t{};
    t.rows = 2;
    t.columns = 2;
    t.header = 3;  // BOTH: 3 x 3 cells
    t.row_height = 10;
    t.column_width = 20;
    // Only the first column has a width of its own; the others fall back to 20. The columns thus
    // end at 5, 25 and 45, and the column lines lie at x = 4, 24 and 44. The record merely points
    // to this array.
    int32_t widths[1] = {5};
    t.column_widths = widths;
    t.width_count = 1;
    const struct {
        // Border 0 draws nothing, even with a frame, 2 only the lines under rows and 3 only those
        // beside columns. The frame adds the lines at the outer edge, which are left out
        // otherwise.
        uint8_t border, frame;
        // The offsets are subtracted, so lines of cells scrolled away get negative coordinates:
        // with 3 and 7 the line from (4, 0) to (4, 9) becomes (1, -7) to (1, 2).
        int64_t ox, oy;
        std::vector<int32_t> want;
    } cases[] = {
        {0, 1, 0, 0, {}},
        {2, 0, 0, 0, {0, 9, 4, 9, 0, 19, 4, 19, 5, 9, 24, 9, 5, 19, 24, 19, 25, 9, 44, 9, 25, 19, 44, 19}},
        {3, 0, 0, 0, {4, 0, 4, 9, 24, 0, 24, 9, 4, 10, 4, 19, 24, 10, 24, 19, 4, 20, 4, 29, 24, 20, 24, 29}},
        {3, 1, 3, 7,
         {1, -7, 1, 2, 21, -7, 21, 2, 41, -7, 41, 2, 1, 3, 1, 12, 21, 3, 21, 12, 41, 3, 41, 12, 1, 13, 1, 22, 21, 13,
          21, 22, 41, 13, 41, 22}},
    };
    for (const auto &c : cases) {
        t.border = c.border;
        t.frame = c.frame;
        EXPECT_EQ(vx_table_grid_lines(&t, c.ox, c.oy), c.want) << int(c.border) << " " << int(c.frame);
    }
    t.border = 1;  // BOTH: both sets
    // The frame is still 1 from the last case, so all 9 cells have a line below and one beside: 18
    // lines of 4 numbers. Without the frame there would be fewer.
    EXPECT_EQ(vx_table_grid_lines(&t, 0, 0).size(), 4u * (3 * 3 + 3 * 3));
}

// A table's cells are made one after another, each going after the last
// without a look through its siblings: a cell costs the same however
// large the table grows (a search for each would make a table of a
// million cells take minutes).
TEST_F(WidgetTables, ALargeTableIsBuiltWithoutSearchingItsCells)
{
    const int m = wgini("VERT");
    // Read after the dialog is open, so that only the steps taken for the table and its cells are
    // counted.
    const int64_t steps = vx_tkh_sibling_steps();
    const int t = wgtbl(m, 400, 25);
    ASSERT_GT(t, 0);
    EXPECT_EQ(vx_tkh_sibling_steps(), steps);
    ASSERT_EQ(record(t)->cell_count, 10000);
    // Looks at the last of the 10000 cells: the library's record and the toolkit's order of cells
    // must still name the same control.
    EXPECT_EQ(cell(t, 400, 25)->window, cell_widget(t, 400, 25));
}

TEST_F(WidgetTables, ScrollBarsMoveTheCellsAndTheGrid)
{
    const int m = wgini("VERT");
    const int t = wgtbl(m, 20, 2);
    const TableRecord *r = record(t);
    VxWidget *table = vx_tkh_find(t);
    // The position is a percentage from 0 to 100, not a number of pixels or rows.
    ASSERT_TRUE(vx_tkh_scroll_table(table, true, VX_SCROLL_THUMB_POSITION, 50));
    doevnt();
    EXPECT_EQ(r->scroll_y, 50);
    // 100 percent corresponds to the hidden height plus one pixel, and the offset is the share of
    // it in whole pixels. Cells and grid lines must move up by the same amount, or the lines would
    // cut through the texts.
    const int oy = (r->total_height - r->height + 1) * 50 / 100;
    EXPECT_GT(oy, 0);
    EXPECT_EQ(view(cell_widget(t, 3, 1)).y, 2 * 21 - oy);
    std::vector<int32_t> lines;
    vx_tkh_grid(table, &lines, nullptr, nullptr);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], 20 - oy);
    // Pages and lines stay within 0 .. 100.
    ASSERT_TRUE(vx_tkh_scroll_table(table, true, VX_SCROLL_PAGE_ON, 0));
    // More pages than the table has, so the position must stop at 100. The horizontal bar is at 0
    // already and may not go below it.
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(vx_tkh_scroll_table(table, true, VX_SCROLL_PAGE_ON, 0));
    ASSERT_TRUE(vx_tkh_scroll_table(table, false, VX_SCROLL_LINE_BACK, 0));
    doevnt();
    EXPECT_EQ(r->scroll_y, 100);
    EXPECT_EQ(r->scroll_x, 0);
    // At the end of the scroll range the last row is fully visible: its lower edge lies one pixel
    // above the table's.
    EXPECT_EQ(view(cell_widget(t, 20, 1)).y + 21, r->height - 1);
}

TEST_F(WidgetTables, TabWalksTheCellsAndLeavesTheTable)
{
    const int m = wgini("VERT");
    // The order of making the widgets is the order Tab follows: this button, the check button, the
    // table, the button after it. The check button sits next to the table so that walking
    // backwards has to pass over it.
    const int before = wgpbut(m, "before");
    wgbut(m, "check", 0);  // check buttons are not reached from a table
    swgopt("ON", "EDIT");
    const int t = wgtbl(m, 2, 2);
    const int after = wgpbut(m, "after");
    const auto focused = [](VxWidget *w) { return view(w).focused; };
    // The last argument is the Shift key: false walks forward, true backward. From the end of a
    // row Tab goes on to the first cell of the next.
    ASSERT_TRUE(vx_tkh_key(cell_widget(t, 1, 1), '\t', false));
    doevnt();
    EXPECT_TRUE(focused(cell_widget(t, 1, 2)));
    ASSERT_TRUE(vx_tkh_key(cell_widget(t, 1, 2), '\t', false));
    doevnt();
    EXPECT_TRUE(focused(cell_widget(t, 2, 1)));
    // The key is sent to the last cell directly, without walking there first. Tab then leaves the
    // table for the next widget.
    ASSERT_TRUE(vx_tkh_key(cell_widget(t, 2, 2), '\t', false));
    doevnt();
    EXPECT_TRUE(focused(vx_tkh_find(after)));
    // The library's own idea of the focus has to follow the toolkit's. It is an index from 0,
    // hence the id less 1.
    EXPECT_EQ(context()->widget_focus, after - 1);
    ASSERT_TRUE(vx_tkh_key(cell_widget(t, 1, 2), '\t', true));
    doevnt();
    EXPECT_TRUE(focused(cell_widget(t, 1, 1)));
    ASSERT_TRUE(vx_tkh_key(cell_widget(t, 1, 1), '\t', true));
    doevnt();
    EXPECT_TRUE(focused(vx_tkh_find(before)));
    EXPECT_EQ(context()->widget_focus, before - 1);
}

TEST_F(WidgetTables, TypedTextThatFailsTheMaskIsPutBackWithoutACallback)
{
    const int m = wgini("VERT");
    swgopt("ON", "EDIT");
    // The option applies to tables made while it is set, so it comes before wgtbl and is taken
    // back right after.
    swgopt("INTE", "VERI");
    const int t = wgtbl(m, 1, 2);
    swgopt("NONE", "VERI");
    swgcb2(t, on_cell);
    swgtbs(t, "12", 1, 1, "VALU");
    // The count runs on through the whole program, so only the difference tells of this test.
    const int beeps = vx_tkh_beeps();
    ASSERT_TRUE(vx_tkh_type(cell_widget(t, 1, 1), "x"));
    doevnt();
    // The mask is checked when the event is handled: the old "12" returns with one beep, and the
    // callback does not hear of the attempt.
    EXPECT_EQ(text(t, 1, 1), "12");
    EXPECT_EQ(vx_tkh_beeps(), beeps + 1);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_TRUE(vx_tkh_type(cell_widget(t, 1, 2), "7"));
    doevnt();
    EXPECT_EQ(g_calls, (std::vector<std::string>{std::to_string(t) + " 1 2"}));
}

TEST_F(WidgetTables, AlignmentAndEditingReplaceTheCellKeepingTextAndColours)
{
    const int m = wgini("VERT");
    const int t = wgtbl(m, 1, 1);
    swgtbs(t, "keep", 1, 1, "VALU");
    swgtbi(t, 0x112233, 1, 1, "BACK");
    swgtbi(t, 0x445566, 1, 1, "FORE");
    // The cell's control is made anew with the new style: the old one
    // goes, so the toolkit holds as many widgets as before.
    const int widgets = vx_tkh_count();
    swgtbs(t, "RIGH", 1, 1, "ALIG");
    EXPECT_EQ(vx_tkh_count(), widgets);
    // The control is fetched from the cell again, since the pointer held before the change would
    // be that of the control removed.
    VxWidgetView v = view(cell(t, 1, 1)->window);
    EXPECT_EQ(v.text, "keep");
    EXPECT_NE(v.style & VX_STYLE_RIGHT, 0u);
    // Two flags, one for each colour set, background and text. SYST at the end takes both back,
    // which leaves 0.
    EXPECT_EQ(v.colour_flags, 3);
    EXPECT_EQ(v.background, 0x112233);
    EXPECT_EQ(v.text_colour, 0x445566);
    swgtbs(t, "ON", 1, 1, "EDIT");
    EXPECT_EQ(vx_tkh_count(), widgets);
    EXPECT_EQ(view(cell(t, 1, 1)->window).style & VX_STYLE_READ_ONLY, 0u);
    EXPECT_EQ(view(cell(t, 1, 1)->window).text, "keep");
    swgtbi(t, 0, 1, 1, "SYST");
    EXPECT_EQ(view(cell(t, 1, 1)->window).colour_flags, 0);
}

TEST_F(WidgetTables, ValuesAreLiveWhileTheDialogRunsAndSavedAfter)
{
    const int m = wgini("VERT");
    swgopt("ON", "EDIT");
    const int t = wgtbl(m, 1, 1);
    swgtbs(t, "a", 1, 1, "VALU");
    ASSERT_TRUE(vx_tkh_type(cell_widget(t, 1, 1), "3.25"));
    // The keystrokes wait in the queue until the dialog takes them.
    EXPECT_EQ(gwgtbf(t, 1, 1), 0.0);
    doevnt();
    EXPECT_EQ(gwgtbf(t, 1, 1), 3.25);
    wgfin();
    // The controls are gone after wgfin, so from here the getters answer from the values saved
    // when the dialog closed. Typed text must be among them, not just what the program set.
    EXPECT_EQ(cell_string(t, 1, 1), "3.25");
    double x = 0;
    gwgtbl(t, &x, 1, 1, "ROW");
    EXPECT_EQ(x, 3.25);
}

TEST_F(WidgetTables, LongTextsAreCutInBytesAtACharacterBoundary)
{
    const struct {
        const char *coding;
        std::string text;
        std::string want;
    } cases[] = {
        // 30 euro signs of 3 bytes: 26 fit in 80 bytes.
        {"UTF8", [] { std::string s; for (int k = 0; k < 30; ++k) s += "\xe2\x82\xac"; return s; }(),
         [] { std::string s; for (int k = 0; k < 26; ++k) s += "\xe2\x82\xac"; return s; }()},
        // One byte each: the first 80.
        {"ANSI", std::string(85, '\xe9'), std::string(80, '\xe9')},
        {"UTF8", std::string(100, 'a'), std::string(80, 'a')},
    };
    for (const auto &c : cases) {
        // The coding is an option that would carry over to the next case, so the state is reset
        // each time. It has to be set before the table is made.
        delglb();
        const int m = wgini("VERT");
        swgopt(c.coding, "CODI");
        const int t = wgtbl(m, 1, 1);
        swgtbs(t, c.text.c_str(), 1, 1, "VALU");
        // Eight bytes more than a cell may fill, all set to 'Z', so that a write past the 81 bytes
        // can be seen.
        char buf[81 + 8];
        std::memset(buf, 'Z', sizeof buf);
        gwgtbs(t, 1, 1, buf);
        // The limit counts bytes, but a character is never split: 26 euro signs take 78 bytes, and
        // a 27th would need 81.
        EXPECT_EQ(std::string(buf), c.want) << c.coding;
        EXPECT_EQ(buf[82], 'Z');
        wgfin();
        // After the dialog: the saved 80 units, cut the same way.
        std::memset(buf, 'Z', sizeof buf);
        gwgtbs(t, 1, 1, buf);
        EXPECT_EQ(std::string(buf), c.want) << c.coding << " saved";
    }
}

TEST_F(WidgetTables, BadInputGivesItsBoxAndWritesNothing)
{
    constexpr int kRows = 1 << 15;
    // Just enough columns for the cells to need more than the memory limit: the limit divided by
    // the bytes of a cell and by the rows, plus one. The cap at 65536 keeps the number within an
    // int on machines with a very large limit.
    const int kTooManyColumns =
        static_cast<int>(std::min<uint64_t>(vx_memory_limit() / kTableCellBytes / kRows + 1, 1 << 16));
    const int m = wgini("VERT");
    // A valid id of another kind of widget, whereas 99 below is no id at all. Some routines answer
    // the two with different boxes.
    const int label = wglab(m, "not a table");
    const int t = wgtbl(m, 3, 2);
    // Something to lose: the loop checks after each refused call that this text, the empty cell
    // beside it and the array for the getters are as they were.
    swgtbs(t, "keep", 1, 1, "VALU");
    const double x[6] = {9, 9, 9, 9, 9, 9};
    double out[6] = {-1, -1, -1, -1, -1, -1};
    const struct {
        std::function<void()> call;
        // Compared letter for letter, including the routine's name, which some of the boxes give
        // in capitals.
        const char *box;
    } cases[] = {
        {[&] { EXPECT_EQ(wgtbl(m, 0, 2), -1); }, "wgtbl: >>>> Bad parameter!"},
        {[&] { EXPECT_EQ(wgtbl(m, 2, -1), -1); }, "wgtbl: >>>> Bad parameter!"},
        // Refused at once: more cells than the process could hold, and more
        // than the cell list can count.
        {[&] { EXPECT_EQ(wgtbl(m, kRows, kTooManyColumns), -1); }, "wgtbl: >>>> Not enough memory!"},
        {[&] { EXPECT_EQ(wgtbl(m, 1 << 16, 1 << 16), -1); }, "wgtbl: >>>> Not enough memory!"},
        {[&] { swgtbs(label, "x", 1, 1, "VALU"); }, "swgtbs: >>>> Not allowed ID!"},
        {[&] { swgtbs(99, "x", 1, 1, "VALU"); }, "swgtbs: >>>> Not allowed ID!"},
        {[&] { swgtbs(t, "x", 4, 1, "VALU"); }, "swgtbs: >>>> Parameter out of range!"},
        {[&] { swgtbs(t, "x", 1, -2, "VALU"); }, "swgtbs: >>>> Parameter out of range!"},
        {[&] { swgtbs(t, "x", 1, 1, "TEXT"); }, "SWGTBS: >>>> Not allowed parameter TEXT!"},
        {[&] { swgtbs(t, "MAYBE", 1, 1, "EDIT"); }, "SWGTBS: >>>> Not allowed parameter MAYBE!"},
        {[&] { swgtbf(t, 1.0, -3, 1, 1, "VALU"); }, "swgtbf: >>>> Bad number of digits!"},
        {[&] { swgtbf(t, 1.0, 1, 1, 3, "VALU"); }, "swgtbf: >>>> Parameter out of range!"},
        {[&] { swgtbi(label, 1, 1, 1, "VALU"); }, "swgtbi: >>>> Not allowed ID!"},
        {[&] { swgtbl(label, x, 2, 0, 1, "ROW"); }, "swgtbl: >>>> Widget is not a Table Widget!"},
        {[&] { swgtbl(99, x, 2, 0, 1, "ROW"); }, "swgtbl: >>>> Not allowed ID!"},
        {[&] { swgtbl(t, x, 2, 0, 4, "ROW"); }, "swgtbl: >>>> Index does not match!"},
        {[&] { swgtbl(t, x, 3, 0, 3, "COLU"); }, "swgtbl: >>>> Index does not match!"},
        {[&] { swgtbl(t, x, 2, -3, 1, "ROW"); }, "swgtbl: >>>> Bad number of digits!"},
        {[&] { swgtbl(t, x, 2, 0, 1, "DIAG"); }, "swgtbl: >>>> Not allowed parameter DIAG!"},
        {[&] { gwgtbl(t, out, 2, 0, "ROW"); }, "gwgtbl: >>>> Index does not match!"},
        {[&] { gwgtbl(label, out, 2, 1, "ROW"); }, "gwgtbl: >>>> Widget is not a Table Widget!"},
        {[&] { EXPECT_EQ(cell_string(t, 4, 1), "unchanged"); }, "gwgtbs: >>>> Parameter is out of range!"},
        {[&] { EXPECT_EQ(cell_string(label, 1, 1), "unchanged"); }, "gwgtbs: >>>> Widget is not a Table Widget!"},
        {[&] { EXPECT_EQ(gwgtbf(99, 1, 1), 0.0); }, "gwgtbf: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgtbi(t, 1, 0), 0); }, "gwgtbi: >>>> Parameter is out of range!"},
        {[&] { swgray(x, 0, "TABL"); }, "swgray: >>>> Bad value!"},
        {[&] { swgray(x, 2, "ROWS"); }, "swgray: >>>> Not allowed parameter ROWS!"},
    };
    for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        ti::clear_boxes();
        cases[k].call();
        // The right box must be the only one, so a routine has to stop at its first complaint.
        EXPECT_EQ(ti::last_box(), cases[k].box) << k;
        EXPECT_EQ(ti::boxes().size(), 1u) << k;
        EXPECT_EQ(text(t, 1, 1), "keep") << k;
        EXPECT_EQ(text(t, 1, 2), "") << k;
        EXPECT_EQ(out[0], -1) << k;
    }
    // The refused swgray calls must leave no widths behind for the next table to pick up.
    EXPECT_EQ(context()->widget_table_width_count, 0);
    wgfin();
    // After the dialogs the setters are refused; the getters still read.
    ti::clear_boxes();
    // Setters work only between wgini and wgfin, even with a valid id and a valid cell.
    swgtbs(t, "x", 1, 1, "VALU");
    EXPECT_EQ(ti::last_box(), "swgtbs: >>>> No call between wgini and wgfin!");
    EXPECT_EQ(cell_string(t, 1, 1), "keep");
}

TEST_F(WidgetTables, ATableCellIsReachedFromTheInputScript)
{
    // Parsing looks only at the form of a step, so it works here without any dialog. Cells count
    // from 1 in the script, which makes cell 0 a mistake in the text itself, and select is no
    // action for a cell.
    EXPECT_TRUE(vx_tkh_parse_step("widget 3 cell 2 type \"4.5\""));
    EXPECT_TRUE(vx_tkh_parse_step("widget 3 cell 1 key TAB shift"));
    EXPECT_TRUE(vx_tkh_parse_step("widget 3 cell 4 click"));
    EXPECT_FALSE(vx_tkh_parse_step("widget 3 cell 0 click"));
    EXPECT_FALSE(vx_tkh_parse_step("widget 3 cell 2 select 1"));
    const int m = wgini("VERT");
    swgopt("ON", "EDIT");
    const int t = wgtbl(m, 2, 2);
    swgcb2(t, on_cell);
    // The script numbers the cells row by row, so cell 4 of a 2 x 2 table is row 2, column 2. Cell
    // 5 would parse, but there is no such cell to run the step on.
    ASSERT_TRUE(vx_tkh_run_step(("widget " + std::to_string(t) + " cell 4 type \"4.5\"").c_str()));
    EXPECT_FALSE(vx_tkh_run_step(("widget " + std::to_string(t) + " cell 5 type \"1\"").c_str()));
    doevnt();
    EXPECT_EQ(gwgtbf(t, 2, 2), 4.5);
    // Each keystroke is a change.
    EXPECT_EQ(g_calls, std::vector<std::string>(3, std::to_string(t) + " 2 2"));
}

TEST_F(WidgetTables, PlainAndCellCallbacksBothRunOnAnEdit)
{
    const int m = wgini("VERT");
    swgopt("ON", "EDIT");
    const int t = wgtbl(m, 1, 1);
    swgcbk(t, on_plain);
    swgcb2(t, on_cell);
    ASSERT_TRUE(vx_tkh_type(cell_widget(t, 1, 1), "1"));
    doevnt();
    // Setting one callback does not replace the other. The plain one runs first, with the id
    // alone, then the one that also gets the row and column.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"plain " + std::to_string(t), std::to_string(t) + " 1 1"}));
}
