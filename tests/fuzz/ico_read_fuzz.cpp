// libFuzzer target of the icon reader: every input is read as an icon
// file; a success hands out sound pictures. Built by
// tests/fuzz/CMakeLists.txt with clang only; not part of the test suite.
#include <cstdint>
#include <cstdlib>

#include "output/codecs/ico_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VxIcon *icons = nullptr;
    int count = 0;
    const int st = vx_ico_read(data, size, &icons, &count);
    if ((st == CODEC_OK) != (icons != nullptr)) std::abort();
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const VxIcon &icon = icons[i];
        if (icon.width < 1 || icon.height < 1 || icon.width > ICO_MAX_SIDE || icon.height > ICO_MAX_SIDE) std::abort();
        // Every pixel is there to be read.
        for (int p = 0; p < icon.width * icon.height; ++p) sum += icon.argb[p];
    }
    if (count > 0 && vx_ico_nearest(icons, count, 32) < 0) std::abort();
    vx_ico_free(icons, count);
    return static_cast<int>(sum & 0);
}
