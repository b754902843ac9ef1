// The widget store: the table's growth, the checks and their boxes, the
// keyword matcher, the common start of an entry and the release of the
// widget data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/window_system.h"
#include "support/toolkit_input.h"
#include "support/widget_dialog.h"

namespace {

// Sets up no dialog itself; the tests make a WidgetDialog, which opens one level and cleans up
// when it goes out of scope. The fixture takes care of what is shared beyond that: the list of
// boxes and the allocation counter.
class WidgetStore : public ::testing::Test {
protected:
    void SetUp() override { toolkit_input::clear_boxes(); }
    void TearDown() override
    {
        // -1 switches the simulated failures off. A test that stops early between arming and
        // disarming would otherwise make allocations fail in the tests after it.
        vx_widget_fail_allocation_after(-1);
        toolkit_input::clear_boxes();
    }
};

// Adds plain labels until the table holds n entries.
void fill(WidgetDialog &d, int n)
{
    // Reads the count and the entries through the context on every turn, since adding a widget may
    // move the arrays; a pointer kept across add could dangle. The value i * 7 lets a later check
    // recognise each entry. A failed ASSERT leaves just this function, not the calling test.
    while (d.ctx()->widget_count < n) {
        const int i = d.add(kWidgetLabel, VxWidgetType::Label);
        ASSERT_GE(i, 0);
        d.ctx()->widget_entries[i].value.i = i * 7;
    }
}

} // namespace

TEST_F(WidgetStore, TheFirstCallMakesRoomForAHundredAndEachGrowthAddsAHundred)
{
    WidgetDialog d;
    WidgetContext *ctx = d.ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->widget_capacity, 100);
    EXPECT_EQ(ctx->widget_separator, '|');
    EXPECT_EQ(ctx->widget_char_width, 8);
    EXPECT_EQ(ctx->widget_char_height, 16);
    // Exactly 100 entries still fit; the table grows with the 101st and not one earlier.
    fill(d, 100);
    EXPECT_EQ(ctx->widget_capacity, 100);
    fill(d, 101);
    EXPECT_EQ(ctx->widget_capacity, 200);
    // Starts at 1 because entry 0 belongs to the dialog and was not marked by fill.
    for (int i = 1; i < 101; ++i) ASSERT_EQ(ctx->widget_entries[i].value.i, i * 7) << i;
    EXPECT_TRUE(toolkit_input::boxes().empty());
}

TEST_F(WidgetStore, AScaleAddedAtNinetyNineGrowsTheTableInOneStep)
{
    // The table must grow when count + added exceeds the capacity: 97 + 3 = 100 still fits, 98 + 3
    // = 101 needs 200. In the last row fill has already raised the capacity to 200, and 150 + 251
    // = 401 must lead to 500 in a single call.
    const struct {
        int count, added, capacity;
    } cases[] = {{97, 3, 100}, {98, 3, 200}, {99, 3, 200}, {99, 1, 100}, {100, 1, 200}, {150, 251, 500}};
    for (const auto &c : cases) {
        WidgetDialog d;
        fill(d, c.count);
        EXPECT_EQ(qqCheckSpace(d.ctx(), c.added), 0);
        EXPECT_EQ(d.ctx()->widget_capacity, c.capacity) << c.count << " + " << c.added;
    }
}

// If a later array fails, the earlier ones have already been moved by realloc, so their new
// addresses must be stored at once; the old ones are no longer valid. The capacity may rise only
// after all five have succeeded.
TEST_F(WidgetStore, AFailedGrowthKeepsTheCapacityAndEveryEntry)
{
    // The growth reallocates five arrays one after the other; each may fail.
    for (int failing = 0; failing < 5; ++failing) {
        WidgetDialog d;
        fill(d, 100);
        toolkit_input::clear_boxes();
        // The number says how many allocations still succeed: 0 fails the first array, 4 lets four
        // grow and fails the fifth.
        vx_widget_fail_allocation_after(failing);
        EXPECT_EQ(qqCheckSpace(d.ctx(), 1), 1);
        vx_widget_fail_allocation_after(-1);
        EXPECT_EQ(d.ctx()->widget_capacity, 100);
        EXPECT_EQ(d.ctx()->widget_count, 100);
        for (int i = 1; i < 100; ++i) ASSERT_EQ(d.ctx()->widget_entries[i].value.i, i * 7) << i;
        EXPECT_EQ(toolkit_input::last_box(), "wgtest: >>>> Too many widgets!");
        // The next growth succeeds.
        EXPECT_EQ(qqCheckSpace(d.ctx(), 1), 0);
        EXPECT_EQ(d.ctx()->widget_capacity, 200);
    }
}

TEST_F(WidgetStore, NoMemoryForTheRecordOrItsArraysStoresNothing)
{
    // 0 fails the record itself, and the box names the routine called. 1 and 5 fail the first and
    // the last of its five arrays, and the box then names wgini.
    const struct {
        int failing;
        const char *box;
    } cases[] = {{0, "itmcnt: >>>> Not enough memory!"}, {1, "wgini: >>>> Not enough memory!"},
                 {5, "wgini: >>>> Not enough memory!"}};
    for (const auto &c : cases) {
        delglb();
        toolkit_input::clear_boxes();
        vx_widget_fail_allocation_after(c.failing);
        EXPECT_EQ(itmcnt("a|b"), -1);
        vx_widget_fail_allocation_after(-1);
        EXPECT_EQ(toolkit_input::last_box(), c.box);
        // A record whose arrays are incomplete must not stay behind, since the next call would
        // take it for a finished one and skip the allocation.
        EXPECT_EQ(qqgglb()->widget_context, nullptr);
        // The next call tries again.
        EXPECT_EQ(itmcnt("a|b"), 2);
    }
    delglb();
}

TEST_F(WidgetStore, EveryCheckShowsItsBoxCaptionedWithTheRoutine)
{
    WidgetDialog d;
    WidgetContext *ctx = d.ctx();
    const int label = d.add(kWidgetLabel, VxWidgetType::Label);
    const int base = d.add(kWidgetBase, VxWidgetType::Container);
    // Stores the routine name that the checks put in the caption of their boxes, so it must come
    // before them.
    qqInitWidgets("wgpbut");
    struct Case {
        const char *what;
        int (*call)(WidgetContext *, int, int);
        int a, b, expected;
        const char *box;
    };
    // Indexes inside the store start at 0. With the dialog, the label and the base the count is 3,
    // so 2 is the last valid index and 3 the first refused. The checks return 1 for refusal and 0
    // for acceptance; an index of 99 must be refused before its entry is read.
    const Case calls[] = {
        {"parent label", [](WidgetContext *c, int a, int) { return qqCheckParent(c, a); }, label, 0, 1,
         "wgpbut: >>>> Not allowed parent ID!"},
        {"parent -1", [](WidgetContext *c, int a, int) { return qqCheckParent(c, a); }, -1, 0, 1,
         "wgpbut: >>>> Not allowed parent ID!"},
        {"parent base", [](WidgetContext *c, int a, int) { return qqCheckParent(c, a); }, base, 0, 0, ""},
        {"id -1", [](WidgetContext *c, int a, int) { return qqCheckID(c, a); }, -1, 0, 1,
         "wgpbut: >>>> Not allowed widget ID!"},
        {"id count", [](WidgetContext *c, int a, int) { return qqCheckID(c, a); }, 3, 0, 1,
         "wgpbut: >>>> Not allowed widget ID!"},
        {"id 2", [](WidgetContext *c, int a, int) { return qqCheckID(c, a); }, 2, 0, 0, ""},
        {"type other kind", [](WidgetContext *c, int a, int b) { return qqCheckType(c, a, b); }, label, kWidgetPush,
         1, "wgpbut: >>>> Not allowed ID!"},
        {"type beyond", [](WidgetContext *c, int a, int b) { return qqCheckType(c, a, b); }, 99, kWidgetLabel, 1,
         "wgpbut: >>>> Not allowed ID!"},
        {"type label", [](WidgetContext *c, int a, int b) { return qqCheckType(c, a, b); }, label, kWidgetLabel, 0,
         ""},
    };
    for (const Case &c : calls) {
        toolkit_input::clear_boxes();
        EXPECT_EQ(c.call(ctx, c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(toolkit_input::last_box(), c.box) << c.what;
    }
    // Before wgini, and after the outermost dialog has ended.
    const struct {
        uint8_t open, closed;
        int init, level;
        const char *init_box, *level_box;
    } states[] = {{0, 0, -1, 1, "wgpbut: >>>> No call to wgini before!", "wgpbut: >>>> No call between wgini and wgfin!"},
                  {1, 1, 0, 1, "", "wgpbut: >>>> No call between wgini and wgfin!"},
                  {1, 0, 0, 0, "", ""}};
    for (const auto &s : states) {
        // The flags are set by hand, so the three phases can be tried without running a dialog.
        // The last row puts back the state of an open dialog, which the end of the WidgetDialog
        // then finds.
        ctx->widget_dialog_open = s.open;
        ctx->widget_dialog_closed = s.closed;
        toolkit_input::clear_boxes();
        // After the outermost dialog has ended the initial check still passes, because wgini was
        // called once; the level check is the one that refuses.
        EXPECT_EQ(qqCheckInit(ctx), s.init);
        EXPECT_EQ(toolkit_input::last_box(), s.init_box);
        toolkit_input::clear_boxes();
        EXPECT_EQ(qqCheckLevel(ctx), s.level);
        EXPECT_EQ(toolkit_input::last_box(), s.level_box);
        toolkit_input::clear_boxes();
        // The parent check asks for the level first, so outside a dialog it gives the same result
        // and box as qqCheckLevel, even for the otherwise valid parent 0.
        EXPECT_EQ(qqCheckParent(ctx, 0), s.level);
        EXPECT_EQ(toolkit_input::last_box(), s.level_box);
    }
}

TEST_F(WidgetStore, TheBoxTextIsCutAt132Characters)
{
    const std::string long_text(300, 'x');
    qqShowError(long_text.c_str(), "wgtxt");
    const std::vector<VxBoxRecord> boxes = toolkit_input::boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The prefix ">>>> " counts towards the limit: 5 characters and 127 of the text make 132.
    EXPECT_EQ(boxes[0].text, ">>>> " + std::string(127, 'x'));
    EXPECT_EQ(boxes[0].caption, "wgtxt");
    EXPECT_EQ(boxes[0].buttons, VX_BOX_OK);
}

TEST_F(WidgetStore, TheKeywordMatcherComparesFourCharactersUpperCased)
{
    // Results count from 1, and 0 means no match. "vertical" is cut to VERT and matches, "Fo" is
    // too short, and "utf-8" gives UTF-, which is not UTF8. Shorter words such as OK may be padded
    // with blanks or end the list, and n limits the search, so FORM as third word is not found
    // with n = 2.
    const char *masks = "NONE+INTE+FLOA+DLOA+EFLO+DIGI+ALPH+NALP+EMAI+TIME+DATE+PHON+HEXA+OCT";
    const struct {
        const char *list;
        int n;
        const char *option;
        int expected;
    } cases[] = {
        {"VERT+HORI+FORM", 3, "form", 3},     {"VERT+HORI+FORM", 3, "vertical", 1}, {"VERT+HORI+FORM", 3, "Fo", 0},
        {"VERT+HORI+FORM", 3, "", 0},         {masks, 14, "OCT", 14},                {masks, 14, "oct", 14},
        {masks, 14, "hexa", 13},              {"QUIT+OK  ", 2, "OK", 2},             {"BUTT+TRAC+END ", 3, "end", 3},
        {"STAN+TOP ", 2, "top", 2},           {"OFF +ON  ", 2, "on", 2},             {"OFF +ON  ", 2, "OFF", 1},
        {"SEP ", 1, "sep", 1},                {"VERT+HORI+FORM", 2, "FORM", 0},      {"ANSI+UTF8+RUSS+GREE", 4, "utf-8", 0},
        {"ANSI+UTF8+RUSS+GREE", 4, "Utf8", 2},
    };
    for (const auto &c : cases) {
        toolkit_input::clear_boxes();
        EXPECT_EQ(qqGetOptionIndex(c.list, c.n, c.option, "swgopt"), c.expected) << c.option;
        const std::string box = c.expected == 0 ? "swgopt: >>>> Not allowed parameter " + std::string(c.option) + "!" : "";
        EXPECT_EQ(toolkit_input::last_box(), box) << c.option;
    }
    // The option appears unchanged in the box, cut with the text at 80.
    toolkit_input::clear_boxes();
    const std::string long_option(200, 'q');
    EXPECT_EQ(qqGetOptionIndex("VERT", 1, long_option.c_str(), "swgtyp"), 0);
    // The words "Not allowed parameter " take 22 of the 80 characters and leave 58 for the option.
    // The closing "!" is added after the cut, and the prefix is not counted.
    EXPECT_EQ(toolkit_input::last_box(), "swgtyp: >>>> Not allowed parameter " + std::string(80 - 22, 'q') + "!");
}

TEST_F(WidgetStore, ANewEntryTakesTheColourOptionsInForce)
{
    WidgetDialog d;
    WidgetContext *ctx = d.ctx();
    // The four slots are BACK, FORE, SCRO and LTEX in this order, the same as the first columns of
    // the table below. Their distinct values show which one an entry took.
    ctx->widget_colours[0] = 0x112233;
    ctx->widget_colours[1] = 0x445566;
    ctx->widget_colours[2] = 0x778899;
    ctx->widget_colours[3] = 0xAABBCC;
    ctx->widget_coding = kCodingRuss;
    const struct {
        uint8_t back, fore, scro, ltex;
        int kind;
        uint8_t flags;
        int32_t background, text;
    } cases[] = {
        {0, 0, 0, 0, kWidgetLabel, 0, 0, 0},
        {1, 0, 0, 0, kWidgetLabel, 1, 0x112233, 0},
        {0, 1, 0, 0, kWidgetLabel, 2, 0, 0x445566},
        {1, 1, 1, 1, kWidgetScaleV, 3, 0x778899, 0x445566},
        {0, 0, 1, 0, kWidgetScaleH, 1, 0x778899, 0},
        {0, 0, 1, 0, kWidgetLabel, 0, 0, 0},
        {1, 0, 0, 1, kWidgetLabelledText, 1, 0xAABBCC, 0},
        {0, 0, 0, 1, kWidgetText, 0, 0, 0},
    };
    // Flag 1 marks an own background and flag 2 an own text colour. With all four set, a scale
    // takes SCRO rather than BACK, and a labelled text prefers LTEX in the same way; a plain label
    // ignores SCRO, and a plain text ignores LTEX.
    for (const auto &c : cases) {
        ctx->widget_colour_set[0] = c.back;
        ctx->widget_colour_set[1] = c.fore;
        ctx->widget_colour_set[2] = c.scro;
        ctx->widget_colour_set[3] = c.ltex;
        const int i = d.add(c.kind, VxWidgetType::Label);
        const WidgetEntry &e = ctx->widget_entries[i];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.colour_flags, c.flags) << i;
        EXPECT_EQ(e.coding, kCodingRuss);
        EXPECT_EQ(e.level, 1);
        EXPECT_EQ(e.status, 0);
        // The colour arrays are compared just where the flag is set, since the table's zeros for
        // the other rows stand for "no colour" and not for a stored value.
        if (c.flags & 1) { EXPECT_EQ(ctx->widget_bg_colours[i], c.background) << i; }
        if (c.flags & 2) { EXPECT_EQ(ctx->widget_fg_colours[i], c.text) << i; }
    }
}

TEST_F(WidgetStore, CellIndexesFollowTheHeaderOption)
{
    WidgetDialog d;
    const struct {
        int header, row, column, expected;
    } cases[] = {
        {0, 1, 1, 0}, {0, 2, 3, 5}, {0, 3, 1, 6},          // NONE: 3 columns
        {1, 0, 1, 0}, {1, 1, 1, 3}, {1, 2, 3, 8},          // COLU: a header row
        {2, 1, 0, 0}, {2, 1, 1, 1}, {2, 2, 3, 7},          // ROWS: a header column
        {3, 0, 0, 0}, {3, 0, 1, 1}, {3, 1, 0, 4}, {3, 2, 3, 11},  // BOTH
    };
    for (const auto &c : cases) {
        const int t = d.add_table(3, 3, c.header, true);
        // Cells lie row by row, and a header adds a row 0 or a column 0. For row 2, column 3 of a
        // 3 x 3 table this gives 1 * 3 + 2 = 5 without headers, 2 * 3 + 2 = 8 with a header row, 1
        // * 4 + 3 = 7 with a header column and 2 * 4 + 3 = 11 with both.
        const int k = qqGetCellIndex(d.ctx(), t, c.row, c.column);
        EXPECT_EQ(k, c.expected) << c.header << " " << c.row << " " << c.column;
        const TableCell *cell = d.table(t)->cells[k];
        EXPECT_EQ(cell->row, c.row);
        EXPECT_EQ(cell->column, c.column);
    }
}

TEST_F(WidgetStore, StatusFocusAndWindowLookUpReachTheToolkit)
{
    WidgetDialog d;
    WidgetContext *ctx = d.ctx();
    const int a = d.add(kWidgetPush, VxWidgetType::PushButton, 0, "OK");
    qqSetFocus(ctx);
    const int b = d.add(kWidgetPush, VxWidgetType::PushButton, 0, "Cancel");
    qqSetFocus(ctx);  // the focus stays with the first
    VxWidgetView view;
    ASSERT_TRUE(vx_tkh_view(d.widget(a), &view));
    EXPECT_TRUE(view.focused);
    EXPECT_EQ(ctx->widget_focus, a);
    EXPECT_EQ(qqGetWidgetID(ctx, d.widget(b)), b);
    // An unknown window gives -1 and not 0, because 0 is the valid index of the dialog.
    EXPECT_EQ(qqGetWidgetID(ctx, nullptr), -1);
    // The steps build on each other. 2 greys the button, 3 hides it, and 1 has to undo both; 4 and
    // 0 then find an active button and must leave it so.
    const struct {
        int k;
        uint8_t status;
        bool enabled, visible;
    } steps[] = {{2, 1, false, true}, {3, 2, false, false}, {1, 0, true, true}, {4, 0, true, true}, {0, 0, true, true}};
    for (const auto &s : steps) {
        qqSetStatus(ctx, b, s.k);
        ASSERT_TRUE(vx_tkh_view(d.widget(b), &view));
        EXPECT_EQ(ctx->widget_entries[b].status, s.status) << s.k;
        EXPECT_EQ(view.enabled, s.enabled) << s.k;
        EXPECT_EQ(view.visible, s.visible) << s.k;
    }
}

TEST_F(WidgetStore, SavedValuesCopyTheTextsOfFieldsAndCells)
{
    WidgetDialog d;
    const int text = d.add_text();
    const int table = d.add_table(1, 2, 0, true);
    // Texts go to the toolkit as UTF-8 and are saved as UTF-16, where the last character of this
    // one takes two units.
    vx_tk()->set_text(d.widget(text), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    vx_tk()->set_text(d.table(table)->cells[1]->window, "cell");
    qqSaveValues(d.ctx());
    // The pointer is read once and used again after the second save, so saving has to write into
    // the same buffer and not replace it.
    const auto *buffer = static_cast<const char16_t *>(d.ctx()->widget_entries[text].value.p);
    EXPECT_EQ(std::u16string(buffer), u"h\u00e9llo \U0001F600");
    EXPECT_EQ(std::u16string(d.table(table)->cells[1]->text), u"cell");
    EXPECT_EQ(std::u16string(d.table(table)->cells[0]->text), u"");
    // A text longer than the buffer is cut at 256 units.
    vx_tk()->set_text(d.widget(text), std::string(300, 'z').c_str());
    qqSaveValues(d.ctx());
    // The 256 units are followed by a terminating zero, which the string constructor relies on, so
    // the buffer needs room for 257.
    EXPECT_EQ(std::u16string(buffer), std::u16string(256, u'z'));
}

TEST_F(WidgetStore, FreedEntriesLetGoOfTheirDrawWidgetsCanvases)
{
    // The canvases are the draw widgets' and no entry of the store: freed
    // entries close theirs, from the first freed entry on, and leave the
    // others open.
    WidgetDialog d;
    const int first = d.add(kWidgetDraw, VxWidgetType::Draw);
    const int second = d.add(kWidgetDraw, VxWidgetType::Draw);
    ASSERT_NE(vx_widget_canvas(d.ctx(), first), nullptr);
    ASSERT_NE(vx_widget_canvas(d.ctx(), second), nullptr);
    // Taken as a starting point because canvases may be open elsewhere; the checks look at the
    // difference.
    const int open = vx_ws_canvas_count();
    // The index names the first entry to free, and everything from there to the end goes. Freeing
    // the second draw widget therefore leaves the first one's canvas open.
    qqFreeWidgets(d.ctx(), second);
    EXPECT_EQ(vx_ws_canvas_count(), open - 1);
    EXPECT_EQ(d.ctx()->widget_ws_windows[second], nullptr);
    EXPECT_NE(d.ctx()->widget_ws_windows[first], nullptr);
    qqFreeWidgets(d.ctx(), first);
    EXPECT_EQ(vx_ws_canvas_count(), open - 2);
    EXPECT_EQ(d.ctx()->widget_ws_windows[first], nullptr);
}

TEST_F(WidgetStore, WidgetDataStaysWhileADialogRunsAndGoesAfterwards)
{
    WidgetDialog d;
    d.add_text();
    d.add_table(4, 4, 3, true);
    // A help text and a level title are planted by hand, so that the final release meets these
    // allocations too. From here on they belong to the context, and the test must not free them.
    d.ctx()->widget_help = static_cast<char16_t *>(std::calloc(8, sizeof(char16_t)));
    d.ctx()->widget_level_title[2] = static_cast<char16_t *>(std::calloc(8, sizeof(char16_t)));
    PlotState *s = qqgglb();
    d.ctx()->widget_level_base[0] = d.ctx()->widget_count;  // as wgfin marks its loop
    qqdfree(s);  // level 1: a dialog runs
    // Has to be an ASSERT: with the context released, the next line would read freed memory.
    ASSERT_EQ(s->widget_context, d.ctx());
    EXPECT_EQ(d.ctx()->widget_count, 3);
    // The fixture's end leaves the level and calls delglb, which frees
    // everything; the leak check of the sanitizer build sees the rest.
}
