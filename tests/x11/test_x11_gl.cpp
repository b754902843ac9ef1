// OpenGL windows on an X server with GLX (Mesa's llvmpipe under Xvfb): the
// GL device's picture against the same plot drawn through the surface
// path, pixels written and read back, a transparency group's blend, two GL
// windows with their own contexts, and contexts released when the windows
// close.
#include <gtest/gtest.h>


#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/gl_facade.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "support/child.h"
#include "support/record.h"
#include "support/x11_drive.h"

#include <X11/Xlib.h>
#include "vexlar.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

// The standard page: axes and a curve, lines of several widths and
// styles, filled and hatched areas, markers, vector-font text and a
// clipped circle.
void standard_page()
{
    graf(0, 4, 0, 1, 0, 3, 0, 1);
    const double x[] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, y[] = {0, 2.5, 0.4, 2.9, 1.1, 1.9, 0.2, 2.2, 1.5};
    color("RED");
    incmrk(1);
    marker(16);
    curve(x, y, 9);
    color("GREEN");
    marker(3);
    const double y2[] = {3, 2.6, 2.2, 1.8, 1.4, 1.0, 0.6, 0.3, 0.1};
    curve(x, y2, 9);
    color("BLUE");
    shdpat(16);
    rlrec(0.2, 0.2, 0.8, 0.6);
    shdpat(5);
    rlrec(2.2, 0.2, 0.8, 0.6);
    color("MAGENTA");
    shdpat(16);
    const double px[] = {3.1, 3.9, 3.5, 3.3}, py[] = {2.3, 2.4, 2.9, 2.6};
    rlarea(px, py, 4);
    color("FORE");
    complx();
    height(30);
    messag("GL page 123", 300, 150);
    dashl();
    rline(0, 3, 4, 0);
    solid();
    rlcirc(2, 1.5, 0.9);
    endgrf();
}

void open_plot(const char *device)
{
    fresh_record();
    metafl(device);
    winsiz(kWidth, kHeight);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
}

// The surface path's picture of the GL device: a headless process whose
// GL set-up fails, so that its window draws through its surface.
std::vector<uint8_t> surface_path_picture(void (*page)())
{
    const ChildResult child = run_child([page] {
        setenv("VEXLAR_WINDOWS", "headless", 1);
        static const VxGlCalls none{};
        vx_headless_set_opengl(&none, VX_GL_NO_FORMAT);
        open_plot("GL");
        page();
        vxlfin();
        VxWindow *w = nullptr;
        if (vx_headless_windows(&w, 1) != 1) return 1;
        for (int y = 0; y < w->surface.height; ++y)
            for (int x = 0; x < w->surface.width; ++x)
                std::fwrite(w->surface.pixels + y * w->surface.bytes_per_row + 4 * x, 1, 3, stdout);
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0);
    return std::vector<uint8_t>(child.out.begin(), child.out.end());
}

x11_drive::Picture grab(const char *title)
{
    x11_drive::Driver d;
    const Window w = d.find(title);
    EXPECT_NE(w, 0u) << title;
    return w != 0 ? d.grab(w) : x11_drive::Picture{};
}

const uint8_t *at(const std::vector<uint8_t> &rgb, int x, int y) { return rgb.data() + 3 * (y * kWidth + x); }

} // namespace

TEST(X11Gl, PageMatchesTheSurfacePath)
{
    const std::vector<uint8_t> reference = surface_path_picture(standard_page);
    ASSERT_EQ(reference.size(), 3u * kWidth * kHeight);
    open_plot("GL");
    PlotState *s = qqgglb();
    ASSERT_EQ(s->dev_code, DEV_GL);
    ASSERT_EQ(s->win_record->win_opengl, 1) << "a GLX context on Xvfb";
    standard_page();
    vxlfin();
    const x11_drive::Picture shown = grab("VEXLAR GL 1");
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    // Pixels that differ lie along the edges of what is drawn: the GL pixel
    // shows a colour that the surface path has at most one pixel away.
    int differing = 0, off_edge = 0, drawn = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t *g = at(shown.rgb, x, y), *r = at(reference, x, y);
            drawn += (r[0] | r[1] | r[2]) != 0 ? 1 : 0;
            if (std::memcmp(g, r, 3) == 0) continue;
            ++differing;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kWidth && v < kHeight && std::memcmp(g, at(reference, u, v), 3) == 0;
                }
            off_edge += near ? 0 : 1;
        }
    std::printf("drawn %d, differing %d, off edge %d\n", drawn, differing, off_edge);
    EXPECT_GT(drawn, 5000);
    // At most 1 % of the picture differs (0.25 % here), and at most one in
    // twenty differing pixels (one in sixty here) is no shifted edge.
    EXPECT_LE(differing, kWidth * kHeight / 100);
    EXPECT_LE(off_edge, differing / 20);
    winfin();
}

namespace {

// Window-font text: two faces and sizes, upright and turned, with letters
// that reach above and below the base line and a mapped accented letter.
void window_font_page()
{
    color("FORE");
    height(60);
    winfnt("Arial");
    messag("Vexlar GL 123", 200, 300);
    height(120);
    winfnt("Times Bold");
    messag("Agy{}", 300, 700);
    angle(30);
    height(90);
    winfnt("Courier");
    messag("turned", 1300, 1900);
}

struct Ink {
    int count = 0, x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
};

bool inked(const std::vector<uint8_t> &rgb, int x, int y)
{
    const uint8_t *p = at(rgb, x, y);
    return (p[0] | p[1] | p[2]) != 0;
}

// The pixels of a that have no ink of b within one pixel.
int far_from(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, Ink *ink)
{
    int far = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!inked(a, x, y)) continue;
            ++ink->count;
            ink->x0 = std::min(ink->x0, x), ink->x1 = std::max(ink->x1, x);
            ink->y0 = std::min(ink->y0, y), ink->y1 = std::max(ink->y1, y);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kWidth && v < kHeight && inked(b, u, v);
                }
            far += near ? 0 : 1;
        }
    return far;
}

} // namespace

// Window-font characters on a GL window (display lists of the outlines)
// land where the other windows draw them: every inked pixel of either
// picture has ink of the other within one pixel, and the inked boxes
// agree within one pixel.
TEST(X11Gl, WindowFontTextLandsWhereTheOtherWindowsDrawIt)
{
    const std::vector<uint8_t> reference = surface_path_picture(window_font_page);
    ASSERT_EQ(reference.size(), 3u * kWidth * kHeight);
    open_plot("GL");
    ASSERT_EQ(qqgglb()->win_record->win_opengl, 1) << "a GLX context on Xvfb";
    window_font_page();
    vxlfin();
    const x11_drive::Picture shown = grab("VEXLAR GL 1");
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    Ink gl, surface;
    const int gl_far = far_from(shown.rgb, reference, &gl), surface_far = far_from(reference, shown.rgb, &surface);
    std::printf("ink: GL %d in (%d %d %d %d), surface %d in (%d %d %d %d); far: %d, %d\n", gl.count, gl.x0, gl.y0,
                gl.x1, gl.y1, surface.count, surface.x0, surface.y0, surface.x1, surface.y1, gl_far, surface_far);
    EXPECT_GT(surface.count, 1000);
    EXPECT_EQ(gl_far, 0);
    EXPECT_EQ(surface_far, 0);
    EXPECT_NEAR(gl.count, surface.count, surface.count / 10);
    EXPECT_NEAR(gl.x0, surface.x0, 1);
    EXPECT_NEAR(gl.x1, surface.x1, 1);
    EXPECT_NEAR(gl.y0, surface.y0, 1);
    EXPECT_NEAR(gl.y1, surface.y1, 1);
    winfin();
}

// A GL window covered and uncovered shows its picture again as soon as its
// thread looks at its events.
TEST(X11Gl, UncoveredWindowIsRepainted)
{
    open_plot("GL");
    ASSERT_EQ(qqgglb()->win_record->win_opengl, 1);
    standard_page();
    vxlfin();
    x11_drive::Driver d;
    const Window w = d.find("VEXLAR GL 1");
    ASSERT_NE(w, 0u);
    const x11_drive::Picture shown = d.grab(w);
    ASSERT_EQ(shown.width, kWidth);
    d.uncover(d.cover(w));
    EXPECT_NE(d.grab(w).rgb, shown.rgb) << "the cover's pixels stay until the window repaints";
    bool painted = false;
    for (int i = 0; i < 200 && !painted; ++i) {
        painted = vx_ws_dispatch_pending();
        if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(painted) << "the exposed window was painted";
    EXPECT_EQ(d.grab(w).rgb, shown.rgb);
    winfin();
}

TEST(X11Gl, PixelRoutinesRoundTrip)
{
    open_plot("GL");
    imgmod("RGB");
    ASSERT_EQ(qqgglb()->win_record->win_opengl, 1);
    imgini();
    // Single pixels in explicit colours, at the corners and inside.
    const int points[][2] = {{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {123, 45}};
    for (int i = 0; i < 5; ++i) {
        const int colour = 0x01000000 | ((40 * i) << 16) | ((200 - 30 * i) << 8) | (10 + 50 * i);
        wpixel(points[i][0], points[i][1], colour);
        int back = 0;
        rpixel(points[i][0], points[i][1], &back);
        EXPECT_EQ(back, colour) << i;
    }
    // Rows: written with wpxrow, read with rpxrow and, as a block, rpixls.
    std::vector<uint8_t> rows(3 * 50 * 4);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    for (int j = 0; j < 4; ++j) wpxrow(rows.data() + 3 * 50 * j, 200, 100 + j, 50);
    std::vector<uint8_t> back(3 * 50);
    rpxrow(back.data(), 200, 102, 50);
    EXPECT_EQ(back, std::vector<uint8_t>(rows.begin() + 2 * 150, rows.begin() + 3 * 150));
    std::vector<uint8_t> block(rows.size());
    rpixls(block.data(), 200, 100, 50, 4);
    EXPECT_EQ(block, rows);
    imgfin();
    // The window's picture in the own image format is the GL picture:
    // rows of R, G, B, top first, after the header.
    char dir[] = "/tmp/vx_x11_gl_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/gl.img";
    rimage(file.c_str());
    std::vector<uint8_t> saved;
    if (FILE *f = std::fopen(file.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) saved.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    std::remove(file.c_str());
    rmdir(dir);
    const std::size_t picture = 3u * kWidth * kHeight;
    ASSERT_EQ(saved.size(), 80 + picture);
    // The header: the OpenGL tag, and R, G, B rows of colour depth 24 on a
    // screen of 32 bits a pixel.
    char header[81];
    std::snprintf(header, sizeof header, "!Bitmap VEXLAR GL   %5d %5d %5d %5d %5d %5d %5d %5d %5d       ", kWidth,
                  kHeight, 24, 3 * kWidth, 24, 32, 0, 5, 0);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 80), header);
    const uint8_t *rows_start = saved.data() + 80;
    EXPECT_EQ(std::vector<uint8_t>(rows_start + 3 * (101 * kWidth + 200), rows_start + 3 * (101 * kWidth + 250)),
              std::vector<uint8_t>(rows.begin() + 150, rows.begin() + 300));
    vxlfin();
    // What the window shows is what was written.
    const x11_drive::Picture shown = grab("VEXLAR GL 1");
    ASSERT_EQ(shown.width, kWidth);
    EXPECT_EQ(std::vector<uint8_t>(at(shown.rgb, 200, 101), at(shown.rgb, 200, 101) + 150),
              std::vector<uint8_t>(rows.begin() + 150, rows.begin() + 300));
    const uint8_t *p = at(shown.rgb, 123, 45);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{210, 80, 160}));
    winfin();
}

TEST(X11Gl, TransparencyGroupBlends)
{
    fresh_record();
    metafl("GL");
    scrmod("REVERS");
    winsiz(kWidth, kHeight);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    PlotState *s = qqgglb();
    ASSERT_EQ(s->win_record->win_opengl, 1);
    // Blue under the left half of the group, the white page under the rest.
    color("BLUE");
    shdpat(16);
    const int bx[4] = {200, 1400, 1400, 200}, by[4] = {300, 300, 1500, 1500};
    areaf(bx, by, 4);
    tprval(0.4);
    tprini();
    const int alpha = s->win_record->dev_alpha;
    color("RED");
    const int rx[4] = {800, 2200, 2200, 800}, ry[4] = {600, 600, 1200, 1200};
    areaf(rx, ry, 4);
    tprfin();
    vxlfin();
    const x11_drive::Picture shown = grab("VEXLAR GL 1");
    ASSERT_EQ(shown.width, kWidth);
    // The blend of a layer pixel s over d at alpha a: d + ((a + 1)(s - d)) >> 8.
    const auto blend = [alpha](int d, int src) { return d + (((alpha + 1) * (src - d)) >> 8); };
    struct Probe {
        int x, y;
        int r, g, b;
    } probes[] = {
        // Plot units to pixels: 400 / 2970 of a unit; blue covers pixels
        // 27..188 x 40..202, red 108..296 x 81..162.
        {350, 250, 255, 255, 255},                                 // the page alone
        {60, 100, 0, 0, 255},                                      // blue alone
        {150, 120, blend(0, 255), blend(0, 0), blend(255, 0)},     // red over blue
        {250, 120, blend(255, 255), blend(255, 0), blend(255, 0)}, // red over the page
    };
    const int pw = s->win_record->dev_pixel_width;
    EXPECT_EQ(pw, kWidth);
    for (const Probe &p : probes) {
        const uint8_t *c = at(shown.rgb, p.x, p.y);
        EXPECT_LE(std::abs(c[0] - p.r), 1) << p.x << "," << p.y;
        EXPECT_LE(std::abs(c[1] - p.g), 1) << p.x << "," << p.y;
        EXPECT_LE(std::abs(c[2] - p.b), 1) << p.x << "," << p.y;
    }
    winfin();
}

TEST(X11Gl, TwoWindowsKeepTheirOwnContextsAndPictures)
{
    open_plot("GL");
    WindowSet *set = qqgglb()->win_record->win_set;
    opnwin(2);
    ASSERT_NE(set->win_slots[0].slot_gl_context, nullptr);
    ASSERT_NE(set->win_slots[1].slot_gl_context, nullptr);
    const int fx[4] = {0, 2970, 2970, 0}, fy[4] = {0, 0, 2100, 2100};
    shdpat(16);
    color("BLUE");
    areaf(fx, fy, 4);
    selwin(1);
    EXPECT_EQ(vx_ws_gl_current(), set->win_slots[0].slot_gl_context);
    color("RED");
    areaf(fx, fy, 4);
    // Shown once, then drawn on: the back buffer keeps what it had.
    sendbf();
    color("YELLOW");
    const int yx[4] = {2000, 2970, 2970, 2000};
    areaf(yx, fy, 4);
    selwin(2);
    color("GREEN");
    const int gx[4] = {0, 1000, 1000, 0};
    areaf(gx, fy, 4);
    selwin(1);
    vxlfin();
    const x11_drive::Picture one = grab("VEXLAR GL 1"), two = grab("VEXLAR GL 2");
    ASSERT_EQ(one.width, kWidth);
    ASSERT_EQ(two.width, kWidth);
    EXPECT_EQ((std::vector<int>{at(one.rgb, 10, 10)[0], at(one.rgb, 10, 10)[1], at(one.rgb, 10, 10)[2]}),
              (std::vector<int>{255, 0, 0}));
    EXPECT_EQ((std::vector<int>{at(one.rgb, 390, 10)[0], at(one.rgb, 390, 10)[1], at(one.rgb, 390, 10)[2]}),
              (std::vector<int>{255, 255, 0}));
    EXPECT_EQ((std::vector<int>{at(two.rgb, 10, 10)[0], at(two.rgb, 10, 10)[1], at(two.rgb, 10, 10)[2]}),
              (std::vector<int>{0, 255, 0}));
    EXPECT_EQ((std::vector<int>{at(two.rgb, 390, 10)[0], at(two.rgb, 390, 10)[1], at(two.rgb, 390, 10)[2]}),
              (std::vector<int>{0, 0, 255}));
    winfin();
    EXPECT_EQ(vx_ws_gl_current(), nullptr);
    EXPECT_EQ(set->win_slots[0].slot_gl_context, nullptr);
}

namespace {

// The top-level windows of the display.
int top_level_windows()
{
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr) return -1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    if (children != nullptr) XFree(children);
    XCloseDisplay(d);
    return static_cast<int>(n);
}

} // namespace

// Opening and closing GL windows again and again leaves nothing behind:
// no context current, no window on the server. (The resident size over 100
// such cycles is a figure of bench/bench_gl.c: the sanitizer's own books
// grow with every context Mesa makes, so this build cannot show it.)
TEST(X11Gl, ClosingReleasesContextsAndWindows)
{
    const int before = top_level_windows();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 8; ++i) {
        fresh_record();
        metafl("GL");
        winsiz(120, 90);
        vxlini();
        errmod("PROT", "OFF");
        winmod(i % 2 == 0 ? "NONE" : "NOHO");
        opnwin(2);
        const double x[] = {0, 1000, 2000}, y[] = {0, 1500, 300};
        curve(x, y, 3);
        ASSERT_NE(vx_ws_gl_current(), nullptr);
        if (i % 4 == 0) clswin(2);
        vxlfin();
        // NOHO closed the windows itself; NONE leaves them to winfin.
        if (i % 2 == 0) {
            EXPECT_NE(vx_ws_gl_current(), nullptr) << i;
            winfin();
        }
        EXPECT_EQ(vx_ws_gl_current(), nullptr) << i;
        EXPECT_EQ(top_level_windows(), before) << i;
    }
}

// The server goes away while a GL window waits: the wait ends, the contexts
// are let go without a server, and a later plot is drawn off screen.
TEST(X11GlBadInput, AServerKilledUnderAGlWindow)
{
    thrini(4);
    const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
    ASSERT_NE(pid, nullptr) << "run under tests/support/with_xvfb.sh";
    std::string box;
    int opengl = -1;
    auto plot = std::async(std::launch::async, [&] {
        fresh_record();
        metafl("GL");
        winsiz(200, 150);
        vxlini();
        errmod("PROT", "OFF");
        opengl = qqgglb()->win_record->win_opengl;
        const double x[] = {0, 1000, 2000}, y[] = {0, 1500, 300};
        curve(x, y, 3);
        vxlfin();
        vx_ws_clear_last_message();
        fresh_record();
        metafl("GL");
        winsiz(200, 150);
        vxlini();
        winmod("NOHO");
        box = vx_ws_last_message_text();
        curve(x, y, 3);
        vxlfin();
        delglb();
    });
    {
        x11_drive::Driver d;
        ASSERT_NE(d.find("VEXLAR GL 1 / Click MB2 to continue ..."), 0u);
    }
    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
    ASSERT_EQ(plot.wait_for(x11_drive::kShowWait), std::future_status::ready);
    EXPECT_EQ(opengl, 1);
    EXPECT_EQ(box.rfind("Window cannot be created: ", 0), 0u) << box;
}
