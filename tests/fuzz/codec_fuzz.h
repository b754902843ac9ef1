// The body of the BMP, GIF and TIFF reader fuzz targets: every input is
// decoded in load mode and in plot mode onto a small picture that aborts on
// a write outside it; both modes must give the same status, and a picture
// exactly when the status is 0.
#ifndef VEXLAR_TESTS_FUZZ_CODEC_FUZZ_H
#define VEXLAR_TESTS_FUZZ_CODEC_FUZZ_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "output/codecs/image_codec.h"

namespace codec_fuzz {

inline uint8_t g_picture[32 * 32 * 3];

inline void read_rows(void *, uint8_t *buf, int x, int y, int count, int rows, int rgb)
{
    const int n = rows < 0 ? -rows : rows;
    for (int i = 0; i < n; ++i) {
        const int yy = rows < 0 ? y - i : y + i;
        if (yy < 0 || yy >= 32 || x < 0 || count < 0 || x + count > 32 || !rgb) std::abort();
        std::memcpy(buf + static_cast<size_t>(i) * count * 3, g_picture + (yy * 32 + x) * 3,
                    static_cast<size_t>(count) * 3);
    }
}

inline void write_row(void *, const uint8_t *rgb, int x, int y, int count)
{
    if (y < 0 || y >= 32 || x < 0 || count < 0 || x + count > 32) std::abort();
    std::memcpy(g_picture + (y * 32 + x) * 3, rgb, static_cast<size_t>(count) * 3);
}

inline int run(ImageDecodeFn decode, const uint8_t *data, size_t size)
{
    LoadedImage *img = nullptr;
    ImageSource src = vx_memory_source(data, size);
    const int st = decode(src, nullptr, 32, 32, 0, 0, &img);
    if ((st == CODEC_OK) != (img != nullptr)) std::abort();
    vx_loaded_image_free(img);

    RasterPort port;
    port.read = read_rows;
    port.write_rgb = write_row;
    const int x = size > 0 ? data[0] % 9 - 4 : 0;
    src = vx_memory_source(data, size);
    if (decode(src, &port, 32, 32, x, -x, nullptr) != st) std::abort();
    return 0;
}

} // namespace codec_fuzz

#endif
