// libFuzzer target of the PNG reader: every input is decoded in load mode
// and in plot mode onto a small picture. Built by tests/fuzz/CMakeLists.txt
// with clang only; not part of the test suite.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "output/codecs/png.h"

namespace {

uint8_t g_picture[32 * 32 * 3];

void read_rows(void *, uint8_t *buf, int x, int y, int count, int rows, int rgb)
{
    const int n = rows < 0 ? -rows : rows;
    for (int i = 0; i < n; ++i) {
        const int yy = rows < 0 ? y - i : y + i;
        if (yy < 0 || yy >= 32 || x < 0 || count < 0 || x + count > 32 || !rgb) std::abort();
        std::memcpy(buf + static_cast<size_t>(i) * count * 3, g_picture + (yy * 32 + x) * 3,
                    static_cast<size_t>(count) * 3);
    }
}

void write_row(void *, const uint8_t *rgb, int x, int y, int count)
{
    if (y < 0 || y >= 32 || x < 0 || count < 0 || x + count > 32) std::abort();
    std::memcpy(g_picture + (y * 32 + x) * 3, rgb, static_cast<size_t>(count) * 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LoadedImage *img = nullptr;
    const int st = vx_png_decode(data, size, nullptr, 32, 32, 0, 0, &img);
    if ((st == CODEC_OK) != (img != nullptr)) std::abort();
    vx_loaded_image_free(img);

    RasterPort port;
    port.read = read_rows;
    port.write_rgb = write_row;
    const int x = size > 0 ? data[0] % 9 - 4 : 0;
    const int ps = vx_png_decode(data, size, &port, 32, 32, x, -x, nullptr);
    if (ps != st) std::abort();
    return 0;
}
