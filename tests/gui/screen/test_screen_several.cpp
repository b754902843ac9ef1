// Several screen windows on the headless screen: opening, selecting,
// closing, hiding and titling windows 1..8 with each window's own
// coordinate system; the close box; outside windows and pixmaps; window
// icons; the queries; the window and pie callbacks in both calling forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/screen/screen_windows.h"
#include "kernel/pie_callback.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/codecs/codec_test_support.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "support/screen_input.h"
#include "vexlar.h"

namespace si = screen_input;

namespace {

const VxHeadlessScreen kFramed = headless_screen(1920, 1080, 24, 4, 4, 23);

WindowSet *window_set() { return qqgglb()->win_record->win_set; }

VxWindow *slot_window(int id) { return window_set()->win_slots[id - 1].slot_hwnd; }

// The ids of the windows that are open and take output.
std::vector<int> open_ids()
{
    std::vector<int> ids;
    for (int id = 1; id <= 8; ++id)
        if (qqwsta(qqgglb(), id) == 1) ids.push_back(id);
    return ids;
}

bool listed(const VxWindow *w)
{
    for (const ListedWindow &l : listed_windows())
        if (l.window == w) return true;
    return false;
}

void open_plot(const char *device)
{
    fresh_record();
    metafl(device);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
}

void end_plot()
{
    vxlfin();
    winfin();
    fresh_record();
}

// Red pixels in row y of a window's picture.
int red_in_row(const VxWindow *w, int y)
{
    int n = 0;
    const uint8_t *row = w->surface.pixels + static_cast<size_t>(y) * w->surface.bytes_per_row;
    for (int x = 0; x < w->surface.width; ++x)
        if (row[4 * x] == 255 && row[4 * x + 1] == 0 && row[4 * x + 2] == 0) ++n;
    return n;
}

// A red line across the middle of the current window's page; the pixel row
// it lands on in that window, and its length in pixels at the window's
// resolution.
int red_line_across(int *length = nullptr)
{
    PlotState *s = qqgglb();
    color("RED");
    const int y = s->page_height / 2;
    line(0, y, s->page_width, y);
    sendbf();
    if (length != nullptr) *length = static_cast<int>(s->page_width * s->dev_resolution + 0.5) + 1;
    return static_cast<int>(y * s->dev_resolution + 0.5);
}

} // namespace

// One table of steps on device XWI1 with the slot states after each: the
// current id, the windows open, and what the step printed.
TEST(SeveralWindows, StepsAndTheirSlotStates)
{
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWI1");
    struct Step {
        const char *name;
        std::function<void()> run;
        int current;
        std::vector<int> open;
        const char *printed;
    };
    const Step steps[] = {
        {"opnwin(2)", [] { opnwin(2); }, 2, {1, 2}, ""},
        {"opnwin(2) again", [] { opnwin(2); }, 2, {1, 2},
         " <<<< Warning 133: Window 2 is already open in opnwin!\n"},
        {"clswin(1) on XWI1", [] { clswin(1); }, 2, {1, 2},
         " <<<< Warning 134: The Main Window 1 cannot be closed in clswin!\n"},
        {"selwin(3)", [] { selwin(3); }, 2, {1, 2}, " <<<< Warning 135: Window 3 is not open in selwin!\n"},
        {"hidwin(3)", [] { hidwin(3, "YES"); }, 2, {1, 2}, " <<<< Warning 135: Window 3 is not open in hidwin!\n"},
        {"opnwin(9)", [] { opnwin(9); }, 2, {1, 2}, " <<<< Warning 2: Incorrect parameter in opnwin!   ( 9)\n"},
        {"selwin(0)", [] { selwin(0); }, 2, {1, 2}, " <<<< Warning 2: Incorrect parameter in selwin!   ( 0)\n"},
        {"clswin(-1)", [] { clswin(-1); }, 2, {1, 2}, " <<<< Warning 2: Incorrect parameter in clswin!   ( -1)\n"},
        {"opnwin(3)", [] { opnwin(3); }, 3, {1, 2, 3}, ""},
        {"selwin(1)", [] { selwin(1); }, 1, {1, 2, 3}, ""},
        {"hidwin(3, YES) twice", [] { hidwin(3, "YES"); hidwin(3, "YES"); }, 1, {1, 2, 3}, ""},
        {"hidwin(3, MAYBE)", [] { hidwin(3, "MAYBE"); }, 1, {1, 2, 3},
         " <<<< Warning 2: Incorrect parameter in hidwin!   (MAYBE)\n"},
        {"clswin(3)", [] { clswin(3); }, 1, {1, 2}, ""},
        {"selwin(2)", [] { selwin(2); }, 2, {1, 2}, ""},
        {"clswin(2)", [] { clswin(2); }, 1, {1}, ""},
        {"clswin(2) again", [] { clswin(2); }, 1, {1}, " <<<< Warning 135: Window 2 is not open in clswin!\n"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const std::string out = capture_stdout(step.run);
        EXPECT_EQ(out, step.printed);
        EXPECT_EQ(winid(), step.current);
        EXPECT_EQ(open_ids(), step.open);
        if (std::string(step.name) == "opnwin(2)") {
            // At the place of device XWI2: the top right corner.
            const VxWindow *w = slot_window(2);
            EXPECT_EQ(w->x, 1920 - w->width - 8);
            EXPECT_EQ(w->y, 0);
            EXPECT_STREQ(w->title, "VEXLAR 2 / Working");
            EXPECT_STREQ(slot_window(1)->title, "VEXLAR 1");
        }
        if (std::string(step.name) == "hidwin(3, YES) twice") {
            EXPECT_EQ(slot_window(3)->shown, 0);
            hidwin(3, "NO");
            EXPECT_EQ(slot_window(3)->shown, 1);
            hidwin(3, "YES");
        }
    }
    end_plot();
}

// The main window of XWND and GL is window 1.
TEST(SeveralWindows, MainWindowOfXwndIsOne)
{
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWND");
    EXPECT_EQ(capture_stdout([] { clswin(1); }),
              " <<<< Warning 134: The Main Window 1 cannot be closed in clswin!\n");
    opnwin(4);
    EXPECT_EQ(capture_stdout([] { clswin(4); }), "");
    EXPECT_EQ(winid(), 1);
    end_plot();
}

// After selwin one drawing lands in each window at that window's own
// resolution; pagwin gives the next window its page's aspect ratio.
TEST(SeveralWindows, EachWindowKeepsItsOwnScaling)
{
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWIN");
    PlotState *s = qqgglb();
    const double main_resolution = s->dev_resolution;
    const int main_page = s->page_width;
    pagwin(1000, 500);
    opnwin(2);
    const VxWindow *w2 = slot_window(2);
    EXPECT_NEAR(static_cast<double>(w2->width) / w2->height, 2.0, 0.01);
    EXPECT_EQ(s->page_width, 999);
    const double resolution2 = s->dev_resolution;
    EXPECT_NE(resolution2, main_resolution);
    EXPECT_EQ(s->clip_window[2], 999);
    int length2 = 0, length1 = 0;
    const int row2 = red_line_across(&length2);
    selwin(1);
    EXPECT_EQ(s->dev_resolution, main_resolution);
    EXPECT_EQ(s->page_width, main_page);
    EXPECT_EQ(s->clip_window[2], main_page);
    const int row1 = red_line_across(&length1);
    const VxWindow *w1 = slot_window(1);
    // The line spans each window's page at its own scale.
    EXPECT_NE(length1, length2);
    EXPECT_NEAR(red_in_row(w1, row1), length1, 2);
    EXPECT_NEAR(red_in_row(w2, row2), length2, 2);
    EXPECT_EQ(red_in_row(w1, row2), row1 == row2 ? red_in_row(w1, row1) : 0);
    selwin(2);
    EXPECT_EQ(s->dev_resolution, resolution2);
    EXPECT_EQ(winid(), 2);
    end_plot();
}

// A window with a title of its own keeps it: no " / Working" and no hints.
TEST(SeveralWindows, WintitStopsTheHints)
{
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWIN");
    opnwin(2);
    wintit("Histogram");
    selwin(1);
    selwin(2);
    EXPECT_STREQ(slot_window(2)->title, "Histogram");
    EXPECT_STREQ(slot_window(1)->title, "VEXLAR 1");
    winmod("NOER");
    selwin(1);
    wintit("Curve");
    vxlfin();
    EXPECT_STREQ(slot_window(1)->title, "Curve");
    EXPECT_STREQ(slot_window(2)->title, "Histogram");
    winfin();
    fresh_record();
}

// Titles are kept as whole characters: valid UTF-8 as it is, any other
// text read as Latin-1, cut to what a window keeps.
TEST(SeveralWindows, TitlesAreCutAfterWholeCharacters)
{
    struct Case {
        const char *name;
        std::string in, out;
    };
    const std::string e_acute = "\xC3\xA9";
    std::string many;
    for (int i = 0; i < 40; ++i) many += e_acute;
    const Case cases[] = {
        {"plain", "Plot", "Plot"},
        {"UTF-8", "Caf" + e_acute, "Caf" + e_acute},
        {"Latin-1", "Caf\xE9", "Caf" + e_acute},
        {"cut sequence", "ab\xC3", "ab\xC3\x83"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"long UTF-8", many, many.substr(0, 62)},
        {"long Latin-1", std::string(100, '\xE9'), many.substr(0, 62)},
        {"long ASCII", std::string(100, 'x'), std::string(63, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char out[64];
        vx_window_title_text(c.in.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.out);
    }
}

// The close box of window 2 restores the main window as clswin does: its
// id, its scaling, and drawing lands in it.
TEST(SeveralWindows, CloseBoxRestoresTheMainWindow)
{
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWIN");
    PlotState *s = qqgglb();
    const double main_resolution = s->dev_resolution;
    const int main_page = s->page_height;
    pagwin(1000, 500);
    opnwin(2);
    VxWindow *w2 = slot_window(2);
    si::close(w2);
    sendbf();  // the queue is dispatched
    EXPECT_FALSE(listed(w2));
    EXPECT_EQ(winid(), 1);
    EXPECT_EQ(s->dev_resolution, main_resolution);
    EXPECT_EQ(s->page_height, main_page);
    EXPECT_EQ(s->clip_window[3], main_page);
    EXPECT_EQ(open_ids(), std::vector<int>{1});
    int length = 0;
    const int row = red_line_across(&length);
    EXPECT_NEAR(red_in_row(slot_window(1), row), length, 2);
    end_plot();
}

// On a file device every routine of the windows gives warning 56 and
// changes nothing.
TEST(SeveralWindows, FileDevicesRefuseEveryWindowRoutine)
{
    const std::string dir = make_temp_dir();
    fresh_record();
    metafl("VIRT");
    vxlini();
    errmod("PROT", "OFF");
    const int id = qqgglb()->win_current_id;
    const std::function<void()> calls[] = {
        [] { opnwin(2); }, [] { selwin(1); }, [] { clswin(2); }, [] { hidwin(1, "YES"); },
        [] { (void)winid(); }, [] { wintit("x"); }, [] { winico("x.ico"); }, [] { pagwin(100, 100); },
        [] { setxid(1, "WIND"); }, [] { (void)getxid("WIND"); },
    };
    for (const auto &call : calls) {
        const std::string out = capture_stdout(call);
        EXPECT_NE(out.find("Warning 56: Incorrect file format"), std::string::npos) << out;
    }
    EXPECT_EQ(qqgglb()->win_current_id, id);
    EXPECT_EQ(qqgglb()->win_page_set, 0);
    EXPECT_EQ(qqgglb()->win_external_kind, 0);
    vxlfin();
    fresh_record();
}

// winico: the window shows the entry nearest 32 x 32, new windows take it
// too; a file that is no sound icon gives error 56 and changes nothing.
TEST(SeveralWindows, WindowIcons)
{
    static CodecFixtures fixtures("ico_fixtures.py", "ico");
    if (!fixtures.ensure()) GTEST_SKIP() << "PIL and ImageMagick are needed";
    const HeadlessScreenScope screen(kFramed);
    open_plot("XWIN");
    winico((fixtures.dir() + "/mixed.ico").c_str());
    int w = 0, h = 0;
    std::vector<uint32_t> icon = vx_headless_icon(slot_window(1), &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    const std::string want = read_file(fixtures.dir() + "/mixed_0.rgba");
    ASSERT_EQ(want.size(), 4u * 32 * 32);
    ASSERT_EQ(icon.size(), 32u * 32);
    for (int p = 0; p < 32 * 32; p += 37) {
        const auto *q = reinterpret_cast<const uint8_t *>(want.data()) + 4 * p;
        EXPECT_EQ(icon[p], uint32_t{q[3]} << 24 | uint32_t{q[0]} << 16 | uint32_t{q[1]} << 8 | q[2]) << p;
    }
    winico((fixtures.dir() + "/magick.ico").c_str());
    opnwin(2);
    icon = vx_headless_icon(slot_window(2), &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(icon, vx_headless_icon(slot_window(1), &w, &h));

    const std::string bad = fixtures.dir() + "/damaged.ico";
    std::string bytes = read_file(fixtures.dir() + "/magick.ico");
    bytes.resize(bytes.size() / 2);
    FILE *f = std::fopen(bad.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    for (const std::string &path : {bad, fixtures.dir() + "/src.png", fixtures.dir() + "/missing.ico"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(capture_stdout([&path] { winico(path.c_str()); }),
                  " <<<< Warning 56: Icon file could not be loaded in winico!\n");
        EXPECT_EQ(vx_headless_icon(slot_window(2), &w, &h), icon);
    }
    end_plot();
}

// The queries: the window system, the screen, the current window and its
// handle; zeros before a plot.
TEST(SeveralWindows, Queries)
{
    const HeadlessScreenScope screen(kFramed);
    fresh_record();
    EXPECT_STREQ(getdsp(), "NONE");
    int v[4] = {9, 9, 9, 9};
    capture_stdout([&v] { getwin(&v[0], &v[1], &v[2], &v[3]); });
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0));
    getscr(&v[0], &v[1]);
    EXPECT_EQ(v[0], 1920);
    EXPECT_EQ(v[1], 1080);
    open_plot("XWIN");
    getwin(&v[0], &v[1], &v[2], &v[3]);
    const VxWindow *w = slot_window(1);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{w->x, w->y, w->width, w->height}));
    EXPECT_EQ(getxid("WIND"), vx_ws_window_handle(slot_window(1)));
    EXPECT_EQ(getxid("PIXM"), vx_ws_window_handle(slot_window(1)));
    EXPECT_EQ(getxid("SCRE"), -1);
    opnwin(3);
    EXPECT_EQ(getxid("WIND"), vx_ws_window_handle(slot_window(3)));
    end_plot();
}

// setxid: a window or pixmap of the window system that the program made
// receives the plot and outlives it; NONE returns to the plot's own
// windows; handles that name nothing are refused.
TEST(SeveralWindows, OutsideWindowsAndPixmaps)
{
    const HeadlessScreenScope screen(kFramed);
    VxWindow *outside = vx_ws_open_window(10, 10, 320, 240, "mine");
    ASSERT_NE(outside, nullptr);
    const int handle = static_cast<int>(vx_ws_window_handle(outside));
    fresh_record();
    setxid(handle, "WIND");
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_EQ(slot_window(1), outside);
    EXPECT_EQ(getxid("WIND"), handle);
    int length = 0;
    const int row = red_line_across(&length);
    vxlfin();
    EXPECT_TRUE(listed(outside));
    EXPECT_NEAR(red_in_row(outside, row), length, 2);
    EXPECT_GE(length, 300);
    winfin();
    EXPECT_TRUE(listed(outside));
    setxid(0, "NONE");

    const int64_t pixmap = vx_headless_new_pixmap(200, 150);
    setxid(static_cast<int>(pixmap), "PIXM");
    metafl("XWIN");
    winsiz(200, 150);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    EXPECT_EQ(getxid("PIXM"), pixmap);
    color("RED");
    PlotState *s = qqgglb();
    const int y = s->page_height / 2;
    line(0, y, s->page_width, y);
    vxlfin();
    const VxSurface *p = vx_headless_pixmap(pixmap);
    const int py = static_cast<int>(y * s->dev_resolution + 0.5);
    int red = 0;
    for (int x = 0; x < 200; ++x) {
        const uint8_t *q = p->pixels + static_cast<size_t>(py) * p->bytes_per_row + 4 * x;
        red += q[0] == 255 && q[1] == 0 && q[2] == 0 ? 1 : 0;
    }
    EXPECT_NEAR(red, static_cast<int>(s->page_width * s->dev_resolution + 0.5) + 1, 2);
    EXPECT_GE(red, 190);
    winfin();

    setxid(0, "NONE");
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_NE(slot_window(1), outside);
    EXPECT_TRUE(std::string(slot_window(1)->title).rfind("VEXLAR 1", 0) == 0);
    vxlfin();
    winfin();

    // Refused handles change nothing.
    setxid(handle, "WIND");
    for (const int bad : {0, -1, 123456789, static_cast<int>(pixmap) + 1000}) {
        SCOPED_TRACE(bad);
        for (const char *kind : {"WIND", "PIXM"}) {
            const std::string out = capture_stdout([bad, kind] { setxid(bad, kind); });
            EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in setxid!   ( " + std::to_string(bad) + ")\n");
            EXPECT_EQ(qqgglb()->win_external_id, handle);
            EXPECT_EQ(qqgglb()->win_external_kind, 1);
        }
    }
    // No dialog is up, so 1 names no draw widget.
    EXPECT_EQ(capture_stdout([] { setxid(1, "WIDG"); }), " <<<< Warning 2: Incorrect parameter in setxid!   ( 1)\n");
    EXPECT_EQ(qqgglb()->win_external_kind, 1);
    setxid(0, "NONE");
    fresh_record();
    vx_headless_free_pixmap(pixmap);
    vx_ws_close_window(outside);
}

namespace {

std::vector<std::vector<int>> g_calls;
void by_value(int id, int x, int y, int width, int height) { g_calls.push_back({id, x, y, width, height}); }
void by_address(int *id, int *x, int *y, int *width, int *height)
{
    g_calls.push_back({*id, *x, *y, *width, *height});
}

} // namespace

// The window callback runs once after a resize, with the same values in
// both calling forms; an unknown keyword keeps it, NOSI removes it.
TEST(SeveralWindows, WindowCallbackInBothForms)
{
    const HeadlessScreenScope screen(kFramed);
    std::vector<std::vector<int>> seen[2];
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        g_calls.clear();
        open_plot("XWIN");
        opnwin(2);
        if (form == 1) qqlang(0);
        wincbk(form == 0 ? by_value : reinterpret_cast<WindowCallback>(reinterpret_cast<void (*)()>(by_address)),
               "SIZE");
        EXPECT_EQ(capture_stdout([] { wincbk(nullptr, "SIZZ"); }),
                  " <<<< Warning 2: Incorrect parameter in wincbk!   (SIZZ)\n");
        si::resize(slot_window(2), 500, 400);
        sendbf();
        vxlfin();
        seen[form] = g_calls;
        winfin();
        fresh_record();
    }
    ASSERT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[0][0][0], 2);
    EXPECT_EQ(seen[0][0][3], 500);
    EXPECT_EQ(seen[0][0][4], 400);
    EXPECT_EQ(seen[1], seen[0]);

    g_calls.clear();
    open_plot("XWIN");
    wincbk(by_value, "SIZE");
    wincbk(by_value, "NOSI");
    si::resize(slot_window(1), 500, 400);
    sendbf();
    vxlfin();
    EXPECT_TRUE(g_calls.empty());
    winfin();
    fresh_record();
}

namespace {

void pie_by_value(int, double, double, int *nrad, int *noff, double *, int *, int *, int *, int *)
{
    *nrad = 321;
    *noff = 12;
}
void pie_by_address(int *iseg, double *, double *, int *nrad, int *noff, double *, int *, int *, int *, int *)
{
    *nrad = 300 + *iseg;
    *noff = 20;
}

} // namespace

// Pie callbacks go through their own forms: the one stored by value gets
// the segment by value, the one stored by address its address.
TEST(SeveralWindows, PieCallbackInBothForms)
{
    PlotState *s = record_at_level(1);
    int iseg = 3, nrad = 100, noff = 0, nvx = 0, nvy = 0, idrw = 1, iann = 1;
    double xdat = 5, xper = 50, angle = 0;
    qqwext(s, WIN_ATTR_CALLBACK_BY_VALUE, 1);
    qqspiecb(s, pie_by_value);
    EXPECT_EQ(s->win_record->cb_pie_by_address, nullptr);
    qqwpiecb(s, &iseg, &xdat, &xper, &nrad, &noff, &angle, &nvx, &nvy, &idrw, &iann);
    EXPECT_EQ(nrad, 321);
    EXPECT_EQ(noff, 12);
    // Switching the record's form later does not change how the stored
    // callback is called.
    qqwext(s, WIN_ATTR_CALLBACK_BY_VALUE, 0);
    nrad = 0;
    qqwpiecb(s, &iseg, &xdat, &xper, &nrad, &noff, &angle, &nvx, &nvy, &idrw, &iann);
    EXPECT_EQ(nrad, 321);
    qqspiecb(s, reinterpret_cast<PieCallback>(reinterpret_cast<void (*)()>(pie_by_address)));
    EXPECT_EQ(s->win_record->cb_pie, nullptr);
    qqwext(s, WIN_ATTR_CALLBACK_BY_VALUE, 1);
    qqwpiecb(s, &iseg, &xdat, &xper, &nrad, &noff, &angle, &nvx, &nvy, &idrw, &iann);
    EXPECT_EQ(nrad, 303);
    EXPECT_EQ(noff, 20);
    fresh_record();
}
