/* The X11 back end under a display (run it under
 * tests/support/with_xvfb.sh): 20 screen plots of 1,000 points in a row,
 * each a process of its own, on a server that resets once its last client
 * leaves and has no other client (the slowest whole process, goal 0.2 s, and
 * every window created); presenting a full 1920 x 1080 window against
 * the raw MIT-SHM put of the same picture in the same run (goal: at most
 * 1.5 times, the conversion included), and a right-button press sent
 * through XTest from a second connection until the waiting thread's queue
 * gives it (goals: median at most 100 us, p99 at most 1 ms), and a
 * 1,000,000-point curve from vxlini to the picture shown after vxlfin
 * (winmod NONE; the back end syncs each present) against the same plot
 * written to PNG in the same run (goal: at most 2 times; best of three).
 *
 * The screen must hold two such windows side by side:
 *   tests/support/with_xvfb.sh --reset --size 3840x1080 bench_x11 [ROUNDS [POINTS]] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/window_system.h"
#include "vexlar.h"

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

constexpr int kWidth = 1920, kHeight = 1080;

// The raw figure: XShmPutImage of a full window and XSync, on a connection
// and window of its own, placed beside the back end's window (at x): a
// covered window would be clipped away by the server.
struct RawShm {
    Display *d = nullptr;
    Window w = 0;
    XImage *img = nullptr;
    XShmSegmentInfo info{};

    bool open(int x)
    {
        d = XOpenDisplay(nullptr);
        if (d == nullptr || !XShmQueryExtension(d)) return false;
        const int s = DefaultScreen(d);
        w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(d, w);
        XSync(d, False);
        img = XShmCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, nullptr, &info, kWidth, kHeight);
        info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        info.shmaddr = img->data = static_cast<char *>(shmat(info.shmid, nullptr, 0));
        XShmAttach(d, &info);
        XSync(d, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
        return true;
    }

    double put(int k)
    {
        std::memset(img->data, k * 37, static_cast<std::size_t>(img->bytes_per_line) * kHeight);
        const double t0 = now();
        XShmPutImage(d, w, DefaultGC(d, DefaultScreen(d)), img, 0, 0, 0, 0, kWidth, kHeight, False);
        XSync(d, False);
        return now() - t0;
    }

    ~RawShm()
    {
        if (img != nullptr) {
            XShmDetach(d, &info);
            img->data = nullptr;
            XDestroyImage(img);
            shmdt(info.shmaddr);
        }
        if (d != nullptr) XCloseDisplay(d);
    }
};

// Ours: a window of the back end whose whole surface changes before each
// present.
double back_end_present(VxWindow *w, int k)
{
    const std::size_t bytes = static_cast<std::size_t>(w->surface.bytes_per_row) * w->surface.height;
    std::memset(w->surface.pixels, 11 + k * 37, bytes);
    const double t0 = now();
    vx_ws_present(w);
    return now() - t0;
}

// From the XTest press of the right button on a second connection until
// the window's thread has the release from its queue.
std::vector<double> input_latency(VxWindow *w, int rounds)
{
    std::vector<double> t;
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr) return t;
    // The pointer over the window.
    XTestFakeMotionEvent(d, DefaultScreen(d), w->x + 50, w->y + 50, CurrentTime);
    XSync(d, False);
    VxEvent e;
    while (vx_ws_has_input()) vx_ws_get_event(&e, "bench");
    for (int k = 0; k < rounds; ++k) {
        const double t0 = now();
        XTestFakeButtonEvent(d, 3, True, CurrentTime);
        XTestFakeButtonEvent(d, 3, False, CurrentTime);
        XFlush(d);
        for (;;) {
            if (vx_ws_get_event(&e, "bench") != 1) break;
            if (e.kind == VxEventKind::RButtonUp) break;
        }
        t.push_back(now() - t0);
    }
    XCloseDisplay(d);
    return t;
}

double curve_plot(const char *device, const std::vector<double> &x, const std::vector<double> &y)
{
    const double t0 = now();
    metafl(device);
    if (std::strcmp(device, "PNG") == 0) {
        setfil("bench_x11.png");
        filmod("DELETE");
    } else {
        winsiz(853, 603);
    }
    imgfmt("RGB");
    vxlini();
    errmod("PROT", "OFF");
    if (std::strcmp(device, "XWIN") == 0) winmod("NONE");
    graf(0., 10., 0., 2., -1., 1., -1., 0.5);
    curve(x.data(), y.data(), static_cast<int>(x.size()));
    endgrf();
    vxlfin();
    return now() - t0;
}

double best_of_three(const char *device, const std::vector<double> &x, const std::vector<double> &y)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) best = std::min(best, curve_plot(device, x, y));
    return best;
}

// One plot of a run of processes: 1,000 points in a window; exit status 0
// when the window was created.
int one_plot()
{
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        x[i] = i;
        y[i] = std::sin(i / 100.0);
    }
    metafl("XWIN");
    winsiz(853, 603);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NONE");
    const int window = getxid("WIND");
    graf(0., 1000., 0., 200., -1., 1., -1., 0.5);
    curve(x.data(), y.data(), 1000);
    endgrf();
    vxlfin();
    return window > 0 ? 0 : 3;
}

// Plots in a row, each a whole process of this program (started before
// this process has connected to the server, which then has no client
// between two of them): the slowest and the number whose window was not
// created.
void plots_in_a_row(const char *self, int count)
{
    std::vector<double> times;
    int missing = 0;
    for (int k = 0; k < count; ++k) {
        char arg0[] = "bench_x11", arg1[] = "--one-plot";
        char *args[] = {arg0, arg1, nullptr};
        const double t0 = now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++missing;
        times.push_back(now() - t0);
    }
    std::printf("%-44s %8.3f s (goal 0.2)\n", "window plot, one process, slowest of 20", percentile(times, 1.0));
    std::printf("%-44s %8.3f s\n", "window plot, one process, median of 20", percentile(times, 0.5));
    std::printf("%-44s %8d (goal 0)\n", "plots whose window was not created", missing);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--one-plot") == 0) return one_plot();
    // First, while this process has no connection of its own.
    if (std::getenv("DISPLAY") != nullptr) plots_in_a_row("/proc/self/exe", 20);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int points = argc > 2 ? std::atoi(argv[2]) : 1000000;
    if (rounds < 1 || std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_x11: run it on a display (tests/support/with_xvfb.sh)\n");
        return 1;
    }
    if (vx_ws_backend() != VxBackend::X11) {
        std::fprintf(stderr, "bench_x11: the X11 back end did not load: %s\n", vx_ws_choice_reason());
        return 1;
    }
    const VxScreenInfo screen = vx_ws_screen_info();
    if (screen.width < 2 * kWidth || screen.height < kHeight) {
        std::fprintf(stderr, "bench_x11: the screen must hold two 1920 x 1080 windows side by side "
                             "(with_xvfb.sh --size 3840x1080)\n");
        return 1;
    }
    // The curves first: once a window has come and gone, the process's
    // later allocations fault their pages in differently, and a PNG plot
    // that follows takes 2 to 3 times as long here.
    if (points >= 2) {
        std::vector<double> x(static_cast<std::size_t>(points)), y(x.size());
        for (int i = 0; i < points; ++i) {
            x[i] = 10.0 * i / (points - 1);
            y[i] = std::sin(x[i] * 7.0) * std::exp(-0.2 * x[i]);
        }
        const double png = best_of_three("PNG", x, y), xwin = best_of_three("XWIN", x, y);
        winfin();
        std::remove("bench_x11.png");
        std::printf("%-44s %8.3f s\n", "curve, PNG", png);
        std::printf("%-44s %8.3f s\n", "curve, XWIN shown on the display", xwin);
        std::printf("%-44s %8.2f x (goal 2)\n", "XWIN / PNG", xwin / png);
    }
    VxWindow *w = vx_ws_open(VxWindowSpec{0, 0, kWidth, kHeight, "bench_x11", true, false}, 4);
    RawShm raw_window;
    if (w == nullptr || !raw_window.open(kWidth)) return 1;
    // Rounds alternate between the two, so that the machine's load falls on
    // both alike.
    std::vector<double> raw, ours;
    for (int k = 0; k < rounds; ++k) {
        raw.push_back(raw_window.put(k));
        ours.push_back(back_end_present(w, k));
    }
    const double raw_ms = percentile(raw, 0.5) * 1e3, ours_ms = percentile(ours, 0.5) * 1e3;
    std::printf("%-44s %8.3f ms\n", "present 1920 x 1080, raw XShmPutImage", raw_ms);
    std::printf("%-44s %8.3f ms\n", "present 1920 x 1080, the back end", ours_ms);
    std::printf("%-44s %8.2f x (goal 1.5)\n", "back end / raw", ours_ms / raw_ms);
    const std::vector<double> input = input_latency(w, rounds);
    if (!input.empty()) {
        std::printf("%-44s %8.1f us (goal 100)\n", "XTest right button to the queue, median",
                    percentile(input, 0.5) * 1e6);
        std::printf("%-44s %8.1f us (goal 1000)\n", "XTest right button to the queue, p99",
                    percentile(input, 0.99) * 1e6);
    }
    vx_ws_close_window(w);
    return 0;
}
