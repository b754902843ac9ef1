// Dialogs on the headless toolkit (characters 8 x 16): where wgini, wgbas
// and the creators place widgets, nesting, the dialog loop of wgfin with
// OK, the close box, Quit and the menu, reawgt and doevnt, text masks, Tab,
// resize callbacks, and the boxes of bad calls.
#include <climits>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/window_headless.h"
#include "support/child.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;
using ti::view_of;

VxScreenInfo screen() { return vx_ws_screen_info(); }

class WidgetDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
    }
    void TearDown() override
    {
        // Dialogs a case left open end as OK, one level after the other.
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
    }
};

// The callbacks of the cases below.
std::vector<std::string> g_seen;
void seen(int id) { g_seen.push_back("cb " + std::to_string(id)); }
void resized(int id, int w, int h)
{
    g_seen.push_back("resize " + std::to_string(id) + " " + std::to_string(w) + "x" + std::to_string(h));
}

} // namespace

TEST_F(WidgetDialogs, ThreeLabelsInAColumnAndTheWindowWidth)
{
    const int m = wgini("VERT");
    ASSERT_EQ(m, 1);
    WidgetContext *ctx = context();
    // Spacing 4 characters across (32 pixels, half of it the left offset)
    // and half a line down (8 pixels, the top offset).
    EXPECT_EQ(ctx->widget_hspace_px, 32);
    EXPECT_EQ(ctx->widget_vspace_px, 8);
    const int ids[3] = {wglab(m, "one"), wglab(m, "two"), wglab(m, "three")};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(ids[k], k + 2);
        const VxWidgetView v = view_of(ids[k]);
        EXPECT_EQ(v.type, VxWidgetType::Label);
        EXPECT_EQ(v.x, 16) << k;
        EXPECT_EQ(v.y, 8 + k * (16 + 8)) << k;
        EXPECT_EQ(v.width, 160) << k;  // the default width, 20 characters
        EXPECT_EQ(v.height, 16) << k;
    }
    EXPECT_EQ(view_of(ids[2]).text, "three");
    reawgt();
    const VxScreenInfo s = screen();
    EXPECT_EQ(ctx->widget_extent_x, 160 + 2 * 16 + 2 * s.frame_x);
    EXPECT_EQ(ctx->widget_extent_y, 3 * 16 + 2 * 8 + 8 + 8 + 2 * (s.frame_y + s.caption));
    const VxWidgetView d = view_of(1);
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(d.width, 160 + 2 * 16);  // the client area
}

TEST_F(WidgetDialogs, AHorizontalBaseInAVerticalMain)
{
    const int m = wgini("VERT");
    const int base = wgbas(m, "HORI");
    ASSERT_EQ(base, 2);
    const int a = wglab(base, "a");
    const int b = wgpbut(base, "b");  // a taller widget: 24 pixels
    const int below = wglab(m, "below");
    EXPECT_EQ(view_of(a).x, 16);
    EXPECT_EQ(view_of(a).y, 8);
    EXPECT_EQ(view_of(b).x, 16 + 160 + 32);
    EXPECT_EQ(view_of(b).y, 8);
    EXPECT_EQ(view_of(b).height, 24);
    // Below the tallest of the row, with the spacing.
    EXPECT_EQ(view_of(below).x, 16);
    EXPECT_EQ(view_of(below).y, 8 + 24 + 8);
}

TEST_F(WidgetDialogs, FormPlacesAtTheGivenPositionAndSize)
{
    const int m = wgini("FORM");
    swgwin(40, 50, 100, 30);
    const int l = wglab(m, "here");
    const VxWidgetView v = view_of(l);
    EXPECT_EQ(v.x, 40);
    EXPECT_EQ(v.y, 50);
    EXPECT_EQ(v.width, 100);
    EXPECT_EQ(v.height, 30);
}

namespace {

struct NestedSeen {
    int result = 0;
    int32_t x = 0, y = 0;
    int level_inside = 0, level_after = 0;
    VxWidget *window_after = nullptr;
};
NestedSeen g_nested;

void open_nested(int)
{
    g_nested.result = wgini("VERT");
    WidgetContext *ctx = context();
    g_nested.level_inside = ctx->widget_level;
    const auto *f = static_cast<const LayoutFrame *>(ctx->widget_entries[g_nested.result - 1].value.p);
    g_nested.x = f->x;
    g_nested.y = f->y;
    wglab(g_nested.result, "inner");
    wgfin();  // no input: ends as OK
    g_nested.level_after = ctx->widget_level;
    g_nested.window_after = ctx->widget_dialog_window;
}

} // namespace

TEST_F(WidgetDialogs, ANestedDialogFromACallbackAtThreeQuartersAndTwoThirds)
{
    g_nested = NestedSeen{};
    const int m = wgini("VERT");
    const int push = wgpbut(m, "open");
    WidgetContext *ctx = context();
    vx_widget_set_plain(ctx, push - 1, open_nested);
    VxWidget *outer = ctx->widget_dialog_window;
    reawgt();
    const int32_t width = ctx->widget_extent_x, height = ctx->widget_extent_y;
    ASSERT_TRUE(ti::click(push));
    wgfin();
    EXPECT_EQ(g_nested.result, 3);
    EXPECT_EQ(g_nested.level_inside, 2);
    EXPECT_EQ(g_nested.x, 3 * width / 4);
    EXPECT_EQ(g_nested.y, 2 * height / 3);
    EXPECT_EQ(g_nested.level_after, 1);
    EXPECT_EQ(g_nested.window_after, outer);
    EXPECT_EQ(context()->widget_level, 0);
    EXPECT_TRUE(ti::boxes().empty()) << ti::last_box();
}

TEST_F(WidgetDialogs, EightLevelsAfterReawgtAndTheNinthRefused)
{
    // wgini again after reawgt opens a nested dialog after the widgets of
    // the one before, which stay.
    for (int level = 1; level <= 8; ++level) {
        const int m = wgini("VERT");
        ASSERT_GT(m, 0) << level;
        ASSERT_GT(wglab(m, "x"), m) << level;
        reawgt();
    }
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_level, 8);
    EXPECT_EQ(ctx->widget_count, 16);
    for (int level = 1; level <= 8; ++level) {
        EXPECT_EQ(ctx->widget_level_main[level - 1], 2 * level - 1);
        EXPECT_NE(ctx->widget_windows[2 * level - 2], nullptr) << level;
    }
    EXPECT_EQ(wgini("VERT"), -1);
    EXPECT_EQ(ti::last_box(), "wgini: >>>> Too many nested widgets!");
    EXPECT_EQ(ctx->widget_count, 16);
    for (int level = 8; level >= 1; --level) {
        wgfin();
        EXPECT_EQ(ctx->widget_level, level - 1);
    }
    EXPECT_EQ(ctx->widget_dialog_closed, 1);
}

TEST_F(WidgetDialogs, OkSavesTheValuesAndReturns)
{
    struct Case {
        const char *name;
        bool (*act)(int ok);
    };
    const Case cases[] = {
        {"button", [](int ok) { return ti::click(ok); }},
        {"menu", [](int) { return ti::menu("&OK"); }},
        {"return on the button", [](int ok) { return ti::key(ok, VX_KEY_RETURN); }},
    };
    for (const Case &c : cases) {
        const int m = wgini("VERT");
        const int text = wgtxt(m, "old");
        const int ok = wgok(m);
        ASSERT_TRUE(ti::type(text, "new text")) << c.name;
        ASSERT_TRUE(c.act(ok)) << c.name;
        wgfin();
        WidgetContext *ctx = context();
        EXPECT_EQ(ctx->widget_level, 0) << c.name;
        const auto *saved = static_cast<const char16_t *>(ctx->widget_entries[text - 1].value.p);
        EXPECT_EQ(std::u16string(saved), u"new text") << c.name;
        EXPECT_EQ(vx_tkh_find(m), nullptr) << c.name;  // the window is gone
    }
}

TEST_F(WidgetDialogs, CloseQuitAndTheMenusQuitEndTheProcess)
{
    struct Case {
        const char *name;
        int close_option;
        int (*act)(int quit);
        int expect;  // exit code; 7 when wgfin returned
    };
    const Case cases[] = {
        {"close box", 0, [](int) { return static_cast<int>(ti::close()); }, 0},
        {"close box with CLOS OK", 1, [](int) { return static_cast<int>(ti::close()); }, 7},
        {"Quit button with CLOS OK", 1, [](int q) { return static_cast<int>(ti::click(q)); }, 0},
        {"menu Quit with CLOS OK", 1, [](int) { return static_cast<int>(ti::menu("&Quit")); }, 0},
    };
    for (const Case &c : cases) {
        const ChildResult r = run_child([&c] {
            delglb();
            swgopt(c.close_option == 1 ? "OK" : "QUIT", "CLOS");
            const int m = wgini("VERT");
            const int quit = wgquit(m);
            if (c.act(quit) != 1) return 3;
            wgfin();
            return 7;
        });
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.exit_code, c.expect) << c.name;
    }
}

TEST_F(WidgetDialogs, ReawgtShowsWithoutALoopAndDoevntPumps)
{
    g_seen.clear();
    const int m = wgini("VERT");
    const int push = wgpbut(m, "push");
    vx_widget_set_plain(context(), push - 1, seen);
    reawgt();
    EXPECT_TRUE(view_of(m).visible);
    ASSERT_TRUE(ti::click(push));
    EXPECT_TRUE(g_seen.empty());
    doevnt();
    EXPECT_EQ(g_seen, std::vector<std::string>{"cb 2"});
    EXPECT_EQ(context()->widget_entries[push - 1].value.i, 1);
}

TEST_F(WidgetDialogs, AMaskedFieldRefusesALetterWithoutACallback)
{
    g_seen.clear();
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    swgopt("INTE", "VERI");
    swgopt("CHAN", "CALL");
    const int text = wgtxt(m, "12");
    vx_widget_set_plain(ctx, text - 1, seen);
    // Typing replaces the whole text, one character at a time.
    ASSERT_TRUE(ti::type(text, "a"));
    doevnt();
    EXPECT_EQ(view_of(text).text, "12");
    EXPECT_EQ(std::u16string(static_cast<const char16_t *>(ctx->widget_entries[text - 1].value.p)), u"12");
    EXPECT_TRUE(g_seen.empty());
    ASSERT_TRUE(ti::type(text, "7"));
    doevnt();
    EXPECT_EQ(g_seen, std::vector<std::string>{"cb 2"});
    EXPECT_EQ(view_of(text).text, "7");
}

// Each keystroke is checked against the mask with the text it makes: the
// letter after two digits is refused alone, and OK saves the digits.
TEST_F(WidgetDialogs, TypingThroughAMaskIsCheckedOneKeystrokeAtATime)
{
    g_seen.clear();
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    swgopt("INTE", "VERI");
    swgopt("CHAN", "CALL");
    const int text = wgtxt(m, "7");
    const int ok = wgok(m);
    vx_widget_set_plain(ctx, text - 1, seen);
    const int beeps = vx_tkh_beeps();
    ASSERT_TRUE(ti::type(text, "12a"));
    ASSERT_TRUE(ti::click(ok));
    wgfin();
    EXPECT_EQ(std::u16string(static_cast<const char16_t *>(ctx->widget_entries[text - 1].value.p)), u"12");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb 2", "cb 2"}));
    EXPECT_EQ(vx_tkh_beeps(), beeps + 1);
}

TEST_F(WidgetDialogs, TabWrapsBothWays)
{
    const int m = wgini("VERT");
    const int a = wgtxt(m, "");
    wglab(m, "not focusable");
    const int b = wgpbut(m, "b");
    const int c = wgok(m);
    reawgt();
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_focus, a - 1);
    const struct {
        int from;
        bool shift;
        int to;
    } steps[] = {{a, false, b}, {b, false, c}, {c, false, a}, {a, true, c}, {c, true, b}};
    for (const auto &s : steps) {
        ASSERT_TRUE(ti::key(s.from, '\t', s.shift));
        doevnt();
        EXPECT_EQ(ctx->widget_focus, s.to - 1) << s.from << (s.shift ? " shift" : "");
        EXPECT_TRUE(view_of(s.to).focused);
    }
}

TEST_F(WidgetDialogs, ResizeCallbackOnMaximiseAtOnceAndAfterADragAtItsEnd)
{
    g_seen.clear();
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    vx_widget_set_table(ctx, m - 1, resized);
    reawgt();
    auto *events = ctx->widget_ws_windows[m - 1];
    ASSERT_NE(events, nullptr);
    vx_headless_post(VxEvent{events, VxEventKind::Size, 200, 100, 0});  // dragged, not ended
    vx_headless_post(VxEvent{events, VxEventKind::Size, 400, 300, 2});  // maximised
    doevnt();
    EXPECT_EQ(g_seen, std::vector<std::string>{"resize 1 400x300"});
    g_seen.clear();
    vx_headless_post(VxEvent{events, VxEventKind::Size, 300, 200, 0});  // restored
    doevnt();
    EXPECT_EQ(g_seen, std::vector<std::string>{"resize 1 300x200"});
    g_seen.clear();
    ASSERT_TRUE(vx_tkh_resize(vx_tkh_find(m), 310, 210));  // a drag: sizes, then its end
    ASSERT_TRUE(vx_tkh_resize(vx_tkh_find(m), 320, 220));
    doevnt();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"resize 1 310x210", "resize 1 320x220"}));
}

// The dialog's first size comes with its showing, so the user's first
// resize is a change and calls back at its end.
TEST_F(WidgetDialogs, TheFirstResizeCallsBack)
{
    g_seen.clear();
    const int m = wgini("VERT");
    wglab(m, "label");
    vx_widget_set_table(context(), m - 1, resized);
    reawgt();
    ASSERT_TRUE(ti::resize(m, 310, 210));
    doevnt();
    EXPECT_EQ(g_seen, std::vector<std::string>{"resize 1 310x210"});
}

TEST_F(WidgetDialogs, BadCallsShowTheirBoxesAndChangeNothing)
{
    EXPECT_EQ(wglab(1, "x"), -1);
    EXPECT_EQ(ti::last_box(), "wglab: >>>> No call between wgini and wgfin!");
    wgfin();
    EXPECT_EQ(ti::last_box(), "wgfin: >>>> No call to wgini before!");
    reawgt();
    EXPECT_EQ(ti::last_box(), "reawgt: >>>> No call between wgini and wgfin!");
    EXPECT_EQ(wgini("DIAG"), -1);
    EXPECT_EQ(ti::last_box(), "wgini: >>>> Not allowed parameter DIAG!");
    EXPECT_EQ(context()->widget_count, 0);
    const int m = wgini("VERT");
    const int label = wglab(m, "label");
    WidgetContext *ctx = context();
    const struct {
        const char *what;
        int result;
        const char *box;
    } cases[] = {
        {"label as parent", wglab(label, "x"), "wglab: >>>> Not allowed parent ID!"},
        {"unknown parent", wgpbut(99, "x"), "wgpbut: >>>> Not allowed parent ID!"},
        {"base in a label", wgbas(label, "VERT"), "wgbas: >>>> Not allowed parent ID!"},
        {"bad base layout", wgbas(m, "UP"), "wgbas: >>>> Not allowed parameter UP!"},
        {"smallest int as parent", wglab(INT_MIN, "x"), "wglab: >>>> Not allowed parent ID!"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.result, -1) << c.what;
        EXPECT_EQ(ctx->widget_count, 2) << c.what;
    }
    const std::vector<VxBoxRecord> boxes = ti::boxes();
    const std::size_t n = std::size(cases);
    ASSERT_GE(boxes.size(), n);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_EQ(boxes[boxes.size() - n + k].caption + ": " + boxes[boxes.size() - n + k].text, cases[k].box);
}

namespace {
void data_seen(int id, void *p) { g_seen.push_back("data " + std::to_string(id) + " " + *static_cast<std::string *>(p)); }
void wheel_seen(int id, int v) { g_seen.push_back("wheel " + std::to_string(id) + " " + std::to_string(v)); }
} // namespace

TEST_F(WidgetDialogs, RegistrationChecksTheKindAndReachesABoxsButtons)
{
    swgcbk(1, seen);
    EXPECT_EQ(ti::last_box(), "swgcbk: >>>> No call between wgini and wgfin!");
    const int m = wgini("VERT");
    const int base = wgbas(m, "VERT");
    const int label = wglab(m, "label");
    const int push = wgpbut(m, "push");
    const struct {
        const char *what;
        void (*call)(int);
        int id;
        const char *box;
    } refused[] = {
        {"plain on the main", [](int id) { swgcbk(id, seen); }, m, "swgcbk: >>>> Callbacks cannot be defined for parent widgets!"},
        {"data on a base", [](int id) { swgcb(id, data_seen, nullptr); }, base,
         "swgcb: >>>> Callbacks cannot be defined for parent widgets!"},
        {"plain on a label", [](int id) { swgcbk(id, seen); }, label, "swgcbk: >>>> Callbacks cannot be defined for label widgets!"},
        {"table on a base", [](int id) { swgcb2(id, resized); }, base, "swgcb2: >>>> Widget is not a Table or Parent widget!"},
        {"wheel on a button", [](int id) { swgcb3(id, wheel_seen); }, push, "swgcb3: >>>> Widget is not a DRAW widget!"},
        {"unknown id", [](int id) { swgcbk(id, seen); }, 99, "swgcbk: >>>> Not allowed widget ID!"},
    };
    WidgetContext *ctx = context();
    for (const auto &r : refused) {
        r.call(r.id);
        EXPECT_EQ(ti::last_box(), r.box) << r.what;
        if (r.id <= ctx->widget_count) {
            const WidgetEntry &e = ctx->widget_entries[r.id - 1];
            EXPECT_TRUE(e.cb_plain == nullptr && e.cb_data == nullptr && e.cb_table == nullptr && e.cb_value == nullptr)
                << r.what;
        }
    }
    // A box of three buttons made by hand (no box creator yet): the first
    // one's registration reaches all three, the second's only itself.
    const int first = ctx->widget_count;
    for (int k = 0; k < 3; ++k) {
        qqSetWidget(ctx, 0, kWidgetBoxButton);
        ctx->widget_entries[first + k].value2.i = first;
        ctx->widget_count = first + k + 1;
    }
    g_seen.clear();
    swgcbk(first + 1, seen);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ctx->widget_entries[first + k].cb_plain, seen) << k;
    swgcbk(first + 2, nullptr);
    EXPECT_EQ(ctx->widget_entries[first + 1].cb_plain, nullptr);
    EXPECT_EQ(ctx->widget_entries[first + 2].cb_plain, seen);
    // Plain and data together, plain first.
    std::string user = "user";
    swgcb(push, data_seen, &user);
    swgcbk(push, seen);
    reawgt();
    ASSERT_TRUE(ti::click(push));
    doevnt();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb 4", "data 4 user"}));
}

TEST_F(WidgetDialogs, SendokEndsTheDialogWithTheValuesOfThatMoment)
{
    sendok();  // no dialog: nothing at all
    EXPECT_TRUE(ti::boxes().empty());
    const int m = wgini("VERT");
    const int text = wgtxt(m, "old");
    const int push = wgpbut(m, "end");
    swgcbk(push, [](int) { sendok(); });
    ASSERT_TRUE(ti::type(text, "typed"));
    ASSERT_TRUE(ti::click(push));
    wgfin();
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_level, 0);
    EXPECT_EQ(ctx->widget_dialog_result, 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t *>(ctx->widget_entries[text - 1].value.p)), u"typed");
    EXPECT_EQ(vx_tkh_find(m), nullptr);
}

TEST_F(WidgetDialogs, ClosingForgetsPicturesAndKeepsAScaleLabelsMaximum)
{
    const int m = wgini("VERT");
    const int picture = wglab(m, "picture");
    const int value = wglab(m, "12.5");
    WidgetContext *ctx = context();
    // As the picture creators keep them: the control that shows the
    // picture; a scale's value label: the scale's maximum.
    ctx->widget_entries[picture - 1].value2.p = ctx->widget_windows[picture - 1];
    ctx->widget_entries[value - 1].value2.p = nullptr;
    ctx->widget_entries[value - 1].value2.f = 3.5f;
    wgfin();
    EXPECT_EQ(ctx->widget_entries[picture - 1].value2.p, nullptr);
    EXPECT_EQ(ctx->widget_entries[value - 1].value2.f, 3.5f);
}
