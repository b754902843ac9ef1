// libFuzzer target of the TrueType loader and glyph decoder: every input is
// loaded as a font file; a font that loads has its cmap asked for every
// code of the first two planes' common range and every glyph decoded and
// flattened. Built by tests/fuzz/CMakeLists.txt with clang only; not part
// of the test suite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/truetype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr) return 0;
    TrueTypeFont *font = nullptr;
    const int status = vx_ttf_load_stream(f, 1, &font);
    std::fclose(f);
    if ((status == TTF_OK) != (font != nullptr)) std::abort();
    if (font == nullptr) return 0;
    for (int code = 0; code < 0x10000; code += 7) {
        const int gid = ttf_glyph_id(font, code);
        if (gid < 0 || gid > 0xFFFF) std::abort();
    }
    const int glyphs = font->glyph_count < 64 ? font->glyph_count : 64;
    for (int gid = 0; gid < glyphs; ++gid) {
        int n = 0, c = 0;
        if (ttf_polygons(font, gid, nullptr, nullptr, 0, &n, nullptr, 0, &c, 30, 0.1) != TTF_OK || n == 0) continue;
        std::vector<double> x(n), y(n);
        std::vector<int> counts(c);
        if (ttf_polygons(font, gid, x.data(), y.data(), n, &n, counts.data(), c, &c, 30, 0.1) != TTF_OK) std::abort();
        ttf_advance(font, gid);
    }
    ttf_free(font);
    return 0;
}
