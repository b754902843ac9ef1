// Widget getters and setters, sendok and sendmb, the ready-made dialogs and
// plots in draw widgets, on the headless toolkit (characters 8 x 16). The
// user's input is posted by an idle hook: a step each time the dialog's
// loop finds its queue empty.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/toolkit_headless.h"
#include "platform/window_headless.h"
#include "support/capture.h"
#include "support/screen_input.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;
using ti::view_of;

// Steps of user input, one each time a loop finds nothing to do.
struct Steps {
    // Steps may capture a test's locals by reference, so those locals must still be alive whenever
    // the hook can run.
    std::vector<std::function<void()>> list;
    // Index of the step to run next. It equals the number of steps already started, so a test can
    // read it afterwards to learn how much of its script was used.
    std::size_t next = 0;
    // Matches the idle hook's signature, so the Steps object arrives as an untyped pointer. False
    // reports that the script is used up and nothing was posted.
    static bool take(void *p)
    {
        auto *s = static_cast<Steps *>(p);
        if (s->next >= s->list.size()) return false;
        // The index moves on before the step's body runs. A step that opens a nested dialog loop
        // therefore re-enters take() with the following step; advancing after the call would run
        // the same step again inside the inner loop.
        s->list[s->next++]();
        return true;
    }
};

// Ties the idle hook to a scope. Tests put it in a block around the one call that runs a loop, so
// later calls in the same test get no scripted input. The destructor clears the hook and does not
// bring back an earlier one, so two of these must not be nested.
class Driven {
public:
    // Hands over the address of the caller's Steps, which must outlive this object and must not
    // move meanwhile.
    explicit Driven(Steps &steps) { vx_headless_set_idle_hook(Steps::take, &steps); }
    ~Driven() { vx_headless_set_idle_hook(nullptr, nullptr); }
    // A copy's destructor would remove the hook while the first object still relies on it.
    Driven(const Driven &) = delete;
    Driven &operator=(const Driven &) = delete;
};

// Text of the newest recorded box. The tests below count on an empty string when no box has been
// shown since the log was cleared.
std::string last_box() { return ti::last_box(); }

// Gives each test a fresh library state and empty logs of boxes and file requests, and cleans up
// even when a failed ASSERT has left a test in the middle of a dialog.
class WidgetValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same clearing is done in TearDown. Doing it here too keeps a test independent of
        // whatever ran earlier in the process.
        delglb();
        ti::clear_boxes();
        vx_tkh_clear_file_requests();
    }
    void TearDown() override
    {
        // Must come before the wgfin calls below: those run dialog loops, which would otherwise be
        // able to call steps belonging to a test body that has already returned.
        vx_headless_set_idle_hook(nullptr, nullptr);
        // A failed ASSERT returns from the test before its own wgfin, so open levels are closed
        // here. The limit of 9 rounds keeps this from looping for ever if wgfin does not lower the
        // level.
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
        vx_tkh_clear_file_requests();
        // Checked after delglb, when the canvases of draw widgets should all have been released; a
        // leak shows up in the test that caused it.
        EXPECT_EQ(vx_ws_canvas_count(), 0);
    }
};

// Callbacks get only a widget id and no user pointer, so what they record has to go into a global.
// A test that uses it clears it first.
std::vector<std::string> g_calls;
void note_call(int id) { g_calls.push_back("cb " + std::to_string(id)); }

// The toolkit with its get_text watched for the largest part of a text
// that a reader asked to be handed.
struct WatchedReads {
    // A copy of the current toolkit table in which one entry is replaced; the others still point
    // to the original functions. The toolkit is given this member's address, so the object has to
    // live as long as the table is in use.
    VxToolkit table = *vx_tk();
    // Returned by reference so that a test can reset it to 0 before each measurement. It is static
    // because get_text is a plain function without access to an object.
    static int32_t &largest()
    {
        static int32_t n = 0;
        return n;
    }
    // Holds the get_text that was in the table before the replacement, again as a reference to a
    // static so that the constructor can assign it.
    static int32_t (*&inner())(VxWidget *, char *, int32_t)
    {
        static int32_t (*f)(VxWidget *, char *, int32_t) = nullptr;
        return f;
    }
    static int32_t get_text(VxWidget *w, char *buf, int32_t size)
    {
        // A call without a buffer is handed no text, so its size does not count.
        if (buf != nullptr) largest() = std::max(largest(), size);
        return inner()(w, buf, size);
    }
    WatchedReads()
    {
        // The original entry has to be saved before it is overwritten. In the other order inner()
        // would be get_text itself, and each read would recurse without end.
        inner() = table.get_text;
        table.get_text = get_text;
        vx_tk_set(&table);
    }
    // Takes the table out of use before the member that holds it is destroyed.
    ~WatchedReads() { vx_tk_set(nullptr); }
    WatchedReads(const WatchedReads &) = delete;
    WatchedReads &operator=(const WatchedReads &) = delete;
};

} // namespace

// Every value widget: values live while the dialog runs and as they were at
// sendok afterwards; what the user does after sendok is not seen.
TEST_F(WidgetValues, ValuesWhileRunningAndAsSavedAtSendok)
{
    const int m = wgini("VERT");
    const int text = wgtxt(m, "start");
    const int ltext = wgltxt(m, "Label", "12", 50);
    const int check = wgbut(m, "Check", 0);
    const int push = wgpbut(m, "Push");
    const int list = wglis(m, "a|b|c", 0);
    const int drop = wgdlis(m, "x|y|z", 1);
    const int box = wgbox(m, "r1|r2|r3", 1);
    const int scale = wgscl(m, "Scale", 0, 10, 4, 1);
    const int file = wgfil(m, "Open", "first.dat", "*.dat");
    // Filled by the last step, while the dialog is still running, and compared after wgfin. The
    // text buffer has room for the 256 bytes a getter may write and the terminator.
    struct Live {
        char text[257];
        int check, push, list, drop, box;
        double scale;
    } live{};
    Steps steps;
    // Each step does one user action on one widget. The buttons of a box have consecutive ids
    // starting at the box's own, so box + 1 is its second button and gwgbox later gives 2. The
    // last step reads everything before it calls sendok, so the live values cannot come from the
    // saved ones.
    steps.list = {
        [&] { ti::type(text, "typed 7.5"); },
        [&] { ti::click(check); },
        [&] { ti::select(list, 3); },
        [&] { ti::select(drop, 2); },
        [&] { vx_tkh_select(vx_tkh_find(box + 1), 1); },
        [&] { ti::scroll(scale, 50); },
        [&] { ti::type(file, "chosen.dat"); },
        [&] {
            gwgtxt(text, live.text);
            live.check = gwgbut(check);
            live.push = gwgbut(push);
            live.list = gwglis(list);
            live.drop = gwglis(drop);
            live.box = gwgbox(box);
            live.scale = gwgscl(scale);
            sendok();
        },
    };
    {
        const Driven driven(steps);
        wgfin();
    }
    EXPECT_STREQ(live.text, "typed 7.5");
    EXPECT_EQ(live.check, 1);
    // The push button was not touched by any step, so it must not report a press.
    EXPECT_EQ(live.push, 0);
    EXPECT_EQ(live.list, 3);
    EXPECT_EQ(live.drop, 2);
    EXPECT_EQ(live.box, 2);
    // The thumb was moved to 50, the middle of the bar, which on a scale from 0 to 10 is 5.0.
    EXPECT_NEAR(live.scale, 5.0, 1e-6);
    // After the dialog: what sendok saved.
    char buf[257] = "unchanged";
    gwgtxt(text, buf);
    EXPECT_STREQ(buf, "typed 7.5");
    // wgltxt returns the id of the text field, so this reads "12" and not the label, which has the
    // id just below.
    EXPECT_EQ(gwgint(ltext), 12);
    EXPECT_DOUBLE_EQ(gwgflt(text), 0.0);  // "typed ..." has no leading number
    gwgfil(file, buf);
    EXPECT_STREQ(buf, "chosen.dat");
    EXPECT_EQ(gwgbut(check), 1);
    EXPECT_EQ(gwglis(list), 3);
    EXPECT_EQ(gwgbox(box), 2);
    EXPECT_NEAR(gwgscl(scale), 5.0, 1e-6);
    EXPECT_EQ(gwggui(), 3);
    // Impossible sizes to begin with, so a getter that wrote nothing would fail the checks.
    int w = -1, h = -1;
    gwgsiz(text, &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_EQ(h, 24);
}

TEST_F(WidgetValues, LeadingNumbersOfTexts)
{
    // i is what gwgint reads and d what gwgflt reads from the same text. The integer stops at the
    // first character that is not a digit, so "2.5d3" gives 2, while the floating value accepts d
    // or D as an exponent mark and gives 2500. "-.5e1x" has no digit before the point, hence 0 and
    // -5.0. Integers too large for int give INT_MAX; a huge exponent gives HUGE_VAL with the
    // text's sign, and a tiny one gives 0.
    struct Case {
        const char *text;
        int i;
        double d;
    } cases[] = {
        {"2.5d3", 2, 2500.0}, {"1.5D2", 1, 150.0}, {"  -12abc", -12, -12.0}, {"+7", 7, 7.0},
        {"abc", 0, 0.0},      {"", 0, 0.0},        {"99999999999", INT_MAX, 99999999999.0}, {"-.5e1x", 0, -5.0},
        {"\n\t 3", 3, 3.0},  {"1e999", 1, HUGE_VAL}, {"-1D999", -1, -HUGE_VAL}, {"1e-999", 1, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const int m = wgini("VERT");
        const int id = wgtxt(m, c.text);
        EXPECT_EQ(gwgint(id), c.i);
        EXPECT_DOUBLE_EQ(gwgflt(id), c.d);
        // No idle hook is set here, so wgfin gets no input and the dialog is closed before the
        // next case opens one.
        wgfin();
    }
}

// The text getters count bytes: 256 at most, cut before a UTF-8 character
// that does not fit whole.
TEST_F(WidgetValues, TextGettersCutAtCharacterBoundaries)
{
    // bytes is the expected length. The euro sign takes 3 bytes, and 85 of them make 255; another
    // would end at 258. One "x" and 127 two-byte characters also make 255, and the next would end
    // at 257. The last text fits whole: 6 bytes and one character of 2.
    struct Case {
        std::string text;
        std::size_t bytes;
    } cases[] = {
        {std::string(300, 'a'), 256},
        {[] { std::string s; for (int i = 0; i < 100; ++i) s += "\xE2\x82\xAC"; return s; }(), 255},
        {"x" + [] { std::string s; for (int i = 0; i < 150; ++i) s += "\xC3\xA4"; return s; }(), 255},
        {"short \xC3\xA4", 8},
    };
    // Needed for the cut to have multi-byte characters to respect; in the Latin-1 coding each byte
    // would be a character of its own.
    swgopt("UTF8", "CODI");
    for (const Case &c : cases) {
        const int m = wgini("VERT");
        const int id = wgtxt(m, c.text.c_str());
        const int file = wgfil(m, "File", c.text.c_str(), "*");
        char buf[300];
        // With the buffer full of Z, a terminator put too far along would make strlen count the
        // filler and fail the comparison.
        std::memset(buf, 'Z', sizeof buf);
        gwgtxt(id, buf);
        EXPECT_EQ(std::strlen(buf), c.bytes);
        EXPECT_EQ(std::string(buf), c.text.substr(0, c.bytes));
        std::memset(buf, 'Z', sizeof buf);
        gwgfil(file, buf);
        EXPECT_EQ(std::strlen(buf), c.bytes);
        wgfin();
    }
}

// Wrong ids and kinds, values out of range and calls outside a dialog show
// their box and change nothing.
TEST_F(WidgetValues, BadInputShowsItsBoxAndWritesNothing)
{
    // Without any earlier wgini the getter has nothing to read. The setter two lines below fails
    // for a different reason: it needs an open dialog, not just an earlier one, so the two
    // messages differ.
    gwgbut(1);
    EXPECT_EQ(last_box(), "gwgbut: >>>> No call to wgini before!");
    swgtxt(1, "x");
    EXPECT_EQ(last_box(), "swgtxt: >>>> No call between wgini and wgfin!");
    const int m = wgini("VERT");
    const int label = wglab(m, "label");
    const int text = wgtxt(m, "1");
    const int scale = wgscl(m, "", 0, 10, 4, 1);
    const int list = wglis(m, "a|b", 1);
    const int pbar = wgpbar(m, 0, 100, 1);
    // Marker values. Calls in the table below get these variables as output arguments and must
    // leave them alone, which is checked after the loop.
    int w = -7, h = -7;
    char buf[257] = "kept";
    // Each entry makes one bad call and names its box. Where the function returns a value, the
    // lambda also checks the error value: -1 for most getters, but 0 for gwgint, whose result may
    // be any integer.
    struct Case {
        std::function<void()> call;
        const char *box;
    } cases[] = {
        {[&] { gwgsiz(m, &w, &h); }, "gwgsiz: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgbut(label), -1); }, "gwgbut: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwglis(99), -1); }, "gwglis: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgbox(text), -1); }, "gwgbox: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgscl(INT_MIN), -1.0); }, "gwgscl: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgint(label), 0); }, "gwgint: >>>> Not allowed ID!"},
        {[&] { gwgtxt(scale, buf); }, "gwgtxt: >>>> Not allowed ID!"},
        {[&] { gwgfil(text, buf); }, "gwgfil: >>>> Not allowed ID!"},
        {[&] { EXPECT_EQ(gwgxid(0), -1); }, "gwgxid: >>>> Not allowed widget ID!"},
        {[&] { EXPECT_EQ(gwgatt(text, "COLO"), -1); }, "gwgatt: >>>> Not allowed parameter COLO!"},
        {[&] { swgflt(text, 1.5, -3); }, "swgflt: >>>> Bad number of digits!"},
        {[&] { swgscl(scale, 10.5); }, "swgscl: >>>> Value is out of range!"},
        {[&] { swgval(pbar, 101); }, "swgval: >>>> Value is out of range!"},
        {[&] { swglis(list, 3); }, "swglis: >>>> Not allowed value!"},
        {[&] { swgbgd(text, 1.1, 0, 0); }, "swgbgd: >>>> Not allowed parameter!"},
        {[&] { swgtxt(scale, "x"); }, "swgtxt: >>>> Not allowed ID!"},
        {[&] { swgfoc(label); }, "swgfoc: >>>> Not allowed ID!"},
        {[&] { swgatt(text, "ACTI", "COLO"); }, "swgatt: >>>> Not allowed parameter COLO!"},
        {[&] { swgatt(text, "HALF", "STAT"); }, "swgatt: >>>> Not allowed parameter HALF!"},
    };
    for (const Case &c : cases) {
        // Emptying the log first means that a call which shows no box compares as an empty string
        // and not as the box of the previous case.
        ti::clear_boxes();
        c.call();
        EXPECT_EQ(last_box(), c.box);
    }
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    EXPECT_STREQ(buf, "kept");
    // From here on the widgets must still have the values they were created with, although the
    // table tried to set 10.5 on a scale ending at 10 and element 3 of a list of two.
    EXPECT_EQ(gwgint(text), 1);
    EXPECT_NEAR(gwgscl(scale), 4.0, 1e-6);
    EXPECT_EQ(gwglis(list), 1);
    // The component 1.1 is above the limit of 1, so the whole colour was refused and the field has
    // no colour of its own.
    EXPECT_EQ(view_of(text).colour_flags, 0);
    // A text that fails the field's mask leaves the field as it was.
    swgopt("INTE", "VERI");
    // The mask is taken from the option in force when the field is made, so swgopt has to come
    // first; the field text above stays unmasked.
    const int masked = wgtxt(m, "5");
    swgtxt(masked, "five");
    EXPECT_EQ(last_box(), "swgtxt: >>>> String does not match verify mask!");
    EXPECT_EQ(view_of(masked).text, "5");
    wgfin();
}

// A setter has to update two places: the toolkit's control, seen through view_of, and the value
// that the getters return. Most blocks check both, since either could be right while the other is
// stale.
TEST_F(WidgetValues, SettersChangeControlAndEntry)
{
    const int m = wgini("VERT");
    const int text = wgtxt(m, "");
    const int check = wgbut(m, "Check", 0);
    const int list = wglis(m, "a|b|c", 2);
    const int drop = wgdlis(m, "x|y", 1);
    const int box = wgbox(m, "r1|r2|r3", 1);
    const int scale = wgscl(m, "Scale", 0, 10, 4, 2);
    // Minimum, maximum and value are all 3, so mapping a value to a thumb position has a range of
    // zero to cope with.
    const int flat = wgscl(m, "", 3, 3, 3, 1);
    const int file = wgfil(m, "Open", "", "*");
    const int stext = wgstxt(m, 3, 3);
    const int pbar = wgpbar(m, 0, 100, 1);
    const int label = wglab(m, "old");

    swgint(text, -42);
    EXPECT_EQ(view_of(text).text, "-42");
    EXPECT_EQ(gwgint(text), -42);
    // ndig is the number of decimals: 2.5 with 2 gives "2.50". With -1 the number is written
    // without a decimal point, and with -2 with just the digits it needs, as 0.125 shows.
    struct Flt {
        double x;
        int ndig;
        const char *shown;
    } flts[] = {{2.5, 2, "2.50"}, {2500.0, -1, "2500"}, {0.125, -2, "0.125"}};
    for (const Flt &f : flts) {
        swgflt(text, f.x, f.ndig);
        EXPECT_EQ(view_of(text).text, f.shown);
    }
    swgtxt(text, "2.5d3");
    EXPECT_DOUBLE_EQ(gwgflt(text), 2500.0);

    swgbut(check, 1);
    EXPECT_EQ(view_of(check).value, 1);
    EXPECT_EQ(gwgbut(check), 1);
    swgatt(check, "INAC", "STAT");
    swgbut(check, 0);  // inactive: unchanged
    EXPECT_EQ(gwgbut(check), 1);
    // STAT reads back as a number, and 1 stands for the INAC set above.
    EXPECT_EQ(gwgatt(check, "STAT"), 1);

    // 0 is a permitted value that selects nothing. Elements count from 1 for the caller and from 0
    // in the control, so no selection is -1 there and element 2 of the drop list is 1.
    swglis(list, 0);
    EXPECT_EQ(gwglis(list), 0);
    EXPECT_EQ(view_of(list).selection, -1);
    swglis(drop, 2);
    EXPECT_EQ(view_of(drop).selection, 1);
    swgatt(list, "p|q", "LIST");
    EXPECT_EQ(view_of(list).items, (std::vector<std::string>{"p", "q"}));

    // Selecting the third button must release the first, which was on at creation; box + 2 is the
    // third button's id.
    swgbox(box, 3);
    EXPECT_EQ(gwgbox(box), 3);
    EXPECT_EQ(view_of(box).value, 0);
    EXPECT_EQ(view_of(box + 2).value, 1);

    // A horizontal scale: the thumb at the end of its range for the
    // maximum; min = max keeps it at the start.
    int32_t lo = 0, top = 0;
    // The thumb's end position depends on the layout, so it is asked for instead of assumed. For
    // this scale from 0 to 10, the value 10 belongs at top and 2.5 at a quarter of it.
    vx_tkh_range(vx_tkh_find(scale), &lo, &top);
    swgscl(scale, 10.0);
    EXPECT_EQ(view_of(scale).value, top);
    // The value label is a separate widget with the id just after the scale's. It shows two
    // decimals because the scale was created with 2.
    EXPECT_EQ(view_of(scale + 1).text, "10.00");
    swgscl(scale, 2.5);
    EXPECT_EQ(view_of(scale).value, top / 4);
    EXPECT_NEAR(gwgscl(scale), 2.5, 1e-6);
    swgscl(flat, 3.0);
    EXPECT_EQ(view_of(flat).value, 0);
    EXPECT_NEAR(gwgscl(flat), 3.0, 1e-6);

    swgfil(file, "/data/x.dat");
    EXPECT_EQ(view_of(file).text, "/data/x.dat");
    char buf[257];
    gwgfil(file, buf);
    EXPECT_STREQ(buf, "/data/x.dat");

    // A scrolled text of 3 lines keeps the last 3 of 5 and selects the last.
    for (const char *line : {"l1", "l2", "l3", "l4", "l5"}) swgtxt(stext, line);
    EXPECT_EQ(view_of(stext).text, "l3\nl4\nl5");
    EXPECT_EQ(view_of(stext).selection, 2);
    // RESE empties the scrolled text. The line added afterwards must stand alone, with none of the
    // earlier lines coming back.
    swgatt(stext, "RESE", "WGST");
    EXPECT_EQ(view_of(stext).text, "");
    swgtxt(stext, "new");
    EXPECT_EQ(view_of(stext).text, "new");

    swgtxt(label, "new label");
    EXPECT_EQ(view_of(label).text, "new label");

    // A progress bar repaints only for a new value.
    VxWidget *bar = vx_tkh_find(pbar);
    // Taking the picture away makes a repaint visible: if one is found later, it was painted after
    // this call. The bar was created at 0, so setting 0.0 must not paint, while 40.0 must.
    vx_tk()->set_picture(bar, nullptr, 0, 0);
    std::vector<uint8_t> px;
    int32_t pw = 0, ph = 0;
    swgval(pbar, 0.0);
    EXPECT_FALSE(vx_tkh_picture(bar, &px, &pw, &ph));
    swgval(pbar, 40.0);
    EXPECT_TRUE(vx_tkh_picture(bar, &px, &pw, &ph));

    swgbgd(text, 1.0, 0.5, 0.0);
    swgfgd(text, 0.0, 0.0, 1.0);
    const VxWidgetView tv = view_of(text);
    // Background and text colour each set a flag of their own, and 3 means both are set.
    EXPECT_EQ(tv.colour_flags, 3);
    // Red is in the lowest byte. 1.0 becomes FF, 0.5 becomes 127.5 and is rounded to 80
    // hexadecimal, and 0.0 becomes 00, which reads 0x0080FF. The pure blue of the next check is
    // therefore 0xFF0000.
    EXPECT_EQ(tv.background, 0x0080FF);
    EXPECT_EQ(tv.text_colour, 0xFF0000);

    swgfoc(file);
    EXPECT_TRUE(view_of(file).focused);
    // The entry's index is stored, which counts from 0, so it is one less than the id.
    EXPECT_EQ(context()->widget_focus, file - 1);
    wgfin();
}

// MENU, MINI and MAXI add and remove the buttons of a main widget's frame;
// other widgets have no frame. ICON gives every dialog window the icon of a
// file, and a file that is no icon takes it away again.
TEST_F(WidgetValues, FrameButtonsAndDialogIcon)
{
    const int m = wgini("VERT");
    const int text = wgtxt(m, "x");
    // Ids start at 1 and the window array at 0.
    VxWidget *dialog = context()->widget_windows[m - 1];
    EXPECT_EQ(vx_tkh_frame_buttons(dialog), VX_FRAME_MENU | VX_FRAME_MINIMIZE | VX_FRAME_MAXIMIZE);
    // The steps build on each other: buttons is the whole state after the step, not the change.
    // The step on the text field and the one with HALF must leave the state of the step before.
    // Values and options are accepted in lower case too.
    struct Step {
        int id;
        const char *value, *option;
        int32_t buttons;  // of the dialog afterwards
    } steps[] = {
        {m, "OFF", "MAXI", VX_FRAME_MENU | VX_FRAME_MINIMIZE},
        {m, "off", "mini", VX_FRAME_MENU},
        {m, "OFF", "MENU", 0},
        {m, "ON", "MAXI", VX_FRAME_MAXIMIZE},
        {text, "ON", "MENU", VX_FRAME_MAXIMIZE},
        {m, "ON", "MENU", VX_FRAME_MENU | VX_FRAME_MAXIMIZE},
        {m, "HALF", "MINI", VX_FRAME_MENU | VX_FRAME_MAXIMIZE},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.option) + " " + s.value);
        ti::clear_boxes();
        swgatt(s.id, s.value, s.option);
        EXPECT_EQ(vx_tkh_frame_buttons(dialog), s.buttons);
        // Only the unknown value HALF shows a box. Using MENU on a widget that has no frame is
        // ignored without one.
        EXPECT_EQ(last_box(), std::strcmp(s.value, "HALF") == 0 ? "swgatt: >>>> Not allowed parameter HALF!" : "");
    }

    const std::string dir = make_temp_dir();
    const std::string ico = dir + "/a.ico";
    // Needs ImageMagick's convert on the path; the test stops here if the icon cannot be made, as
    // the checks below depend on it.
    ASSERT_EQ(std::system(("convert -size 16x12 xc:red " + ico).c_str()), 0);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    // The text field is no main widget, so the file must not be taken as an icon even though it is
    // valid.
    swgatt(text, ico.c_str(), "ICON");
    EXPECT_FALSE(vx_tkh_dialog_icon(&rgba, &w, &h));
    swgatt(m, ico.c_str(), "ICON");
    ASSERT_TRUE(vx_tkh_dialog_icon(&rgba, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    // The first pixel in RGBA order: opaque red, the colour the file was filled with.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The folder exists but the file does not. The icon set above has to go, and not stay in
    // place.
    swgatt(m, (dir + "/none.ico").c_str(), "ICON");
    EXPECT_FALSE(vx_tkh_dialog_icon(&rgba, &w, &h));
    // The file is removed first because rmdir works only on an empty folder.
    std::remove(ico.c_str());
    ::rmdir(dir.c_str());
    wgfin();
}

// STAT on a scale greys its title, bar and value label together; a value
// label kept empty by NOVA stays empty.
TEST_F(WidgetValues, StatusOfCompositeWidgets)
{
    const int m = wgini("VERT");
    const int scale = wgscl(m, "Title", 0, 1, 0.5, 1);
    // Applies to scales created from here on, so the first scale keeps its value label and only
    // the second has an empty one.
    swgopt("NOVA", "SLID");
    const int quiet = wgscl(m, "Quiet", 0, 1, 0.5, 1);
    const int ltext = wgltxt(m, "Name", "x", 50);
    const int box = wgbox(m, "a|b", 1);
    swgatt(scale, "INAC", "STAT");
    // A scale with a title takes three consecutive ids: title, bar and value label. The caller
    // knows only the middle one, and its status has to reach the neighbours.
    for (int id : {scale - 1, scale, scale + 1}) EXPECT_FALSE(view_of(id).enabled) << id;
    swgatt(scale, "ACTI", "STAT");
    for (int id : {scale - 1, scale, scale + 1}) EXPECT_TRUE(view_of(id).enabled) << id;
    swgatt(quiet, "INAC", "STAT");
    swgatt(quiet, "ACTI", "STAT");
    // Both re-enabling and setting a value could write the number into the label, so both are done
    // before the label is checked.
    swgscl(quiet, 1.0);
    EXPECT_EQ(view_of(quiet + 1).text, "");
    swgatt(ltext, "INVI", "STAT");
    EXPECT_FALSE(view_of(ltext).visible);
    EXPECT_FALSE(view_of(ltext - 1).visible);
    swgatt(box, "INAC", "STAT");
    EXPECT_FALSE(view_of(box).enabled);
    EXPECT_FALSE(view_of(box + 1).enabled);
    // The status was set through the box's id, yet a single button of the box reports it as well.
    EXPECT_EQ(gwgatt(box + 1, "STAT"), 1);
    wgfin();
}

// swgbut on a push button presses it from the loop, once, after it has
// returned.
TEST_F(WidgetValues, PushButtonPressedFromTheLoop)
{
    // The log is global and may still hold entries from another test.
    g_calls.clear();
    const int m = wgini("VERT");
    const int push = wgpbut(m, "Push");
    const int other = wgpbut(m, "Other");
    swgcbk(push, note_call);
    // Starts at a value that the check for 0 rejects, so the test also fails if the step does not
    // run.
    std::size_t calls_at_return = 99;
    Steps steps;
    steps.list = {
        [&] {
            // The size is taken directly after swgbut returns. A callback run from inside swgbut
            // would already have added its entry and made it 1.
            swgbut(push, 1);
            calls_at_return = g_calls.size();
        },
        [&] { sendok(); },
    };
    EXPECT_EQ(gwgbut(push), 0);
    {
        const Driven driven(steps);
        wgfin();
    }
    EXPECT_EQ(calls_at_return, 0u);
    // sendok is a step of its own and runs only when the queue is empty again, so the posted press
    // has been handled by then. One entry shows that the callback ran once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cb " + std::to_string(push)}));
    EXPECT_EQ(gwgbut(push), 1);
    EXPECT_EQ(gwgbut(other), 0);
}

// sendok outside a dialog and sendmb without a screen wait change nothing.
TEST_F(WidgetValues, SendersWithNothingToEnd)
{
    // Called with no dialog ever opened; both must return without effect.
    sendok();
    sendmb();
    const int m = wgini("VERT");
    const int text = wgtxt(m, "a");
    wgfin();
    // The dialog is over, so this must not save again or leave a mark that would end a later
    // dialog. The text and the close flag are checked for that below.
    sendok();
    char buf[257];
    gwgtxt(text, buf);
    EXPECT_STREQ(buf, "a");
    EXPECT_EQ(context()->widget_exit_on_close, 1);
    EXPECT_TRUE(last_box().empty()) << last_box();
}

// ---- Ready-made dialogs ----------------------------------------------------------

TEST_F(WidgetValues, MessageBoxesAndQuestions)
{
    // Before swgtit a box has no title, and standard error gets its text
    // alone.
    testing::internal::CaptureStderr();
    // The bar separates lines, so the box and standard error get three lines.
    msgbox("one|two|three");
    dwgbut("Go on?", 1);
    swgtit("Asking");
    dwgmsg("hello");
    // Once a title is set it precedes the text with a colon, as in the last line; the texts before
    // it have no prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "one\ntwo\nthree\nGo on?\nAsking: hello\n");
    ASSERT_EQ(ti::boxes().size(), 3u);
    EXPECT_EQ(ti::boxes()[0].text, "one\ntwo\nthree");
    EXPECT_EQ(ti::boxes()[0].caption, "");
    EXPECT_EQ(last_box(), "Asking: hello");
    // def is the default button, 1 for yes and 0 for no. The last two cases script the answer
    // opposite to the default, so a result that merely repeated the default would fail.
    struct Case {
        int def;
        int32_t answer;  // 0: none scripted, the default button
        int result;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {0, VX_ANSWER_YES, 1}, {1, VX_ANSWER_NO, 0}};
    for (const Case &c : cases) {
        if (c.answer != 0) ti::answer(c.answer);
        EXPECT_EQ(dwgbut("Go on?", c.def), c.result) << c.def << " " << c.answer;
    }
    EXPECT_EQ(ti::boxes().back().buttons, VX_BOX_YES_NO);
    // A missing text is an error, told apart from the answers 0 and 1 by -1.
    EXPECT_EQ(dwgbut(nullptr, 1), -1);
}

// A box costs nothing once answered: a process that shows long boxes for
// ever keeps only the newest few, each cut (never inside a character),
// while standard error still gets every text whole.
TEST_F(WidgetValues, AnsweredBoxesLeaveABoundedLogBehind)
{
    // Each text is its number followed by this filler, so the beginning, which survives the cut,
    // identifies the box.
    const std::string filler(20000, 'x');
    const int shown = 150;
    testing::internal::CaptureStderr();
    for (int i = 0; i < shown; ++i) dwgmsg((std::to_string(i) + filler).c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(said.size(), shown * filler.size());
    const std::vector<VxBoxRecord> boxes = ti::boxes();
    ASSERT_EQ(boxes.size(), kVxBoxesKept);
    std::size_t held = 0;
    for (const VxBoxRecord &b : boxes) held += b.text.size() + b.caption.size();
    EXPECT_LE(held, kVxBoxesKept * kVxBoxTextKept);
    // The oldest record kept must be number shown - kVxBoxesKept. The "x" after the number makes
    // the match exact: a search for "14" alone would also accept 140. rfind from position 0 tests
    // for a prefix.
    EXPECT_EQ(boxes.front().text.rfind(std::to_string(shown - static_cast<int>(kVxBoxesKept)) + "x", 0), 0u);
    EXPECT_EQ(boxes.back().text.rfind(std::to_string(shown - 1) + "x", 0), 0u);

    // Latin-1 e acute is two bytes in UTF-8: after one letter, the cut at
    // an even byte falls inside one and goes back before it.
    ti::clear_boxes();
    // The letters take two bytes each once converted, so the text is 6001 bytes long in the log's
    // coding.
    dwgmsg(("a" + std::string(3000, '\xE9')).c_str());
    std::string kept = "a";
    // The "a" uses one byte, and as many whole pairs follow as fit in the rest. With a limit of
    // 10, for example, that is 4 pairs and 9 bytes in all.
    for (std::size_t i = 0; i < (kVxBoxTextKept - 1) / 2; ++i) kept += "\xC3\xA9";
    ASSERT_EQ(ti::boxes().size(), 1u);
    EXPECT_EQ(ti::boxes()[0].text, kept);
}

// Runs the dialog once for each way to leave it. OK and Return give the typed text; Cancel and
// Escape, from the field or from a button, give the initial text and set dwgerr to 1.
TEST_F(WidgetValues, TextDialog)
{
    // The buttons follow the field's id: OK is field + 1 and Cancel is field + 2. In the case
    // "nothing" the dialog ends without a choice, which keeps the initial text but does not count
    // as cancelled.
    struct Case {
        const char *name;
        std::function<void(int field)> act;  // field: the text field's id
        const char *result;
        int cancelled;
    } cases[] = {
        {"ok", [](int f) { ti::type(f, "typed"); ti::click(f + 1); }, "typed", 0},
        {"return", [](int f) { ti::type(f, "entered"); ti::key(f, VX_KEY_RETURN); }, "entered", 0},
        {"cancel", [](int f) { ti::type(f, "lost"); ti::click(f + 2); }, "default", 1},
        {"escape", [](int f) { ti::type(f, "lost"); ti::key(f, VX_KEY_ESCAPE); }, "default", 1},
        {"escape on OK", [](int f) { ti::type(f, "lost"); ti::key(f + 1, VX_KEY_ESCAPE); }, "default", 1},
        {"nothing", [](int) {}, "default", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        steps.list = {[&] {
            // The field is the first of the three entries of the dialog.
            const int field = context()->widget_count - 2;
            const VxWidgetView v = view_of(field);
            EXPECT_EQ(v.type, VxWidgetType::TextField);
            EXPECT_EQ(v.text, "default");
            c.act(field);
        }};
        // Declared outside the block so that the result outlives the driven part. The string
        // belongs to the caller, who releases it with free.
        char *text;
        {
            const Driven driven(steps);
            text = dwgtxt("Line one|Line two", "default");
        }
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.result);
        std::free(text);
        EXPECT_EQ(dwgerr(), c.cancelled);
        // The flag of the next dialog's close box is as it was.
        EXPECT_EQ(context()->widget_exit_on_close, 1);
        // The dialog has removed its three entries again, so the next round finds its field by the
        // same calculation.
        EXPECT_EQ(context()->widget_count, 0);
    }
}

// Checks the height of the list, its starting selection and the result. Cancelling returns the
// starting selection.
TEST_F(WidgetValues, ListDialog)
{
    // sel is the requested start; outside 1 to items it shows a box and counts as 1. shown_lines
    // is the list's height in rows: the 20 elements get 12 rows and the 3 elements get 4. For {3,
    // 9, 4, 0, 1, true} the start 9 is refused, the list opens on element 1, and cancelling
    // returns 1.
    struct Case {
        int items, sel;
        int shown_lines;
        int choose;  // 0: cancel
        int result;
        bool range_box;
    } cases[] = {
        {20, 3, 12, 7, 7, false}, {3, 2, 4, 0, 2, false}, {3, 0, 4, 3, 3, true}, {3, 9, 4, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items * 100 + c.sel);
        ti::clear_boxes();
        std::string list = "i1";
        for (int k = 2; k <= c.items; ++k) list += "|i" + std::to_string(k);
        Steps steps;
        VxWidgetView shown{};
        steps.list = {[&] {
            // The dialog has three entries, the list, OK and Cancel, so the list is two below the
            // last.
            const int lid = context()->widget_count - 2;
            // Copied while the dialog is up, because its controls are gone once dwglis has
            // returned.
            shown = view_of(lid);
            if (c.choose > 0) {
                ti::select(lid, c.choose);
                ti::click(lid + 1);
            } else {
                ti::click(lid + 2);
            }
        }};
        int result;
        {
            const Driven driven(steps);
            result = dwglis("Choose", list.c_str(), c.sel);
        }
        EXPECT_EQ(result, c.result);
        // A row is one character high, 16 pixels on the headless toolkit.
        EXPECT_EQ(shown.height, c.shown_lines * 16);
        EXPECT_EQ(shown.selection, (c.sel >= 1 && c.sel <= c.items ? c.sel : 1) - 1);
        EXPECT_EQ(dwgerr(), c.choose > 0 ? 0 : 1);
        bool box = false;
        for (const VxBoxRecord &b : ti::boxes()) box = box || b.text == ">>>> Selected list element out of range!";
        EXPECT_EQ(box, c.range_box);
    }
}

TEST_F(WidgetValues, FileDialog)
{
    // Cancelled: the initial name, and dwgerr 1.
    char *name = dwgfil("Pick", "/tmp/start.dat", "*.dat");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "/tmp/start.dat");
    std::free(name);
    EXPECT_EQ(dwgerr(), 1);
    std::vector<VxFileRequestRecord> r = vx_tkh_file_requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "/tmp/start.dat");
    // The label is the title, converted from the string coding.
    EXPECT_EQ(vx_tkh_file_title(), "Pick");
    // The byte E4 is a Latin-1 letter that becomes the two bytes C3 A4 in UTF-8, the coding the
    // toolkit receives.
    std::free(dwgfil("Datei w\xe4hlen", "", "*.dat"));
    EXPECT_EQ(vx_tkh_file_title(), "Datei w\xc3\xa4hlen");
    // r is a copy taken before the second dialog, so these are still the filters of the first
    // request.
    ASSERT_EQ(r[0].filters.size(), 2u);
    EXPECT_EQ(r[0].filters[0], (std::pair<std::string, std::string>{"Mask (*.dat)", "*.dat"}));
    // A folder, and a single filter of the user's own.
    struct Case {
        const char *file;
        const char *folder;
    } cases[] = {{"/tmp/", "/tmp/"}, {"c:\\data\\", "c:\\data\\"}};
    // With this option the mask argument carries its own description: what stands before the plus
    // sign is the filter's name, the rest its patterns. It then is the only filter.
    swgopt("USER", "MASK");
    for (const Case &c : cases) {
        // Each round looks at one request, so those of the round before have to go first.
        vx_tkh_clear_file_requests();
        vx_tkh_file_answer("/tmp/chosen.gif");
        name = dwgfil("Pick", c.file, "Images+*.bmp;*.gif");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "/tmp/chosen.gif");
        std::free(name);
        EXPECT_EQ(dwgerr(), 0);
        r = vx_tkh_file_requests();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].folder, c.folder);
        EXPECT_EQ(r[0].name, "");
        EXPECT_EQ(r[0].filters, (std::vector<std::pair<std::string, std::string>>{{"Images", "*.bmp;*.gif"}}));
    }
}

// A ready-made dialog from a callback of a running dialog returns normally
// and leaves the dialog's widgets and its close box as they were.
TEST_F(WidgetValues, ReadyMadeDialogFromACallback)
{
    const int m = wgini("VERT");
    const int text = wgtxt(m, "outer");
    const int push = wgpbut(m, "Ask");
    // The callback is a plain function pointer, and a lambda can become one only without captures;
    // its results therefore go through static variables.
    static char *answer = nullptr;
    static int list_answer = 0;
    swgcbk(push, [](int) {
        answer = dwgtxt("Name?", "inner");
        list_answer = dwglis("Pick", "a|b", 2);
    });
    // Entries of the outer dialog. The inner ones are numbered on from here, and the count must be
    // back to this afterwards.
    const int count = context()->widget_count;
    Steps steps;
    // This and count_after start at values the final checks reject, so they also fail if the last
    // step is not reached.
    uint8_t exit_flag = 0;
    int count_after = 0;
    // The steps of the inner dialogs come first: each runs its own loop.
    steps.list = {
        [&] { ti::click(push); },
        [&] {
            // The text dialog has added its field and two buttons, so count + 1 is the field and
            // count + 2 is OK. The list dialog in the next step has the same layout and reuses
            // these ids, since the first dialog has removed its entries by then.
            EXPECT_EQ(context()->widget_count, count + 3);
            ti::click(count + 2);
        },
        [&] { ti::click(count + 2); },
        [&] {
            exit_flag = context()->widget_exit_on_close;
            count_after = context()->widget_count;
            EXPECT_EQ(view_of(text).text, "outer");
            sendok();
        },
    };
    {
        const Driven driven(steps);
        wgfin();
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "inner");
    std::free(answer);
    answer = nullptr;
    EXPECT_EQ(list_answer, 2);
    EXPECT_EQ(exit_flag, 1);
    EXPECT_EQ(count_after, count);
    char buf[257];
    gwgtxt(text, buf);
    EXPECT_STREQ(buf, "outer");
}

// ---- Draw widgets ------------------------------------------------------------------

namespace {

// Draws a complete small plot into whichever window setxid has chosen. With winmod NONE the
// closing vxlfin does not wait for the user, so no steps are needed.
void plot_curve()
{
    metafl("XWIN");
    winmod("NONE");
    vxlini();
    errmod("PROT", "OFF");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0.3};
    curve(x, y, 3);
    vxlfin();
}

// Slots of the table can be empty, so only those that hold a picture count. Without a window
// record there are none.
int kept_pictures()
{
    const WindowRecord *r = qqgglb()->win_record;
    int n = 0;
    for (int i = 0; r != nullptr && i < r->widget_pixmap_count; ++i) n += r->widget_pixmaps[i] != nullptr ? 1 : 0;
    return n;
}

// The draw widget's picture equals its canvas's pixels (alpha aside).
void expect_shows_canvas(int id)
{
    std::vector<uint8_t> px;
    int32_t w = 0, h = 0;
    // A failed ASSERT leaves only this helper; the test that called it goes on and is marked as
    // failed.
    ASSERT_TRUE(vx_tkh_picture(vx_tkh_find(id), &px, &w, &h));
    const VxWindow *canvas = vx_widget_canvas_of(context(), id - 1);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(w, canvas->width);
    ASSERT_EQ(h, canvas->height);
    int differ = 0, coloured = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The picture's rows follow each other without gaps, while the canvas has its own row
            // length, which may be longer than width * 4.
            const uint8_t *a = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            const uint8_t *b = canvas->surface.pixels + static_cast<std::size_t>(y) * canvas->surface.bytes_per_row + x * 4;
            differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] ? 1 : 0;
            // Counts pixels that differ from the top left one. Two blank images would be equal as
            // well, so more than 100 such pixels are asked for as proof that something was drawn.
            coloured += a[0] != px[0] || a[1] != px[1] || a[2] != px[2] ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(coloured, 100);
}

} // namespace

TEST_F(WidgetValues, PlotIntoDrawWidget)
{
    const int m = wgini("VERT");
    const int draw = wgdraw(m);
    const int text = wgtxt(m, "not a draw widget");
    // Puts the widgets up without entering the dialog's loop, so the draw widget has a canvas to
    // plot into while the test keeps control.
    reawgt();
    // Ids that name no draw widget leave the outside window alone.
    for (int bad : {text, 0, 999}) {
        setxid(bad, "WIDG");
        EXPECT_EQ(qqgglb()->win_external_kind, 0) << bad;
    }
    setxid(draw, "WIDG");
    EXPECT_EQ(qqgglb()->win_external_kind, 3);
    const int handle = gwgxid(draw);
    // Neither answer qqdcxid can give, so the check also shows that it was written.
    int scrolled = -1;
    qqdcxid(qqgglb(), &handle, &scrolled);
    EXPECT_EQ(scrolled, 0);
    // A negative id names the vertical scroll bar of a draw widget, a positive one the horizontal.
    // This widget has none and reports 0.
    EXPECT_EQ(gwgscl(-draw), 0.0);
    plot_curve();
    expect_shows_canvas(draw);
    // Kept after the plot: the picture shows again when the dialog asks.
    EXPECT_EQ(kept_pictures(), 1);
    // Wipes what the widget shows. When qqwsbf then brings the plot back, it can only come from
    // the picture that was kept.
    vx_tk()->set_picture(vx_tkh_find(draw), nullptr, 0, 0);
    qqwsbf(qqgglb());
    expect_shows_canvas(draw);
    // A second plot replaces the kept picture.
    plot_curve();
    EXPECT_EQ(kept_pictures(), 1);
    // Ends the use of the widget as a plot window before wgfin destroys it.
    setxid(0, "NONE");
    wgfin();
    EXPECT_EQ(kept_pictures(), 0);
    EXPECT_EQ(vx_ws_canvas_count(), 0);
}

TEST_F(WidgetValues, ScrolledDrawWidgetShowsItsPictureAtTheOffset)
{
    // The type applies to draw widgets created afterwards, so it has to precede wgdraw.
    swgtyp("SCROLL", "DRAW");
    const int m = wgini("VERT");
    const int draw = wgdraw(m);
    reawgt();
    setxid(draw, "WIDG");
    const int handle = gwgxid(draw);
    int scrolled = -1;
    qqdcxid(qqgglb(), &handle, &scrolled);
    EXPECT_EQ(scrolled, 1);
    // Larger than the widget, so that part of the picture is hidden and there is something to
    // scroll.
    window(0, 0, 600, 500);
    plot_curve();
    const WindowRecord *r = qqgglb()->win_record;
    const WidgetPixmap *kept = nullptr;
    for (int i = 0; i < r->widget_pixmap_count; ++i)
        if (r->widget_pixmaps[i] != nullptr) kept = r->widget_pixmaps[i];
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->pixmap_bitmap, nullptr);
    const VxSurface *picture = kept->pixmap_bitmap;
    VxWindow *canvas = vx_widget_canvas_of(context(), draw - 1);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(picture->width, 600);
    EXPECT_EQ(picture->height, 500);
    EXPECT_LT(canvas->width, 600);
    struct Case {
        int h, v;
    } cases[] = {{0, 0}, {50, 0}, {0, 100}, {30, 70}};
    for (const Case &c : cases) {
        swgscl(draw, c.h);
        swgscl(-draw, c.v);
        EXPECT_EQ(gwgscl(draw), c.h);
        EXPECT_EQ(gwgscl(-draw), c.v);
        // The bars run from 0 to 100 and give the percentage of the hidden part that is skipped.
        // If the canvas were 400 wide, h = 50 would give 50 * (600 - 400) / 100 = 100 pixels. At
        // 100 the picture's far edge would meet the canvas's.
        const int dx = c.h * (600 - canvas->width) / 100, dy = c.v * (500 - canvas->height) / 100;
        // Counts rows that differ. They are compared one at a time because the picture's rows are
        // longer than the canvas's.
        int differ = 0;
        for (int y = 0; y < canvas->height; ++y)
            differ += std::memcmp(canvas->surface.pixels + static_cast<std::size_t>(y) * canvas->surface.bytes_per_row,
                                  picture->pixels + static_cast<std::size_t>(y + dy) * picture->bytes_per_row + dx * 4,
                                  static_cast<std::size_t>(canvas->width) * 4) != 0;
        EXPECT_EQ(differ, 0) << c.h << " " << c.v;
        expect_shows_canvas(draw);
    }
    swgscl(draw, 500);  // clamped to the bar's range
    EXPECT_EQ(gwgscl(draw), 100);
    setxid(0, "NONE");
    wgfin();
    EXPECT_EQ(kept_pictures(), 0);
}

// sendmb from a widget callback ends the final wait of a screen plot.
TEST_F(WidgetValues, SendmbFromACallbackEndsTheFinalWait)
{
    const screen_input::Strict strict;
    const int m = wgini("VERT");
    const int push = wgpbut(m, "Continue");
    // The button's callback runs inside the wait of vxlfin. Unlike plot_curve, this test does not
    // set winmod NONE, so there is a wait to end.
    swgcbk(push, [](int) { sendmb(); });
    reawgt();
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    Steps steps;
    steps.list = {[&] { ti::click(push); }};
    {
        const Driven driven(steps);
        vxlfin();
    }
    // The click was taken from the script, so vxlfin did run a loop and did not just return at
    // once.
    EXPECT_EQ(steps.next, 1u);
    EXPECT_EQ(screen_input::Strict::unscripted(), "");
    sendok();
    wgfin();
}

// A keystroke makes the dialog read no more of a field's text than the
// field's buffer takes (a unit is at most three bytes), however long the
// text has grown: typing costs time linear in the text. The getters read
// the text's beginning, which is what a mask checks.
TEST_F(WidgetValues, AKeystrokeReadsNoMoreOfTheTextThanTheBufferTakes)
{
    // Declared first, so that it is destroyed last and the dialog is opened and closed with the
    // same table.
    const WatchedReads reads;
    const int m = wgini("VERT");
    const int text = wgtxt(m, "");
    // The mask is in force for the one field created between the two VERI calls. EDIT likewise has
    // to be on before the table is made.
    swgopt("INTE", "VERI");
    const int masked = wgtxt(m, "");
    swgopt("NONE", "VERI");
    swgopt("ON", "EDIT");
    const int table = wgtbl(m, 1, 1);
    const std::string typed(3000, '7');
    const auto field_text = [](int id) {
        char b[257];
        gwgtxt(id, b);
        return std::string(b);
    };
    // kept is how much of the typed text the getter returns: 256 bytes for a text field and 80 for
    // a table cell.
    const struct {
        const char *name;
        VxWidget *field;
        std::function<std::string()> got;
        std::size_t kept;
    } fields[] = {
        {"text field", vx_tkh_find(text), [&] { return field_text(text); }, 256},
        {"masked text field", vx_tkh_find(masked), [&] { return field_text(masked); }, 256},
        {"table cell", vx_tkh_cell(vx_tkh_find(table), 0),
         [&] {
             char b[257];
             gwgtbs(table, 1, 1, b);
             return std::string(b);
         },
         80},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        // Forgets the reads made while the previous field was handled.
        WatchedReads::largest() = 0;
        ASSERT_TRUE(vx_tkh_type(f.field, typed.c_str()));
        // Handles the waiting events without running the dialog's loop, so the reads caused by the
        // typing have happened when the next lines look.
        doevnt();
        // Proves that the reads went through the watched entry; otherwise the upper limit would
        // hold for a largest read of 0.
        EXPECT_GT(WatchedReads::largest(), 0);
        // 256 units of at most three bytes are 768, and 4 more for the end make 772, far below the
        // 3000 bytes typed.
        EXPECT_LE(WatchedReads::largest(), 3 * 256 + 4);
        EXPECT_EQ(f.got(), std::string(f.kept, '7'));
        char shown[8];
        // get_text returns the length of the whole text, whatever the buffer takes. The field thus
        // still holds all 3000 characters, and only the reading was limited.
        EXPECT_EQ(vx_tk()->get_text(f.field, shown, sizeof shown), 3000);
    }
    wgfin();
}
