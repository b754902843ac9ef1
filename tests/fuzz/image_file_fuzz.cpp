// libFuzzer target of the own image format's loader: every input is loaded
// into a small palette picture and a small true-colour picture, whose row
// writer checks that no row reaches outside them. Built by
// tests/fuzz/CMakeLists.txt with clang only; the test suite runs the same
// load over a corpus of damaged files (tests/output/raster/test_image_file.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output/raster/image_file.h"

namespace {

constexpr int kWidth = 9, kHeight = 7;

void check_row(void *, const uint8_t *row, int x, int y, int count, int rgb)
{
    if (x < 0 || y < 0 || y >= kHeight || count < 0 || x + count > kWidth) std::abort();
    volatile uint8_t sink = 0;
    for (int i = 0; i < count * (rgb ? 3 : 1); ++i) sink = sink ^ row[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (bool tc : {false, true}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kHeight) * kWidth * (tc ? 4 : 1));
        ImageFileTarget t;
        t.pixels = pixels.data();
        t.width = kWidth;
        t.height = kHeight;
        t.bytes_per_row = kWidth * (tc ? 4 : 1);
        t.true_colour = tc;
        t.draw_row = check_row;
        std::vector<uint8_t> copy(data, data + size);
        copy.push_back(0);
        std::FILE *f = fmemopen(copy.data(), size > 0 ? size : 1, "rb");
        if (f == nullptr) return 0;
        if (size == 0) std::fgetc(f);
        const int st = vx_image_file_load(f, t);
        std::fclose(f);
        if (st != IMAGE_FILE_OK && st != IMAGE_FILE_ERROR && st != IMAGE_FILE_FORMAT && st != IMAGE_FILE_NO_MEMORY)
            std::abort();
    }
    return 0;
}
