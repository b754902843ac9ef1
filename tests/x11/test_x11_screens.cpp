// Several windows, outside windows, icons, the queries and cursor input on
// an X server (tests/support/with_xvfb.sh: 1280 x 1024 x 24, no window
// manager): what only a display shows. The behaviour itself is proved on
// the headless screen; here the server is asked what it got: windows
// counted under the root, the icon property, outside windows and pixmaps
// read back, the pointer's shape read through XFixes, and every cursor
// loop driven through XTest with the window's pixels equal to its surface
// once the loop is over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/record.h"
#include "support/x11_drive.h"
#include "vexlar.h"

using namespace std::chrono_literals;

namespace {

WindowSet *window_set() { return qqgglb()->win_record->win_set; }

// The current window's surface as R, G, B rows.
std::string surface_rgb()
{
    const VxWindow *w = window_set()->win_hwnd;
    std::string out;
    if (w == nullptr) return out;
    for (int y = 0; y < w->surface.height; ++y)
        for (int x = 0; x < w->surface.width; ++x)
            out.append(reinterpret_cast<const char *>(w->surface.pixels + y * w->surface.bytes_per_row + 4 * x), 3);
    return out;
}

std::string rgb_of(const x11_drive::Picture &p) { return std::string(p.rgb.begin(), p.rgb.end()); }

// A screen plot of 400 x 300 pixels with a curve, kept at level 1.
void open_small_plot(const char *device = "XWIN")
{
    fresh_record();
    metafl(device);
    winsiz(400, 300);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 0.5, 1, 2}, y[] = {0, 1, 0.2, 0.7};
    curve(x, y, 4);
    color("RED");
    rlrec(0.2, 0.2, 0.5, 0.3);
    color("FORE");
}

// The children of the root window (top-level windows).
int top_level_windows(Display *d)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    if (children != nullptr) XFree(children);
    return static_cast<int>(n);
}

// Red pixels of row y of a picture.
int red_in_row(const x11_drive::Picture &p, int y)
{
    int n = 0;
    for (int x = 0; x < p.width; ++x) {
        const uint8_t *q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        n += q[0] == 255 && q[1] == 0 && q[2] == 0 ? 1 : 0;
    }
    return n;
}

// A red line across the middle of the page; its pixel row.
int red_line_across()
{
    PlotState *s = qqgglb();
    color("RED");
    const int y = s->page_height / 2;
    line(0, y, s->page_width, y);
    return static_cast<int>(y * s->dev_resolution + 0.5);
}

} // namespace

// ---- Several windows, outside windows, icons, queries ---------------------

// The queries name the X server and its screen; the window's place and
// client size are the server's.
TEST(X11Screens, QueriesAnswerForTheServer)
{
    fresh_record();
    int v[4] = {9, 9, 9, 9};
    capture_stdout([&v] { getwin(&v[0], &v[1], &v[2], &v[3]); });
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, 0)) << "before vxlini";
    getscr(&v[0], &v[1]);
    EXPECT_EQ(v[0], 1280);
    EXPECT_EQ(v[1], 1024);
    EXPECT_STREQ(getdsp(), "XWIN");
    open_small_plot();
    getwin(&v[0], &v[1], &v[2], &v[3]);
    x11_drive::Driver d;
    const Window w = d.find("VEXLAR 1 / Working");
    ASSERT_NE(w, 0u);
    int x, y, width, height;
    ASSERT_TRUE(d.geometry(w, &x, &y, &width, &height));
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{x, y, width, height}));
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{880, 724, 400, 300}));
    EXPECT_EQ(static_cast<Window>(getxid("WIND")), w);
    opnwin(2);
    EXPECT_EQ(static_cast<Window>(getxid("WIND")), d.find("VEXLAR 2 / Working"));
    vxlfin();
    winfin();
}

namespace {

// The shared memory segments this process made (the pictures sent through
// MIT-SHM), from /proc/sysvipc/shm.
int own_shared_segments()
{
    FILE *f = std::fopen("/proc/sysvipc/shm", "r");
    if (f == nullptr) return -1;
    char line[512];
    int n = 0;
    (void)!std::fgets(line, sizeof line, f); // the heading
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long key, id, perms, size, cpid;
        if (std::sscanf(line, "%ld %ld %ld %ld %ld", &key, &id, &perms, &size, &cpid) == 5 && cpid == getpid()) ++n;
    }
    std::fclose(f);
    return n;
}

} // namespace

// opnwin and clswin a hundred times: every window the library made is
// gone again, counted under the root, and the picture segments it shares
// with the server do not grow with the windows (the back end makes no
// server pixmaps).
TEST(X11Screens, OpeningAndClosingLeavesNoWindowBehind)
{
    x11_drive::Driver d;
    const int before = top_level_windows(d.display());
    const int segments = own_shared_segments();
    open_small_plot("XWI1");
    d.sync();
    EXPECT_EQ(top_level_windows(d.display()), before + 1);
    // A closed window's segment is kept for the next window (up to a
    // bound): after the first cycle no cycle adds one.
    opnwin(2);
    clswin(2);
    const int one_cycle = own_shared_segments();
    EXPECT_GE(one_cycle, segments);
    for (int i = 0; i < 100; ++i) {
        opnwin(2 + i % 7);
        line(0, 100, 2000, 100);
        clswin(2 + i % 7);
    }
    d.sync();
    EXPECT_EQ(top_level_windows(d.display()), before + 1);
    EXPECT_EQ(own_shared_segments(), one_cycle);
    EXPECT_EQ(winid(), 1);
    vxlfin();
    winfin();
    d.sync();
    EXPECT_EQ(top_level_windows(d.display()), before);
    EXPECT_LE(own_shared_segments(), one_cycle);
}

// setxid: a window and a pixmap that the test made on its own connection
// take the plot; the window outlives the plot; NONE gives the plot its own
// window again. Handles that name nothing (or no drawable of the screen's
// depth) are refused with warning 2 and no X error ends the process.
TEST(X11Screens, OutsideWindowsAndPixmapsOfAnotherClient)
{
    x11_drive::Driver d;
    Display *dd = d.display();
    const int screen = DefaultScreen(dd);
    const Window outside = XCreateSimpleWindow(dd, DefaultRootWindow(dd), 30, 40, 320, 240, 0, 0,
                                               WhitePixel(dd, screen));
    XStoreName(dd, outside, "mine");
    XMapWindow(dd, outside);
    d.sync();
    const int before = top_level_windows(dd);

    fresh_record();
    setxid(static_cast<int>(outside), "WIND");
    metafl("XWIN");
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_EQ(static_cast<Window>(getxid("WIND")), outside);
    const int row = red_line_across();
    XWindowAttributes selected;
    ASSERT_NE(XGetWindowAttributes(dd, outside, &selected), 0);
    EXPECT_EQ(selected.all_event_masks, StructureNotifyMask | ExposureMask) << "the library's stand-in";
    vxlfin();
    winfin();
    d.sync();
    EXPECT_EQ(top_level_windows(dd), before) << "no window of the plot's own";
    const x11_drive::Picture shown = d.grab(outside);
    ASSERT_EQ(shown.width, 320) << "the outside window is still there";
    EXPECT_GE(red_in_row(shown, row), 300);

    const Pixmap pixmap = XCreatePixmap(dd, DefaultRootWindow(dd), 200, 150, DefaultDepth(dd, screen));
    d.sync();
    setxid(static_cast<int>(pixmap), "PIXM");
    metafl("XWIN");
    winsiz(200, 150);
    vxlini();
    errmod("PROT", "OFF");
    EXPECT_EQ(static_cast<Pixmap>(getxid("PIXM")), pixmap);
    const int pixmap_row = red_line_across();
    vxlfin();
    winfin();
    XImage *img = XGetImage(dd, pixmap, 0, 0, 200, 150, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int red = 0;
    for (int x = 0; x < 200; ++x) red += XGetPixel(img, x, pixmap_row) == 0xff0000 ? 1 : 0;
    XDestroyImage(img);
    EXPECT_GE(red, 190);

    setxid(0, "NONE");
    open_small_plot();
    EXPECT_NE(d.find("VEXLAR 1 / Working", 2000), 0u);
    vxlfin();
    winfin();

    // Refused handles change nothing. A pixmap is no window; a window gone
    // is nothing; neither is a number no client made.
    const Window gone = XCreateSimpleWindow(dd, DefaultRootWindow(dd), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(dd, gone);
    const Pixmap shallow = XCreatePixmap(dd, DefaultRootWindow(dd), 10, 10, 1);
    d.sync();
    setxid(static_cast<int>(outside), "WIND");
    struct Bad {
        int handle;
        const char *kind;
    } bad[] = {{0, "WIND"},
               {-1, "WIND"},
               {-1, "PIXM"},
               {123456789, "WIND"},
               {123456789, "PIXM"},
               {static_cast<int>(gone), "WIND"},
               {static_cast<int>(gone), "PIXM"},
               {static_cast<int>(pixmap), "WIND"},
               {static_cast<int>(shallow), "PIXM"}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(std::to_string(b.handle) + " " + b.kind);
        EXPECT_EQ(capture_stdout([&b] { setxid(b.handle, b.kind); }),
                  " <<<< Warning 2: Incorrect parameter in setxid!   ( " + std::to_string(b.handle) + ")\n");
        EXPECT_EQ(qqgglb()->win_external_id, static_cast<int>(outside));
        EXPECT_EQ(qqgglb()->win_external_kind, 1);
    }
    setxid(0, "NONE");
    fresh_record();
    // The library's stand-in for the window is gone with the record: its
    // connection selects no more events on the window.
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(dd, outside, &a), 0);
    EXPECT_EQ(a.all_event_masks, 0);
    XFreePixmap(dd, pixmap);
    XFreePixmap(dd, shallow);
    XDestroyWindow(dd, outside);
    d.sync();
}

// setxid PIXM: the first sendbf after the drawing writes the picture into
// the outside pixmap, although the plot window's first expose arrives in
// that sendbf and is painted there.
TEST(X11Screens, TheFirstSendbfWritesTheOutsidePixmap)
{
    x11_drive::Driver d;
    Display *dd = d.display();
    const int screen = DefaultScreen(dd);
    const Pixmap pixmap = XCreatePixmap(dd, DefaultRootWindow(dd), 200, 150, DefaultDepth(dd, screen));
    GC gc = XCreateGC(dd, pixmap, 0, nullptr);
    XSetForeground(dd, gc, WhitePixel(dd, screen));
    XFillRectangle(dd, pixmap, gc, 0, 0, 200, 150);
    XFreeGC(dd, gc);
    d.sync();
    fresh_record();
    setxid(static_cast<int>(pixmap), "PIXM");
    metafl("XWIN");
    winsiz(200, 150);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    const int row = red_line_across();
    // The window's first expose has come by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sendbf();
    XImage *img = XGetImage(dd, pixmap, 0, 0, 200, 150, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int red = 0, white = 0;
    for (int x = 0; x < 200; ++x) red += XGetPixel(img, x, row) == 0xff0000 ? 1 : 0;
    for (int x = 0; x < 200; ++x) white += XGetPixel(img, x, 5) == 0xffffff ? 1 : 0;
    XDestroyImage(img);
    EXPECT_GE(red, 190);
    EXPECT_EQ(white, 0) << "the background of the picture, not the pixmap's own";
    vxlfin();
    winfin();
    setxid(0, "NONE");
    XFreePixmap(dd, pixmap);
    d.sync();
}

namespace {

// Whether the server shows window w (mapped and viewable).
bool viewable(Display *d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
}

} // namespace

// A second window on the server: hidwin unmaps and maps it (once for the
// same keyword twice), wintit retitles it, and its close box (a window
// manager's WM_DELETE_WINDOW) gives the output back to window 1 with its
// own scaling, as clswin does.
TEST(X11Screens, HideTitleAndCloseBoxOfASecondWindow)
{
    x11_drive::Driver d;
    open_small_plot("XWI1");
    PlotState *s = qqgglb();
    const double resolution = s->dev_resolution;
    const int page = s->page_height;
    const Window one = d.find("VEXLAR 1 / Working");
    ASSERT_NE(one, 0u);
    pagwin(1000, 500);
    opnwin(2);
    const Window two = d.find("VEXLAR 2 / Working");
    ASSERT_NE(two, 0u);
    EXPECT_EQ(winid(), 2);
    // The unmap reaches the server a moment after the plot's thread sent
    // it.
    const auto hidden = [&] {
        for (int i = 0; i < 500 && viewable(d.display(), two); ++i) std::this_thread::sleep_for(10ms);
        return !viewable(d.display(), two);
    };
    for (const char *keyword : {"YES", "YES"}) {
        hidwin(2, keyword);
        EXPECT_TRUE(hidden()) << keyword;
    }
    hidwin(2, "NO");
    d.sync();
    EXPECT_TRUE(viewable(d.display(), two));
    wintit("Histogram \xc3\xa9");
    d.sync();
    EXPECT_EQ(d.title(two), "Histogram \xe9");
    EXPECT_EQ(d.net_title(two), "Histogram \xc3\xa9");

    d.close(two);
    // The close box reaches the plot when its thread looks at its events.
    for (int i = 0; i < 500 && winid() != 1; ++i) {
        vx_ws_dispatch_pending();
        if (winid() != 1) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(winid(), 1);
    EXPECT_EQ(s->dev_resolution, resolution);
    EXPECT_EQ(s->page_height, page);
    d.sync();
    EXPECT_EQ(d.title(two), "") << "window 2 is gone";
    // Drawing lands in window 1, across its whole width.
    const int row = red_line_across();
    sendbf();
    EXPECT_GE(red_in_row(d.grab(one), row), 395);
    vxlfin();
    winfin();
}

namespace {

// The _NET_WM_ICON property of a window as entries of width, height and
// 0xAARRGGBB pixels.
struct IconEntry {
    int width, height;
    std::vector<uint32_t> argb;
};

std::vector<IconEntry> net_wm_icon(Display *d, Window w)
{
    std::vector<IconEntry> entries;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 24, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) != Success ||
        data == nullptr)
        return entries;
    const auto *v = reinterpret_cast<const long *>(data);
    for (unsigned long at = 0; at + 2 <= n;) {
        IconEntry e{static_cast<int>(v[at]), static_cast<int>(v[at + 1]), {}};
        at += 2;
        const unsigned long count = static_cast<unsigned long>(e.width) * e.height;
        if (at + count > n) break;
        for (unsigned long k = 0; k < count; ++k) e.argb.push_back(static_cast<uint32_t>(v[at + k]));
        at += count;
        entries.push_back(std::move(e));
    }
    XFree(data);
    return entries;
}

// The driver's connection hears of changes to w's properties from here on.
void watch_properties(Display *d, Window w)
{
    XSelectInput(d, w, PropertyChangeMask);
    XSync(d, False);
}

// Waits for a change of w's _NET_WM_ICON that watch_properties asked to
// hear of: the server has made it then, though the plot's connection only
// sent it. False when none comes while a step would wait for a widget.
bool icon_changed(Display *d, Window w)
{
    const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
    const auto until = std::chrono::steady_clock::now() + x11_drive::kShowWait;
    for (;;) {
        XEvent ev;
        while (XCheckTypedWindowEvent(d, w, PropertyNotify, &ev))
            if (ev.xproperty.atom == icon) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, 100);
    }
}

// ImageMagick's reading of an entry (R, G, B, A) as 0xAARRGGBB.
std::vector<uint32_t> argb_of(const std::string &rgba)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const auto *q = reinterpret_cast<const uint8_t *>(rgba.data() + i);
        out.push_back(uint32_t{q[3]} << 24 | uint32_t{q[0]} << 16 | uint32_t{q[1]} << 8 | q[2]);
    }
    return out;
}

} // namespace

// winico: every entry of the icon file (ImageMagick's 16, 32 and 48 px BMP
// entries; a PNG and an 8-bit BMP entry with its mask) is in the window's
// _NET_WM_ICON as ImageMagick reads it, the entry nearest 32 x 32 first;
// later windows take it too.
TEST(X11Screens, IconsReachNetWmIcon)
{
    const std::string dir = std::string(::testing::TempDir()) + "vexlar_x11_ico_" + std::to_string(getpid());
    const std::string make = "python3 '" VEXLAR_SOURCE_DIR "/tests/output/codecs/ico_fixtures.py' '" + dir + "'";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "ImageMagick is needed";
    x11_drive::Driver d;
    open_small_plot();
    const Window one = d.find("VEXLAR 1 / Working");
    ASSERT_NE(one, 0u);
    watch_properties(d.display(), one);
    struct Case {
        const char *name;
        std::vector<int> sides;  // in the property's order
        std::vector<int> entries; // the file's entries in that order
    } cases[] = {{"magick", {32, 16, 48}, {1, 0, 2}}, {"mixed", {32, 16}, {0, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        winico((dir + "/" + c.name + ".ico").c_str());
        ASSERT_TRUE(icon_changed(d.display(), one));
        const std::vector<IconEntry> got = net_wm_icon(d.display(), one);
        ASSERT_EQ(got.size(), c.sides.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].width, c.sides[i]);
            EXPECT_EQ(got[i].height, c.sides[i]);
            const std::string rgba =
                read_file(dir + "/" + c.name + "_" + std::to_string(c.entries[i]) + ".rgba");
            EXPECT_TRUE(got[i].argb == argb_of(rgba)) << "entry " << c.entries[i];
        }
    }
    opnwin(2);
    const Window two = d.find("VEXLAR 2 / Working");
    ASSERT_NE(two, 0u);
    // The window is titled before it takes the icon.
    watch_properties(d.display(), two);
    if (net_wm_icon(d.display(), two).empty()) ASSERT_TRUE(icon_changed(d.display(), two));
    EXPECT_EQ(net_wm_icon(d.display(), two).size(), 2u);
    const std::string xprop = [&] {
        std::string out;
        FILE *p = popen(("xprop -id " + std::to_string(two) + " _NET_WM_ICON").c_str(), "r");
        char buf[256];
        while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        if (p != nullptr) pclose(p);
        return out;
    }();
    EXPECT_NE(xprop.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << xprop;
    // xprop draws each entry.
    EXPECT_NE(xprop.find("Icon (32 x 32):"), std::string::npos);
    EXPECT_NE(xprop.find("Icon (16 x 16):"), std::string::npos);
    // A damaged icon changes nothing.
    std::string bytes = read_file(dir + "/magick.ico");
    bytes.resize(bytes.size() / 2);
    FILE *f = std::fopen((dir + "/damaged.ico").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(capture_stdout([&] { winico((dir + "/damaged.ico").c_str()); }),
              " <<<< Warning 56: Icon file could not be loaded in winico!\n");
    EXPECT_EQ(net_wm_icon(d.display(), two).size(), 2u);
    vxlfin();
    winfin();
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ---- Cursor input ------------------------------------------------------------

namespace {

// A plot on a thread of its own whose cursor routines the test thread
// answers as a user would, through XTest. Each job runs on the plot's
// thread; once it is about to start the test thread sends its input; once
// it returns its window's surface is kept for comparison with the pixels
// the server shows.
class InputPlot {
public:
    InputPlot()
    {
        // Each plot thread owns a record of its own.
        static const bool threads = [] {
            thrini(4);
            return true;
        }();
        (void)threads;
        thread_ = std::thread([this] { body(); });
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return window_ != 0; });
    }
    ~InputPlot()
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Window window() const { return window_; }

    // Runs job on the plot's thread and drive here (once the job waits for
    // input); false when the job did not end after drive while a step
    // would wait for a widget.
    bool run(std::function<void()> job, const std::function<void()> &drive = nullptr)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            job_ = std::move(job);
            started_ = finished_ = false;
        }
        changed_.notify_all();
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return started_; });
        }
        if (drive) {
            // The routine shows its picture and then waits: input sent
            // before that would be taken by the picture's update.
            wait_for_the_wait();
            drive();
        }
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, x11_drive::kShowWait, [this] { return finished_; });
    }
    // The window's surface after the last job (R, G, B rows).
    std::string surface() const { return surface_; }

private:
    // Whether the plot's thread sleeps in poll (the wait for events; a
    // round trip to the server polls only for a moment, and a thread woken
    // from poll but not yet run is still in the call, runnable).
    bool polling() const
    {
        const std::string task = "/proc/self/task/" + std::to_string(tid_);
        std::string stat;
        if (FILE *f = std::fopen((task + "/stat").c_str(), "r"); f != nullptr) {
            char buf[512];
            const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            stat.assign(buf, n);
            std::fclose(f);
        }
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos || stat.compare(name_end, 4, ") S ") != 0) return false;
        FILE *f = std::fopen((task + "/syscall").c_str(), "r");
        if (f == nullptr) return false;
        long call = -1;
        const bool read = std::fscanf(f, "%ld", &call) == 1;
        std::fclose(f);
#if defined(__x86_64__)
        return read && (call == 7 || call == 271); // poll, ppoll
#elif defined(__aarch64__)
        return read && call == 73; // ppoll
#else
        return false;
#endif
    }
    void wait_for_the_wait() const
    {
#if !defined(__x86_64__) && !defined(__aarch64__)
        std::this_thread::sleep_for(200ms);
        return;
#endif
        const auto until = std::chrono::steady_clock::now() + x11_drive::kShowWait;
        int quiet = 0;
        while (quiet < 8 && std::chrono::steady_clock::now() < until) {
            quiet = polling() ? quiet + 1 : 0;
            std::this_thread::sleep_for(5ms);
        }
    }

    void body()
    {
        tid_ = gettid();
        open_small_plot();
        csruni("PIXE");
        sendbf();
        {
            const std::lock_guard<std::mutex> hold(lock_);
            window_ = static_cast<Window>(getxid("WIND"));
        }
        changed_.notify_all();
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [this] { return quit_ || job_ != nullptr; });
                if (job_ == nullptr) break;
                job = std::move(job_);
                job_ = nullptr;
                started_ = true;
            }
            changed_.notify_all();
            job();
            const std::string surface = surface_rgb();
            {
                const std::lock_guard<std::mutex> hold(lock_);
                surface_ = surface;
                finished_ = true;
            }
            changed_.notify_all();
        }
        vxlfin();
        winfin();
        delglb();
    }

    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    Window window_ = 0;
    pid_t tid_ = 0;
    std::function<void()> job_;
    bool started_ = false, finished_ = false, quit_ = false;
    std::string surface_;
};

using Points = std::vector<std::pair<int, int>>;

Points points(const int *x, const int *y, int n)
{
    Points p;
    for (int i = 0; i < n; ++i) p.emplace_back(x[i], y[i]);
    return p;
}

// Where the pointer is over w.
std::pair<int, int> pointer_on(Display *d, Window w)
{
    Window root, child;
    int rx, ry, wx = -1, wy = -1;
    unsigned mask;
    XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {wx, wy};
}

} // namespace

// Each list loop driven through XTest, with its edge cases; after each the
// window shows its surface exactly (no band is left over the picture).
TEST(X11Cursor, ListLoopsTakeTheirPointsAndLeaveNoBand)
{
    x11_drive::Driver d;
    InputPlot plot;
    const Window w = plot.window();
    ASSERT_NE(w, 0u);
    const auto steps = [&](std::vector<std::string> lines) {
        return [&d, w, lines] {
            for (const std::string &l : lines) ASSERT_TRUE(d.step(w, l)) << l;
        };
    };
    int x[3] = {}, y[3] = {}, n = -1, overflow = -1;
    struct Case {
        const char *name;
        void (*routine)(int *, int *, int, int *, int *);
        std::vector<std::string> input;
        Points want;
        int overflow;
    } cases[] = {
        // Five clicks into room for three.
        {"csrpts",
         csrpts,
         {"click left 10 20", "click left 30 40", "click left 50 60", "click left 70 80", "click left 90 100",
          "click right 5 5"},
         {{10, 20}, {30, 40}, {50, 60}},
         1},
        // Moves before the press are dropped; the path starts there.
        {"csrmov",
         csrmov,
         {"move 10 10", "move 20 25", "press left 30 30", "move 40 35", "release left 50 40"},
         {{30, 30}, {40, 35}, {50, 40}},
         0},
        // Three vertices; the right button erases the rubber lines.
        {"csrpol",
         csrpol,
         {"click left 50 50", "click left 150 60", "click left 100 150", "click right 5 5"},
         {{50, 50}, {150, 60}, {100, 150}},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        n = overflow = -1;
        ASSERT_TRUE(plot.run([&] { c.routine(x, y, 3, &n, &overflow); }, steps(c.input)));
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
        EXPECT_EQ(overflow, c.overflow);
        EXPECT_EQ(points(x, y, n), c.want);
        EXPECT_EQ(rgb_of(d.grab(w)), plot.surface()) << "a band stayed on the window";
    }
    int px = -1, py = -1;
    ASSERT_TRUE(plot.run([&] { csrpt1(&px, &py); }, steps({"click left 77 66"})));
    EXPECT_EQ(px, 77);
    EXPECT_EQ(py, 66);
}

// The rubber rectangle and line show over the picture while dragged, never
// in the surface; a corner dragged beyond the window stays at the last
// position on the picture; once the loop ends the window shows its surface.
TEST(X11Cursor, RubberBandsShowWhileDraggedAndGoAfter)
{
    x11_drive::Driver d;
    InputPlot plot;
    const Window w = plot.window();
    ASSERT_NE(w, 0u);
    // The surface before any band.
    ASSERT_TRUE(plot.run([] {}));
    const std::string picture = plot.surface();
    ASSERT_EQ(rgb_of(d.grab(w)), picture);
    struct Case {
        const char *name;
        void (*routine)(int *, int *, int *, int *);
        std::vector<std::string> drag;
        const char *release;
        int want[4];
    } cases[] = {
        {"csrrec", csrrec, {"press left 50 50", "move 100 80", "move -30 -20"}, "release left -30 -20", {50, 50, 100, 80}},
        {"csrlin", csrlin, {"press left 20 30", "move 120 90"}, "release left 120 90", {20, 30, 120, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int v[4] = {-1, -1, -1, -1};
        bool band_seen = false;
        ASSERT_TRUE(plot.run([&] { c.routine(&v[0], &v[1], &v[2], &v[3]); },
                             [&] {
                                 for (const std::string &l : c.drag) ASSERT_TRUE(d.step(w, l));
                                 // The band reaches the server a moment after the
                                 // motion the plot's thread reads.
                                 for (int i = 0; i < 100 && !band_seen; ++i) {
                                     band_seen = rgb_of(d.grab(w)) != picture;
                                     if (!band_seen) std::this_thread::sleep_for(10ms);
                                 }
                                 ASSERT_TRUE(d.step(w, c.release));
                             }));
        EXPECT_TRUE(band_seen) << "the band was shown while dragged";
        EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(c.want, c.want + 4));
        EXPECT_EQ(plot.surface(), picture) << "the band reached the surface";
        EXPECT_EQ(rgb_of(d.grab(w)), picture) << "the band stayed on the window";
    }
}

// csrpos in STAN, SET, READ and GET, and csrkey: the pointer is put where
// asked (held to the clip window) and read where it is.
TEST(X11Cursor, PositionModesWarpAndReadThePointer)
{
    x11_drive::Driver d;
    InputPlot plot;
    const Window w = plot.window();
    ASSERT_NE(w, 0u);
    int x = 0, y = 0, key = -2;
    // SET places the pointer and returns; far outside it is held to the
    // clip window.
    ASSERT_TRUE(plot.run([&] {
        csrmod("SET", "POS");
        x = 100, y = 50;
        key = csrpos(&x, &y);
    }));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(pointer_on(d.display(), w), std::make_pair(100, 50));
    ASSERT_TRUE(plot.run([&] {
        x = 5000, y = -30;
        key = csrpos(&x, &y);
    }));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5000, -30));
    EXPECT_EQ(pointer_on(d.display(), w), std::make_pair(399, 0));
    // STAN places it and waits: a click there.
    std::pair<int, int> warped{-1, -1};
    ASSERT_TRUE(plot.run(
        [&] {
            csrmod("STAN", "POS");
            x = 120, y = 70;
            key = csrpos(&x, &y);
        },
        [&] {
            warped = pointer_on(d.display(), w);
            ASSERT_TRUE(d.step(w, "click left 130 75"));
        }));
    EXPECT_EQ(warped, std::make_pair(120, 70));
    EXPECT_EQ(key, 5);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(130, 75));
    // csrkey after a click gives 0.
    ASSERT_TRUE(plot.run([&] { key = csrkey(); }));
    EXPECT_EQ(key, 0);
    // READ waits where the pointer is; the driver's keys come with the
    // pointer at the window's middle.
    ASSERT_TRUE(plot.run(
        [&] {
            csrmod("READ", "POS");
            key = csrpos(&x, &y);
        },
        [&] { ASSERT_TRUE(d.step(w, "key ESCAPE")); }));
    EXPECT_EQ(key, 27);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150));
    // GET answers at once with the pointer and the last key, then 0.
    std::vector<int> keys;
    ASSERT_TRUE(plot.run([&] {
        csrmod("GET", "POS");
        x = y = 0;
        keys.push_back(csrpos(&x, &y));
        keys.push_back(csrkey());
        csrmod("READ", "POS");
    }));
    EXPECT_EQ(keys, (std::vector<int>{27, 0}));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150));
    ASSERT_TRUE(plot.run([&] { key = csrpos(&x, &y); }, [&] { ASSERT_TRUE(d.step(w, "key ESCAPE")); }));
    ASSERT_TRUE(plot.run([&] { keys = {csrkey(), csrkey()}; }));
    EXPECT_EQ(keys, (std::vector<int>{27, 0}));
}

// The shapes of setcsr (at once) and csrtyp (during a loop) are the cursor
// font's crosshair, left_ptr and sb_up_arrow, as the server shows them
// under the pointer (read back through XFixes).
TEST(X11Cursor, ShapesAreThoseOfTheCursorFont)
{
    x11_drive::Driver d;
    Display *dd = d.display();
    const x11_drive::CursorPicture cross = x11_drive::font_cursor_picture(dd, XC_crosshair);
    const x11_drive::CursorPicture arrow = x11_drive::font_cursor_picture(dd, XC_left_ptr);
    const x11_drive::CursorPicture up = x11_drive::font_cursor_picture(dd, XC_sb_up_arrow);
    ASSERT_FALSE(cross.argb.empty()) << "XFixes answers";
    ASSERT_FALSE(cross == arrow);
    ASSERT_FALSE(arrow == up);
    InputPlot plot;
    const Window w = plot.window();
    ASSERT_NE(w, 0u);
    const auto under_pointer = [&] {
        EXPECT_TRUE(d.step(w, "move 200 150"));
        EXPECT_TRUE(d.step(w, "move 201 150"));
        return x11_drive::cursor_picture(dd);
    };
    const struct {
        const char *keyword;
        const x11_drive::CursorPicture *shape;
    } shapes[] = {{"ARRO", &arrow}, {"VARR", &up}, {"CROS", &cross}};
    for (const auto &s : shapes) {
        SCOPED_TRACE(s.keyword);
        ASSERT_TRUE(plot.run([&] { setcsr(s.keyword); }));
        EXPECT_TRUE(under_pointer() == *s.shape);
    }
    // During a loop the pointer takes csrtyp's shape, and the class shape
    // (setcsr's) again after it.
    ASSERT_TRUE(plot.run([] { setcsr("ARRO"); }));
    bool during = false;
    int x[2], y[2], n = -1, overflow = -1;
    ASSERT_TRUE(plot.run(
        [&] {
            csrtyp("VARR");
            csrpts(x, y, 2, &n, &overflow);
        },
        [&] {
            for (int i = 0; i < 100 && !during; ++i) {
                during = under_pointer() == up;
                if (!during) std::this_thread::sleep_for(10ms);
            }
            ASSERT_TRUE(d.step(w, "click right 5 5"));
        }));
    EXPECT_TRUE(during);
    EXPECT_EQ(n, 0);
    d.sync();
    EXPECT_TRUE(under_pointer() == arrow);
}

// A burst of motion while csrmov drags: no point is lost before nmax.
TEST(X11Cursor, ABurstOfMotionLosesNoPoint)
{
    x11_drive::Driver d;
    InputPlot plot;
    const Window w = plot.window();
    ASSERT_NE(w, 0u);
    constexpr int kMoves = 2000;
    std::vector<int> x(kMoves + 10), y(kMoves + 10);
    int n = -1, overflow = -1;
    ASSERT_TRUE(plot.run([&] { csrmov(x.data(), y.data(), kMoves + 10, &n, &overflow); },
                         [&] {
                             ASSERT_TRUE(d.step(w, "press left 10 10"));
                             for (int i = 1; i <= kMoves; ++i) {
                                 // Every move goes somewhere else.
                                 const int px = 10 + i % 300, py = 10 + (i / 300) * 2 + i % 2;
                                 ASSERT_TRUE(d.step(w, "move " + std::to_string(px) + " " + std::to_string(py)));
                             }
                             const int last = kMoves;
                             ASSERT_TRUE(d.step(w, "release left " + std::to_string(10 + last % 300) + " " +
                                                       std::to_string(10 + (last / 300) * 2 + last % 2)));
                         }));
    // The server may add a motion to where the pointer already is with the
    // release: a point that is there already.
    ASSERT_GE(n, kMoves + 1);
    EXPECT_LE(n, kMoves + 2);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(std::make_pair(x[0], y[0]), std::make_pair(10, 10));
    for (int i = 1; i < n; ++i) {
        const int k = std::min(i, kMoves);
        ASSERT_EQ(x[i], 10 + k % 300) << i;
        ASSERT_EQ(y[i], 10 + (k / 300) * 2 + k % 2) << i;
    }
}

// The loop's window destroyed by another client, or the server killed,
// during a loop: the loop ends with nothing (n 0, overflow 0) and the
// outputs are written.
TEST(X11Cursor, AWindowGoneOrTheServerLostEndsTheLoopWithNothing)
{
    for (const bool kill_server : {false, true}) {
        SCOPED_TRACE(kill_server ? "server killed" : "window destroyed");
        // The driver's connection goes before the server: Xlib would end
        // the process for it.
        auto d = std::make_unique<x11_drive::Driver>();
        InputPlot plot;
        const Window w = plot.window();
        ASSERT_NE(w, 0u);
        int x[4] = {}, y[4] = {}, n = -1, overflow = -1;
        EXPECT_TRUE(plot.run([&] { csrpts(x, y, 2, &n, &overflow); },
                             [&] {
                                 ASSERT_TRUE(d->step(w, "click left 10 10"));
                                 ASSERT_TRUE(d->step(w, "click left 20 20"));
                                 ASSERT_TRUE(d->step(w, "click left 30 30"));
                                 if (!kill_server) {
                                     d->destroy(w);
                                     return;
                                 }
                                 d.reset();
                                 const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
                                 ASSERT_NE(pid, nullptr) << "run under tests/support/with_xvfb.sh";
                                 ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
                             }));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(overflow, 0);
    }
}
