// User projections in thread mode: each thread registers its own
// projection and draws a map with it while the other thread draws its own.
// Each file must be the map that its thread draws alone: a projection
// kept per process would give both files the projection registered last.
// Thread mode is for the whole process, so the case runs in a child.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "support/capture.h"
#include "vexlar.h"

namespace {

void flat(double *x, double *y)
{
    *x = *x * 4;
    *y = *y * 4;
}

void bent(double *x, double *y)
{
    const double r = 400 - 3 * *y;
    const double a = *x * 3.14159265358979 / 400;
    *x = r * std::sin(a);
    *y = 600 - r * std::cos(a);
}

void draw_map(ProjectionCallback fn, const std::string &file)
{
    metafl("VXMF");
    setfil(file.c_str());
    filmod("DELE");
    vxlini();
    errmod("PROT", "OFF");
    setcbk(fn, "MYPR");
    projct("MYPR");
    grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
    gridmp(1, 1);
    const double xs[] = {-150, -60, 30, 120};
    const double ys[] = {-60, 40, -20, 70};
    curvmp(xs, ys, 4);
    endgrf();
    vxlfin();
}

// Steps of the two threads: 0 A draws alone, 1 B draws alone, 2 both at
// once.
struct Turns {
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    int ready = 0;

    void wait_for(int s)
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return step >= s; });
    }
    void advance()
    {
        {
            std::lock_guard<std::mutex> l(m);
            ++step;
        }
        cv.notify_all();
    }
    // Both threads leave together.
    void meet()
    {
        std::unique_lock<std::mutex> l(m);
        if (++ready == 2)
            cv.notify_all();
        else
            cv.wait(l, [&] { return ready == 2; });
    }
};

int child(const std::string &dir)
{
    thrini(2);
    Turns turns;
    std::thread a([&] {
        draw_map(flat, dir + "/a1.met");
        turns.advance();
        turns.wait_for(2);
        turns.meet();
        for (int i = 0; i < 5; ++i)
            draw_map(flat, dir + "/a2.met");
    });
    std::thread b([&] {
        turns.wait_for(1);
        draw_map(bent, dir + "/b1.met");
        turns.advance();
        turns.meet();
        for (int i = 0; i < 5; ++i)
            draw_map(bent, dir + "/b2.met");
    });
    a.join();
    b.join();
    thrfin();
    return 0;
}

TEST(ThreadProjections, EachThreadDrawsWithItsOwnProjection)
{
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        _exit(child(dir));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string a1 = read_file(dir + "/a1.met"), b1 = read_file(dir + "/b1.met");
    EXPECT_FALSE(a1.empty());
    EXPECT_NE(a1, b1) << "the two projections draw different maps";
    EXPECT_EQ(read_file(dir + "/a2.met"), a1) << "thread A's map drawn beside thread B's";
    EXPECT_EQ(read_file(dir + "/b2.met"), b1) << "thread B's map drawn beside thread A's";
    for (const char *f : {"a1", "a2", "b1", "b2"})
        std::remove((dir + "/" + f + ".met").c_str());
    rmdir(dir.c_str());
}

} // namespace
