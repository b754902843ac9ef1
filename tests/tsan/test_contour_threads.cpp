// Contour points traced by several threads at once, each in its own record:
// the visited masks and counters of one thread never meet another's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/threads.h"
#include "vexlar.h"

namespace {

// The lines of level zlev of x^2 + k y^2 on 60 x 60 points: the points and
// the line counts one after the other.
std::vector<double> trace(double k, double zlev)
{
    std::vector<double> g(60), z;
    for (int i = 0; i < 60; ++i) g[i] = -2 + 4.0 * i / 59;
    for (double u : g)
        for (double v : g) z.push_back(u * u + k * v * v);
    std::vector<double> xp(4000), yp(4000);
    std::vector<int> iray(20);
    int nlins = 0;
    conpts(g.data(), 60, g.data(), 60, z.data(), zlev, xp.data(), yp.data(), 4000, iray.data(), 20, &nlins);
    std::vector<double> out(xp.begin(), xp.end());
    out.insert(out.end(), yp.begin(), yp.end());
    out.insert(out.end(), iray.begin(), iray.begin() + nlins);
    return out;
}

} // namespace

TEST(ThreadModeRaces, ContourPointsInEveryThread)
{
    std::vector<std::vector<double>> want;
    for (int i = 0; i < 8; ++i) want.push_back(trace(1 + 0.25 * i, 1.5));
    // Without the record of the traces above: thrini refuses to start
    // after a routine made one, and the threads would share it.
    delglb();
    thrini(8);
    std::atomic<int> bad{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i)
        ts.emplace_back([i, &want, &bad] {
            for (int round = 0; round < 5; ++round)
                if (trace(1 + 0.25 * i, 1.5) != want[i]) ++bad;
            delglb();
        });
    for (auto &t : ts) t.join();
    thrfin();
    EXPECT_EQ(bad.load(), 0);
}
