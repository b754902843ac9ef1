// The GTK controls of images, painted widgets, scales, lists, drop-down
// lists, radio boxes, tooltips and the file dialog on an X server (each
// suite in a process of its own under an Xvfb of its own): the pictures the
// library paints reach the screen unchanged, an XTest drag on a scale's bar
// reaches the callbacks in the order its option asks for, selections made
// with the pointer and the keys come back to the dialog, and a name pasted
// into the file chooser ends up in the file widget.
//
// The test's thread is the script's: it pumps the dialog with doevnt while
// it drives the display from a connection of its own. Where to click comes
// from the plug-in's trace of widget rectangles (VEXLAR_UI_TRACE).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "support/x11_drive.h"
#include "x11/gtk_session.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

using x11_gtk::context;
using x11_gtk::Rect;
using x11_gtk::trace_path;
using x11_gtk::pump_until;
using x11_gtk::pump_for;

std::streamoff trace_size()
{
    struct stat st;
    return ::stat(trace_path().c_str(), &st) == 0 ? st.st_size : 0;
}
std::streamoff g_trace_from = 0;

std::map<int, Rect> read_trace()
{
    std::map<int, Rect> seen;
    std::ifstream in(trace_path());
    in.seekg(g_trace_from);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int id;
        std::string kind;
        Rect r;
        if (s >> id >> kind >> r.x >> r.y >> r.width >> r.height) seen[id] = r;
    }
    return seen;
}

// The shown rectangle of widget id, pumping until it is there.
bool rect_of(int id, Rect *out)
{
    return pump_until([&] {
        const auto seen = read_trace();
        const auto it = seen.find(id);
        if (it == seen.end() || it->second.width <= 0) return false;
        *out = it->second;
        return true;
    });
}

// The user's connection: XTest input and screen grabs.
class Desk {
public:
    Display *display() const { return drive_.display(); }
    bool ok() const { return drive_.ok(); }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
        drive_.sync();
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display(), Button1, down ? True : False, CurrentTime);
        drive_.sync();
    }
    void click(int x, int y)
    {
        move(x, y);
        std::this_thread::sleep_for(30ms);
        button(true);
        button(false);
    }
    void key(KeySym sym, bool shift = false)
    {
        const KeyCode code = XKeysymToKeycode(display(), sym);
        const KeyCode shift_code = XKeysymToKeycode(display(), XK_Shift_L);
        if (shift) XTestFakeKeyEvent(display(), shift_code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display(), shift_code, False, CurrentTime);
        drive_.sync();
    }
    void type(const std::string &text)
    {
        for (char c : text) {
            const KeySym sym = c == '/' ? XK_slash : c == '.' ? XK_period : c == '-' ? XK_minus
                                                                         : XStringToKeysym(std::string(1, c).c_str());
            key(sym);
            std::this_thread::sleep_for(10ms);
        }
    }
    // 0xRRGGBB pixels of a rectangle of the screen, rows top first.
    std::vector<uint32_t> grab(const Rect &r)
    {
        std::vector<uint32_t> out;
        XImage *img = XGetImage(display(), DefaultRootWindow(display()), r.x, r.y, static_cast<unsigned>(r.width),
                                static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
        if (img == nullptr) return out;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
        XDestroyImage(img);
        return out;
    }
    // The shown top-level window of that title.
    Window shown(const std::string &title)
    {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &n) != 0) {
            for (unsigned i = 0; i < n && found == 0; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display(), children[i], &a) && a.map_state == IsViewable &&
                    drive_.title(children[i]) == title)
                    found = children[i];
            }
            if (children != nullptr) XFree(children);
        }
        return found;
    }
    x11_drive::Driver &drive() { return drive_; }
    // The widest shown popup (an override-redirect window: menus, opened
    // drop-down lists); 0 for none.
    int widest_popup()
    {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        int widest = 0;
        if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &n) != 0) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display(), children[i], &a) && a.map_state == IsViewable &&
                    a.override_redirect)
                    widest = std::max(widest, a.width);
            }
            if (children != nullptr) XFree(children);
        }
        return widest;
    }

private:
    x11_drive::Driver drive_;
};

// The toolkit in use with its pictures recorded as the library hands them
// over: what the screen must show.
struct Shown {
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
};
std::mutex g_pictures_lock;
std::map<VxWidget *, Shown> g_pictures;
VxToolkit g_recording;
void (*g_set_picture)(VxWidget *, const uint8_t *, int32_t, int32_t) = nullptr;

void record_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    {
        const std::lock_guard<std::mutex> hold(g_pictures_lock);
        Shown &s = g_pictures[w];
        s.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
        s.width = width;
        s.height = height;
    }
    g_set_picture(w, rgba, width, height);
}

void record_pictures()
{
    if (vx_tk() == &g_recording) return;
    g_recording = *vx_tk();
    g_set_picture = g_recording.set_picture;
    g_recording.set_picture = record_picture;
    vx_tk_set(&g_recording);
}

Shown picture_of(int id)
{
    VxWidget *w = context()->widget_windows[id - 1];
    const std::lock_guard<std::mutex> hold(g_pictures_lock);
    const auto it = g_pictures.find(w);
    return it != g_pictures.end() ? it->second : Shown{};
}

uint32_t rgb_at(const Shown &s, int x, int y)
{
    const uint8_t *p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// Pixels left clear show the dialog beneath.
bool opaque(const Shown &s, int x, int y) { return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3] == 255; }

std::atomic<int> g_calls{0};
std::atomic<int> g_last_id{0};
void called(int id)
{
    g_last_id = id;
    ++g_calls;
}

VxWindow *dialog_events()
{
    WidgetContext *ctx = context();
    const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
    return ctx->widget_ws_windows[m];
}

class X11WidgetsBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        delglb();
        g_calls = 0;
        g_trace_from = trace_size();
    }
    void TearDown() override
    {
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) {
            WidgetContext *ctx = context();
            const int m = ctx->widget_level_main[ctx->widget_level - 1] - 1;
            ctx->widget_entries[m].value2.i = 1;
            vx_ws_post(VxEvent{dialog_events(), VxEventKind::Close, 0, 0, 0});
            wgfin();
        }
        delglb();
    }
    // A dialog on the GTK toolkit, its pictures recorded.
    int dialog(const char *layout = "VERT")
    {
        const int m = wgini(layout);
        EXPECT_STREQ(vx_tk()->name, "gtk");
        record_pictures();
        return m;
    }
};

class X11WidgetsPainted : public X11WidgetsBase {};
class X11WidgetsScale : public X11WidgetsBase {};
class X11WidgetsChoice : public X11WidgetsBase {};
class X11WidgetsFile : public X11WidgetsBase {};

// An asymmetric "F": red stem, green top bar, blue middle bar on white, so
// a flipped row, a mirrored column or swapped channels all show.
std::vector<unsigned char> f_image(int nw, int nh)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(nw) * nh * 3, 255);
    auto set = [&](int x, int y, uint32_t c) {
        unsigned char *p = &rgb[(static_cast<std::size_t>(y) * nw + x) * 3];
        p[0] = static_cast<unsigned char>(c >> 16);
        p[1] = static_cast<unsigned char>(c >> 8);
        p[2] = static_cast<unsigned char>(c);
    };
    for (int y = 1; y < nh - 1; ++y) set(1, y, 0xC00000);
    for (int x = 2; x < nw - 1; ++x) set(x, 1, 0x00A000);
    for (int x = 2; x < nw / 2 + 1; ++x) set(x, nh / 2, 0x0000B0);
    return rgb;
}

} // namespace

// ---- Painted widgets and images -----------------------------------------------------------

TEST_F(X11WidgetsPainted, ThePicturesReachTheScreenByteForByte)
{
    // Placed as the painting cases are pinned without a display.
    const int m = dialog("FORM");
    WidgetContext *ctx = context();
    auto at = [ctx](int x, int y, int w, int h) {
        ctx->widget_x = x;
        ctx->widget_y = y;
        ctx->widget_size_x = w;
        ctx->widget_size_y = h;
    };
    swgjus("LEFT", "LABEL");
    const std::vector<unsigned char> f = f_image(9, 12);
    at(10, 10, 104, 20);
    const int bar = wgpbar(m, 0, 100, 10);
    at(10, 40, 100, 4);
    const int line = wgsep(m);
    at(10, 60, 40, 20);
    const int image = wgimg(m, "the F", f.data(), 9, 12);
    at(10, 90, 100, 30);
    const int push = wgpbut(m, "disabled");
    at(10, 130, 80, 30);
    const int ok = wgok(m);
    ASSERT_GT(image, 0);
    ASSERT_GT(bar, 0);
    ASSERT_GT(line, 0);
    ASSERT_GT(ok, 0);
    auto *v = static_cast<float *>(ctx->widget_entries[bar - 1].value.p);
    v[3] = 50;
    qqPlotPBars(ctx, bar - 1);
    qqSetStatus(ctx, push - 1, 2);
    // The tooltip is set on the control and read back through the table.
    char tip[32];
    EXPECT_EQ(vx_tk()->get_tooltip(ctx->widget_windows[image - 1], tip, sizeof tip), 5);
    EXPECT_STREQ(tip, "the F");
    reawgt();
    Desk screen;
    ASSERT_TRUE(screen.ok());

    struct Case {
        const char *what;
        int id;
    } cases[] = {{"image label", image}, {"progress bar at 50", bar}, {"separator", line}, {"disabled button", push}};
    for (const Case &c : cases) {
        Rect r;
        ASSERT_TRUE(rect_of(c.id, &r)) << c.what;
        const Shown s = picture_of(c.id);
        ASSERT_GT(s.width, 0) << c.what;
        ASSERT_LE(s.width, r.width) << c.what;
        ASSERT_LE(s.height, r.height) << c.what;
        const Rect at{r.x, r.y, s.width, s.height};
        // Drawn a moment after it is shown: looked at until it matches.
        int wrong = -1;
        std::string first;
        pump_until(
            [&] {
                const std::vector<uint32_t> got = screen.grab(at);
                wrong = 0;
                first.clear();
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x)
                        if (got.size() == static_cast<std::size_t>(s.width) * s.height && opaque(s, x, y) &&
                            got[static_cast<std::size_t>(y) * s.width + x] != rgb_at(s, x, y)) {
                            if (wrong++ == 0) {
                                char text[80];
                                std::snprintf(text, sizeof text, "(%d, %d): %06x, not %06x", x, y,
                                              got[static_cast<std::size_t>(y) * s.width + x], rgb_at(s, x, y));
                                first = text;
                            }
                        }
                return wrong == 0;
            },
            3s);
        EXPECT_EQ(wrong, 0) << c.what << ": first " << first;
    }
    // What the pictures hold, on the screen: the F's corners, the bar's
    // blocks, the separator's two rows, and the grey caption.
    Rect r;
    ASSERT_TRUE(rect_of(image, &r));
    const std::vector<uint32_t> shown_f = screen.grab(Rect{r.x, r.y, 9, 12});
    EXPECT_EQ(shown_f[1 * 9 + 1], 0xC00000u);           // the stem's top
    EXPECT_EQ(shown_f[1 * 9 + 7], 0x00A000u);           // the top bar's end, right
    EXPECT_EQ(shown_f[6 * 9 + 3], 0x0000B0u);           // the middle bar, below
    EXPECT_EQ(shown_f[10 * 9 + 7], 0xFFFFFFu);          // no bar at the bottom
    ASSERT_TRUE(rect_of(bar, &r));
    ASSERT_EQ(r.width, 104);
    const std::vector<uint32_t> blocks = screen.grab(Rect{r.x, r.y + 5, r.width, 1});
    // Blocks of 10 pixels from x + 1, the last cut at the fill's end x + 52.
    for (int x = 1; x < 103; ++x) {
        const bool green = x <= 51 && (x - 1) % 10 < 8;
        EXPECT_EQ(blocks[static_cast<std::size_t>(x)], green ? 0x00FF00u : 0xFFFFFFu) << x;
    }
    EXPECT_EQ(blocks[0], 0u);  // the frame
    ASSERT_TRUE(rect_of(line, &r));
    ASSERT_EQ(r.width, 100);
    const std::vector<uint32_t> rows = screen.grab(Rect{r.x, r.y, 100, 4});
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(rows[static_cast<std::size_t>(200 + x)], 0x646464u) << x;
        EXPECT_EQ(rows[static_cast<std::size_t>(300 + x)], 0xFAFAFAu) << x;
    }
    ASSERT_TRUE(rect_of(push, &r));
    int grey = 0;
    for (uint32_t p : screen.grab(r)) grey += p == static_cast<uint32_t>(kColourGreyText) ? 1 : 0;
    const Shown face = picture_of(push);
    int grey_painted = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const uint32_t p = rgb_at(face, x, y);
            grey_painted += p == static_cast<uint32_t>(kColourGreyText) ? 1 : 0;
        }
    EXPECT_GT(grey_painted, 10);
    EXPECT_EQ(grey, grey_painted);
}

TEST_F(X11WidgetsPainted, EveryKindIsShownWithoutComplaintsAndKeepsItsTooltip)
{
    // What GTK says goes to standard error: caught for the case.
    const std::string said = trace_path() + ".stderr";
    std::fflush(stderr);
    const int saved = dup(2);
    FILE *sink = std::fopen(said.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), 2);

    const int m = dialog();
    const std::vector<unsigned char> f = f_image(9, 12);
    swgiop(32516, "ICON");
    const int icon = wgicon(m, "an icon", 32, 32, "");
    const int icon_button = wgpicon(m, "an icon button", 32, 32, "");
    swgiop(-1, "ICON");
    const int image = wgimg(m, "an image", f.data(), 9, 12);
    const int image_button = wgpimg(m, "an image button", f.data(), 9, 12);
    const int text = wgstxt(m, 3, 20);
    const int labelled = wgltxt(m, "Name", "value", 40);
    const int draw = wgdraw(m);
    const int bar = wgpbar(m, 0, 10, 1);
    const int scale = wgscl(m, "Vertical", 0, 10, 5, 1);
    const int box = wgbox(m, "one|two|three", 2);
    const int popup = wgpop(m, "Run");
    const int entry = wgapp(popup, "Go");
    const int line = wgsep(popup);
    const int picture_entry = wgappb(popup, f.data(), 9, 12);
    const int sub = wgpop(popup, "More");
    const int deep = wgapp(sub, "Deeper");
    const int picture_popup = wgpopb(m, f.data(), 9, 12);
    const int ok = wgok(m);
    const int ids[] = {icon, icon_button, image, image_button, text, labelled, draw, bar, scale, box,
                       popup, entry, line, picture_entry, sub, deep, picture_popup, ok};
    for (int id : ids) EXPECT_GT(id, 0);
    WidgetContext *ctx = context();
    vx_tk()->set_text(ctx->widget_windows[text - 1], "first line\nsecond line");
    reawgt();
    for (int id : {icon, icon_button, image, image_button, text, labelled, draw, bar, scale, box, ok}) {
        Rect r;
        EXPECT_TRUE(rect_of(id, &r)) << id;
    }
    pump_for(300ms);

    // Each picture widget's tip, read back through the toolkit's table.
    struct Tip {
        int id;
        const char *text;
    } tips[] = {{icon, "an icon"}, {icon_button, "an icon button"}, {image, "an image"},
                {image_button, "an image button"}};
    for (const Tip &t : tips) {
        char buf[64];
        vx_tk()->get_tooltip(ctx->widget_windows[t.id - 1], buf, sizeof buf);
        EXPECT_STREQ(buf, t.text);
    }
    char back[64];
    vx_tk()->get_text(ctx->widget_windows[text - 1], back, sizeof back);
    EXPECT_STREQ(back, "first line\nsecond line");

    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    std::ifstream in(said);
    const std::string complaints((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(said.c_str());
    EXPECT_EQ(complaints.find("CRITICAL"), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find("WARNING"), std::string::npos) << complaints;
}

// ---- Scales -------------------------------------------------------------------------------

TEST_F(X11WidgetsScale, ADragOnTheBarCallsBackAsTheOptionSays)
{
    struct Case {
        const char *option;
        bool while_dragging;  // callbacks before the button is let go
        int after;            // callbacks the release adds
    } cases[] = {{"BUTT", false, 1}, {"END", false, 1}, {"TRAC", true, 1}};
    Desk screen;
    ASSERT_TRUE(screen.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        g_trace_from = trace_size();
        g_calls = 0;
        const int m = dialog();
        swgopt(c.option, "SCRO");
        const int s = wgscl(m, "Speed", 0, 10, 0, 1);
        ASSERT_GT(s, 0);
        swgcbk(s, called);
        wgok(m);
        reawgt();
        Rect r;
        ASSERT_TRUE(rect_of(s, &r));
        // Press at the thumb's end, drag two thirds across, let go.
        screen.move(r.x + 3, r.cy());
        pump_for(50ms);
        screen.button(true);
        for (int k = 1; k <= 10; ++k) {
            screen.move(r.x + 3 + k * r.width * 2 / 30, r.cy());
            pump_for(20ms);
        }
        pump_for(200ms);
        const int dragging = g_calls;
        const float during = context()->widget_entries[s - 1].value.f;
        screen.button(false);
        pump_for(300ms);
        const int released = g_calls - dragging;
        if (c.while_dragging) EXPECT_GT(dragging, 1);
        else EXPECT_EQ(dragging, 0);
        EXPECT_EQ(released, c.after);
        // The thumb moved with the pointer, and the value label follows.
        const float value = context()->widget_entries[s - 1].value.f;
        EXPECT_GT(during, 3.0f);
        EXPECT_EQ(value, during);
        char label[16];
        vx_tk()->get_text(context()->widget_windows[s], label, sizeof label);
        char want[16];
        std::snprintf(want, sizeof want, "%.1f", value);
        EXPECT_STREQ(label, want);
        // Ends the dialog.
        vx_ws_post(VxEvent{dialog_events(), VxEventKind::Close, 0, 0, 0});
        context()->widget_entries[m - 1].value2.i = 1;
        wgfin();
    }
}

// A clicked scale takes the keys: Home and End go to its ends, the arrows
// a line on; a vertical scale has its maximum at the top.
TEST_F(X11WidgetsScale, KeysMoveAClickedScale)
{
    struct Case {
        int option;  // 0 across, 1 upright
        KeySym key;
        const char *shown;
    } cases[] = {{0, XK_End, "10.0"}, {0, XK_Left, "9.9"},  {0, XK_Home, "0.0"}, {0, XK_Right, "0.1"},
                 {1, XK_End, "0.0"},  {1, XK_Up, "0.1"},    {1, XK_Home, "10.0"}, {1, XK_Down, "9.9"}};
    Desk screen;
    ASSERT_TRUE(screen.ok());
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        g_trace_from = trace_size();
        const int m = dialog();
        context()->widget_scale_option = option;
        const int s = wgscl(m, "Speed", 0, 10, 5, 1);
        ASSERT_GT(s, 0);
        swgcbk(s, called);
        wgok(m);
        reawgt();
        Rect r;
        ASSERT_TRUE(rect_of(s, &r));
        // On the thumb, in the middle of the bar: the value stays about 5.
        screen.click(r.x + r.width / 2, r.cy());
        pump_for(200ms);
        for (const Case &c : cases) {
            if (c.option != option) continue;
            SCOPED_TRACE(c.shown);
            g_calls = 0;
            screen.key(c.key);
            pump_for(200ms);
            char label[16];
            vx_tk()->get_text(context()->widget_windows[s], label, sizeof label);
            EXPECT_STREQ(label, c.shown);
            EXPECT_EQ(g_calls, 1);
        }
        vx_ws_post(VxEvent{dialog_events(), VxEventKind::Close, 0, 0, 0});
        context()->widget_entries[m - 1].value2.i = 1;
        wgfin();
    }
}

// ---- Lists, drop-down lists and radio boxes ---------------------------------------------------

TEST_F(X11WidgetsChoice, PointerAndKeysChooseItems)
{
    const int m = dialog();
    const int list = wglis(m, "alpha|beta|gamma|delta", 3);
    swgiop(-300, "DLIS");  // an opened list of its own width
    const int drop = wgdlis(m, "x|y|z", 1);
    swgiop(0, "DLIS");
    const int box = wgbox(m, "p|q|r", 1);
    ASSERT_GT(list, 0);
    ASSERT_GT(drop, 0);
    ASSERT_GT(box, 0);
    swgcbk(list, called);
    swgcbk(drop, called);
    wgok(m);
    // A list of many items is filled at once.
    std::string many;
    for (int k = 0; k < 2000; ++k) many += (k > 0 ? "|" : "") + std::to_string(k);
    const int big = wglis(m, many.c_str(), 2000);
    ASSERT_GT(big, 0);
    EXPECT_EQ(vx_tk()->get_selection(context()->widget_windows[big - 1]), 1999);
    reawgt();
    Desk screen;
    ASSERT_TRUE(screen.ok());
    WidgetContext *ctx = context();
    EXPECT_EQ(vx_tk()->get_selection(ctx->widget_windows[list - 1]), 2);

    // The list: a click on its first row, then the key Down.
    Rect r;
    ASSERT_TRUE(rect_of(list, &r));
    screen.click(r.x + 12, r.y + 6);
    ASSERT_TRUE(pump_until([&] { return ctx->widget_entries[list - 1].value.i == 1; }))
        << ctx->widget_entries[list - 1].value.i;
    EXPECT_EQ(g_last_id, list);
    screen.key(XK_Down);
    ASSERT_TRUE(pump_until([&] { return ctx->widget_entries[list - 1].value.i == 2; }));
    EXPECT_EQ(vx_tk()->get_selection(ctx->widget_windows[list - 1]), 1);

    // The drop-down list: opened with a click, the next item with Down and Return.
    ASSERT_TRUE(rect_of(drop, &r));
    EXPECT_LT(r.height, 4 * ctx->widget_char_height);  // closed, one field high
    const int calls = g_calls;
    EXPECT_LT(r.width, 300);  // the closed control keeps its own
    screen.click(r.cx(), r.cy());
    pump_for(300ms);
    EXPECT_GT(screen.widest_popup(), 0);
    screen.key(XK_Down);
    pump_for(100ms);
    screen.key(XK_Return);
    ASSERT_TRUE(pump_until([&] { return ctx->widget_entries[drop - 1].value.i == 2; }))
        << ctx->widget_entries[drop - 1].value.i;
    EXPECT_EQ(g_calls, calls + 1);
    EXPECT_EQ(g_last_id, drop);

    // The radio box: a click on its third button.
    ASSERT_TRUE(rect_of(box + 2, &r));
    screen.click(r.x + 8, r.cy());
    ASSERT_TRUE(pump_until([&] { return ctx->widget_entries[box - 1].value.i == 3; }));
    EXPECT_EQ(vx_tk()->get_value(ctx->widget_windows[box + 1]), 1);
    EXPECT_EQ(vx_tk()->get_value(ctx->widget_windows[box - 1]), 0);
}

// ---- The file dialog ----------------------------------------------------------------------------

// The name is pasted into the chooser, as a user does who copied it
// elsewhere: typed key by key, it would race the chooser's completion,
// which fills in the names of a folder it is still reading (the folders of
// other runs beside this one among them) and takes the keys that follow.
TEST_F(X11WidgetsFile, ANamePastedIntoTheChooserReachesTheFileWidget)
{
    struct Folder {
        std::string path;
        ~Folder()
        {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    } folder;
    std::string pattern = ::testing::TempDir() + "vx_chooser_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder.path = pattern;
    const std::string path = folder.path + "/pick.dat";
    std::ofstream(path) << "x";
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    const int m = dialog();
    // The field holds the folder, where the chooser opens (from its list of
    // recent files, Open would take no name).
    const int field = wgfil(m, "Data file", (folder.path + "/").c_str(), "*.dat");
    ASSERT_GT(field, 0);
    wgok(m);
    reawgt();
    WidgetContext *ctx = context();
    // The field's "File" menu entry is the entry before the field.
    int entry = 0;
    for (int i = 0; i < ctx->widget_count; ++i)
        if (ctx->widget_entries[i].kind == kWidgetFileMenu) entry = i + 1;
    ASSERT_GT(entry, 0);
    Rect d;
    ASSERT_TRUE(rect_of(m, &d));

    std::atomic<bool> done{false};
    std::string failed;
    std::thread user([&] {
        Desk screen;
        // Waits for the chooser to be shown, or to be gone.
        auto await = [&](bool shown, std::chrono::milliseconds limit = x11_drive::kShowWait) {
            const auto until = std::chrono::steady_clock::now() + limit;
            Window w = 0;
            while (((w = screen.shown("Open")) != 0) != shown && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(20ms);
            return w;
        };
        const Window chooser = await(true);
        if (chooser == 0) failed = "no chooser shown";
        else if (!screen.drive().paste(chooser, path)) failed = "the chooser took no paste";
        // Open, clicked at the chooser's bottom right corner: the paste
        // has reached the chooser before the click, while a key could come
        // before the location field it opened is ready to take keys.
        int x = 0, y = 0, w = 0, h = 0;
        if (failed.empty() && screen.drive().geometry(chooser, &x, &y, &w, &h)) screen.click(x + w - 50, y + h - 24);
        if (failed.empty() && await(false) != 0) failed = "the chooser stayed";
        // A chooser that stays is let go, so that the case fails instead of waiting.
        for (int k = 0; k < 3 && screen.shown("Open") != 0; ++k) {
            screen.key(XK_Escape);
            await(false, 5s);
        }
        done = true;
    });
    // The entry chosen as from the menu: the chooser runs while this thread waits.
    vx_ws_post(VxEvent{dialog_events(), VxEventKind::Widget, entry, VX_NOTE_CLICK, 1});
    pump_until([&] { return done.load(); }, 3 * x11_drive::kShowWait);
    const std::u16string start(folder.path.begin(), folder.path.end());
    pump_until([&] {
        const auto *held = static_cast<const char16_t *>(ctx->widget_entries[field - 1].value.p);
        return held != nullptr && std::u16string(held) != start + u"/";
    });
    user.join();
    ASSERT_EQ(failed, "");
    const auto *held = static_cast<const char16_t *>(ctx->widget_entries[field - 1].value.p);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::u16string(held), std::u16string(path.begin(), path.end()));
    char shown[512];
    vx_tk()->get_text(ctx->widget_windows[field - 1], shown, sizeof shown);
    EXPECT_EQ(std::string(shown), path);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
}
