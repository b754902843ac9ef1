// libFuzzer target of the metafile replay: every input is replayed both as
// a VXMETA and as a CGM file into a box; every point must land inside the
// box's reach and the readers must return one of their statuses. Built by
// tests/fuzz/CMakeLists.txt with clang only; not part of the test suite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "output/images/metafile_read.h"

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

struct CheckingSink final : ReplaySink {
    // Far beyond any box: 16-bit CGM words scaled by at most the box size,
    // VXMETA fractions below 100 of at most the box size.
    double reach;
    explicit CheckingSink(double r) : reach(r) {}
    void point(double x, double y, int op) override
    {
        check(op == 2 || op == 3);
        check(std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= reach && std::fabs(y) <= reach);
    }
    void index_colour(int index) override { check(index >= 0 && index <= 255); }
    void rgb_colour(int r, int g, int b) override { check(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const ReplayBox box{100, 100, 1000, 700};
    for (int cgm = 0; cgm < 2; ++cgm) {
        FILE *f = fmemopen(const_cast<uint8_t *>(data), size, cgm ? "rb" : "r");
        if (f == nullptr) return 0;
        CheckingSink sink(1e9);
        const int st = cgm ? vx_replay_cgm(f, box, sink) : vx_replay_vxmeta(f, box, sink);
        check(st == REPLAY_DONE || st == REPLAY_INCOMPLETE || st == REPLAY_BAD_FORMAT);
        std::fclose(f);
    }
    return 0;
}
