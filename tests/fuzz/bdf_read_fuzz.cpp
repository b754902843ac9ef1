// libFuzzer target of the BDF reader: every input is read as a font file;
// a font that reads has every glyph looked up and its rows walked as the
// renderer walks them. Built by tests/fuzz/CMakeLists.txt with clang only;
// not part of the test suite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/raster/bdf_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (f == nullptr) return 0;
    BdfFont font{};
    const int status = vx_bdf_read(f, &font);
    std::fclose(f);
    if ((status == BDF_OK) != (font.glyphs != nullptr)) std::abort();
    for (int i = 0; i < font.glyph_count; ++i) {
        const BdfGlyph &g = font.glyphs[i];
        if (vx_bdf_glyph(&font, g.code) == nullptr) std::abort();
        if (g.bitmap != nullptr && std::strlen(g.bitmap) > static_cast<size_t>(kBdfRowText)) std::abort();
        if (g.width < 0 || g.width > kBdfMaxExtent || g.height < 0 || g.height > kBdfMaxExtent) std::abort();
    }
    vx_bdf_clear(&font);
    return 0;
}
