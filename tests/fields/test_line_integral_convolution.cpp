// Line integral convolution: the texture against its independent
// generator, and what licpts writes for constant textures, vanishing
// fields, the fast mode and the scaling by length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "support/capture.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// The texture is pinned twice: eight literal values of a 1 by 8 call, then a 64 by 64 call
// compared element by element with a separate Python generator.
TEST(LineIntegralConvolution, TextureValues)
{
    std::vector<int> row(8, -1);
    txture(row.data(), 1, 8);
    EXPECT_EQ(row, (std::vector<int>{0, 34, 193, 117, 136, 56, 12, 173}));

    std::vector<std::string> lines;
    ASSERT_TRUE(run_python_reference("tests/fields/texture_reference.py", "64 64", lines));
    // One element more than the texture needs. It must still hold -1 after the call, which catches
    // a write past the end.
    std::vector<int> big(64 * 64 + 1, -1);
    txture(big.data(), 64, 64);
    // The loop below takes its bound from the Python output, so the count has to match before it
    // indexes big.
    ASSERT_EQ(lines.size(), 64u * 64u);
    for (std::size_t k = 0; k < lines.size(); ++k) ASSERT_EQ(big[k], std::stoi(lines[k])) << k;
    EXPECT_EQ(big.back(), -1);
    // The same texture at every call.
    std::vector<int> again(64 * 64);
    txture(again.data(), 64, 64);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), big.begin()));
}

// What one licpts call left behind, with grid point (i, j) at i * ny + j. An element still at -5
// was not written.
struct Lic {
    std::vector<int> hits;
    std::vector<double> mean;
    std::string out;
};

// A field over nx by ny grid points in grid-index coordinates.
Lic lic_of(int nx, int ny, const std::function<void(double, double, double *, double *)> &f,
           const std::vector<int> &tex, const std::function<void()> &setup = nullptr)
{
    std::vector<double> u, v;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            double a, b;
            f(i, j, &a, &b);
            u.push_back(a);
            v.push_back(b);
        }
    Lic r;
    r.hits.assign(static_cast<std::size_t>(nx * ny), -5);
    r.mean.assign(static_cast<std::size_t>(nx * ny), -5);
    metafl("VIRT");
    vxlini();
    if (setup) setup();
    // Only licpts runs inside the capture. A message from setup does not reach r.out, which is why
    // RefusedCalls runs its own session.
    r.out = capture_stdout([&] { licpts(u.data(), v.data(), nx, ny, tex.data(), r.hits.data(), r.mean.data()); });
    vxlfin();
    return r;
}

// Rotation about (15.1, 15.2) with a speed equal to the distance from that centre. The centre lies
// between grid points, so no grid point has a zero vector.
void vortex(double x, double y, double *u, double *v)
{
    *u = -(y - 15.2);
    *v = x - 15.1;
}

TEST(LineIntegralConvolution, ConstantTextureAndVanishingField)
{
    // Averaging a constant gives the constant however long the streamline is, so any other mean
    // points to a wrong sum or divisor.
    const std::vector<int> hundred(32 * 32, 100);
    const Lic flat = lic_of(32, 32, vortex, hundred);
    EXPECT_EQ(flat.out, "");
    int reached = 0;
    for (std::size_t k = 0; k < flat.hits.size(); ++k) {
        if (flat.hits[k] == 0) {
            EXPECT_EQ(flat.mean[k], 0.0);
            continue;
        }
        ++reached;
        EXPECT_NEAR(flat.mean[k], 100.0, 1e-9) << k;
    }
    // Without this bound the loop would also pass if no cell had been reached at all.
    EXPECT_GT(reached, 32 * 32 / 2);

    std::vector<int> tex(32 * 32);
    txture(tex.data(), 32, 32);
    const Lic still = lic_of(32, 32, [](double, double, double *u, double *v) { *u = *v = 0; }, tex);
    for (std::size_t k = 0; k < still.hits.size(); ++k) {
        EXPECT_EQ(still.hits[k], 0);
        EXPECT_EQ(still.mean[k], 0.0);
    }
}

TEST(LineIntegralConvolution, FastModeReusesStreamlines)
{
    std::vector<int> tex(32 * 32);
    txture(tex.data(), 32, 32);
    const Lic fast = lic_of(32, 32, vortex, tex);
    // The run before this one sets no mode, so it shows that the fast mode is the default. licmod
    // takes the value first and the setting second.
    const Lic slow = lic_of(32, 32, vortex, tex, [] { licmod("OFF", "FAST"); });
    int fast_multi = 0, slow_multi = 0, slow_reached = 0;
    for (std::size_t k = 0; k < tex.size(); ++k) {
        fast_multi += fast.hits[k] > 1;
        slow_multi += slow.hits[k] > 1;
        slow_reached += slow.hits[k] > 0;
        if (slow.hits[k] > 0) {
            EXPECT_GE(slow.mean[k], 0.0);
            EXPECT_LE(slow.mean[k], 255.0);
        }
    }
    // Without the fast mode every cell traces its own streamline once.
    EXPECT_EQ(slow_multi, 0);
    // In integers the bound is 9216 / 10 = 921 of the 1024 cells.
    EXPECT_GT(slow_reached, 32 * 32 * 9 / 10);
    EXPECT_GT(fast_multi, 100);
}

TEST(LineIntegralConvolution, ScalingByLength)
{
    const std::vector<int> hundred(32 * 32, 100);
    // With SCAL the mean is multiplied by the local speed over the largest speed of the field,
    // which is found at (31, 31): hypot(15.8, 15.9), about 22.4. At (15, 15) the speed is about
    // 0.22, so 100 shrinks to about 1; at (28, 15) it is about 12.9, which gives about 57.6.
    const Lic scaled = lic_of(32, 32, vortex, hundred, [] { licmod("ON", "SCAL"); });
    // Near the centre of the vortex the field is weakest.
    const std::size_t centre = 15 * 32 + 15, edge = 28 * 32 + 15;
    ASSERT_GT(scaled.hits[centre], 0);
    EXPECT_LT(scaled.mean[centre], 3.0);
    ASSERT_GT(scaled.hits[edge], 0);
    EXPECT_NEAR(scaled.mean[edge], 100.0 * std::hypot(15 - 15.2, 28 - 15.1) / std::hypot(31 - 15.2, 31 - 15.1), 1e-6);
}

TEST(LineIntegralConvolution, RefusedCalls)
{
    struct Case {
        const char *name;
        int nx, ny;
        std::function<void()> setup;
        std::string out;
    };
    const Case cases[] = {
        {"nx 1", 1, 4, nullptr, warning(2, "Incorrect parameter", "licpts", " 1")},
        {"ny 0", 4, 0, nullptr, warning(2, "Incorrect parameter", "licpts", " 0")},
        {"unknown mode", 4, 4, [] { licmod("ON", "SLOW"); }, warning(2, "Incorrect parameter", "licmod", "SLOW")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> tex(16, 7);
        std::vector<double> u(16, 1), v(16, 0);
        Lic r;
        r.hits.assign(16, -5);
        r.mean.assign(16, -5);
        metafl("VIRT");
        vxlini();
        r.out = capture_stdout([&] {
            if (c.setup) c.setup();
            // The mode case keeps the 4 by 4 size and so never calls licpts; its expected output
            // is the message of licmod alone.
            if (c.nx != 4 || c.ny != 4) licpts(u.data(), v.data(), c.nx, c.ny, tex.data(), r.hits.data(), r.mean.data());
        });
        vxlfin();
        EXPECT_EQ(r.out, c.out);
        // The bad size has to be refused before anything is written to the results.
        EXPECT_EQ(r.hits[0], -5);
    }
}

} // namespace
