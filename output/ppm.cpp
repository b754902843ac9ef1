// The PPM writer: the raw portable pixmap ("P6") of a picture's region.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/numfmt.h"
#include "output/raster_files.h"

namespace {

void put_text(std::FILE *f, const char *text) { std::fwrite(text, 1, std::strlen(text), f); }

void put_int(std::FILE *f, int v)
{
    char digits[16];
    qqicha(v, digits, sizeof digits, 0, 0);
    put_text(f, digits);
}

// Buffered bytes that cannot be written show up only when flushed.
int file_status(std::FILE *f) { return (std::fflush(f) != 0 || std::ferror(f) != 0) ? -1 : 0; }

} // namespace

int qqpppm(PlotState *s, std::FILE *f, const char *name, int code, int x, int y, int width, int height)
{
    (void)name;
    put_text(f, "P6\n");
    put_int(f, width);
    put_text(f, " ");
    put_int(f, height);
    put_text(f, "\n255\n");
    if (width < 1 || height < 1) return file_status(f);
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (w > SIZE_MAX / 3 / h) return -2;
    const std::size_t n = w * h * 3;
    auto *pixels = static_cast<uint8_t *>(std::malloc(n));
    if (pixels == nullptr) return -2;
    qqprdr(s, code, pixels, x, y, width, height, 1);
    std::fwrite(pixels, 1, n, f);
    std::free(pixels);
    return file_status(f);
}
