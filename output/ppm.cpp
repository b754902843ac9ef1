// The PPM writer: the raw portable pixmap ("P6") of a picture's region.
#include <cstdint>
#include <cstdlib>

#include "kernel/byte_sink.h"
#include "output/raster_files.h"

// Writes the text header, then fetches the whole region through qqprdr into one temporary buffer,
// three bytes a pixel, and writes it in one block. An empty region yields the header alone.
int qqpppm(PlotState *s, std::FILE *f, const char *name, int code, int x, int y, int width, int height)
{
    (void)name;
    ByteSink out = vx_file_sink(f);
    TextLine head("P6\n");
    head.num(width).add(" ").num(height).add("\n255\n");
    out.put(head);
    if (width < 1 || height < 1) return out.flush() ? 0 : -1;
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Dividing avoids overflow in the test itself; 2 x 2 pixels need 12 bytes.
    if (w > SIZE_MAX / 3 / h) return -2;
    const std::size_t n = w * h * 3;
    auto *pixels = static_cast<uint8_t *>(std::malloc(n));
    if (pixels == nullptr) return -2;
    qqprdr(s, code, pixels, x, y, width, height, 1);
    out.put(pixels, n);
    std::free(pixels);
    return out.flush() ? 0 : -1;
}
