// GL windows whose server goes away while their context is being made, or
// while they wait: the client's side of the context is destroyed all the
// same. The test program
// stands in front of libGL for glXCreateContext and glXDestroyContext
// (exported from the program, so the X11 plug-in's calls come here first):
// both go on to libGL, and the contexts made and not yet destroyed are
// counted; when asked, the server is killed right after a context was made.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"
#include "support/record.h"
#include "support/x11_drive.h"
#include "vexlar.h"

namespace {

std::mutex g_lock;
std::set<GLXContext> g_live;        // made by libGL and not destroyed
std::atomic<bool> g_kill_next{false};

void *real_gl(const char *name)
{
    void *lib = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    void *f = lib != nullptr ? dlsym(lib, name) : nullptr;
    return f != nullptr ? f : dlsym(RTLD_NEXT, name);
}

// Kills the test's Xvfb and waits until it is gone (a zombie has closed
// its connections).
void kill_server()
{
    const char *pid = std::getenv("VEXLAR_TEST_XVFB_PID");
    if (pid == nullptr || kill(std::atoi(pid), SIGKILL) != 0) return;
    const std::string stat = std::string("/proc/") + pid + "/stat";
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(stat);
        std::string line;
        if (!std::getline(in, line)) return;
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

extern "C" GLXContext glXCreateContext(Display *d, XVisualInfo *v, GLXContext share, Bool direct)
{
    using Create = GLXContext (*)(Display *, XVisualInfo *, GLXContext, Bool);
    static const auto real = reinterpret_cast<Create>(real_gl("glXCreateContext"));
    const GLXContext c = real(d, v, share, direct);
    if (c != nullptr) {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_live.insert(c);
    }
    if (g_kill_next.exchange(false)) kill_server();
    return c;
}

extern "C" void glXDestroyContext(Display *d, GLXContext c)
{
    using Destroy = void (*)(Display *, GLXContext);
    static const auto real = reinterpret_cast<Destroy>(real_gl("glXDestroyContext"));
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_live.erase(c);
    }
    real(d, c);
}

// The server dies between the context and its first use: the plot is told
// that no context could be made, and the context goes.
TEST(X11GlLoss, TheContextGoesWithAServerLostWhileItIsMade)
{
    ASSERT_NE(std::getenv("VEXLAR_TEST_XVFB_PID"), nullptr) << "run under tests/support/with_xvfb.sh";
    // A window first, to see that the stand-ins are called at all.
    fresh_record();
    metafl("GL");
    winsiz(120, 90);
    vxlini();
    errmod("PROT", "OFF");
    winmod("NOHO");
    ASSERT_EQ(qqgglb()->win_record->win_opengl, 1) << "a GLX context on Xvfb";
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        ASSERT_EQ(g_live.size(), 1u) << "glXCreateContext is not reached through the test program";
    }
    vxlfin();
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        ASSERT_TRUE(g_live.empty());
    }

    g_kill_next = true;
    vx_ws_clear_last_message();
    fresh_record();
    metafl("GL");
    winsiz(120, 90);
    vxlini();
    winmod("NOHO");
    EXPECT_FALSE(g_kill_next);
    const std::string box = vx_ws_last_message_text();
    EXPECT_EQ(box.rfind("Can't create an OPENGL rendering context:", 0), 0u) << box;
    vxlfin();
    const std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_TRUE(g_live.empty()) << g_live.size() << " context(s) left";
}

// The server dies while a GL window waits for its click: the wait ends and
// the window's context goes with it.
TEST(X11GlLoss, TheContextGoesWithAServerLostUnderItsWindow)
{
    ASSERT_NE(std::getenv("VEXLAR_TEST_XVFB_PID"), nullptr) << "run under tests/support/with_xvfb.sh";
    thrini(2);
    int opengl = -1;
    auto plot = std::async(std::launch::async, [&] {
        fresh_record();
        metafl("GL");
        winsiz(200, 150);
        vxlini();
        errmod("PROT", "OFF");
        opengl = qqgglb()->win_record->win_opengl;
        vxlfin();
        delglb();
    });
    {
        x11_drive::Driver d;
        ASSERT_NE(d.find("VEXLAR GL 1 / Click MB2 to continue ..."), 0u);
    }
    kill_server();
    ASSERT_EQ(plot.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(opengl, 1);
    const std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_TRUE(g_live.empty()) << g_live.size() << " context(s) left";
}
