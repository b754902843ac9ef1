// The seven system icons (ids 32512 to 32518) that icon widgets may name:
// application, hand (error), question, exclamation, asterisk
// (information), the system logo and the shield, 32 x 32 pixels. A shared
// library has no icon resources of its own: the library draws them once
// (tools/system_icon_images.cpp), and tools/gen_system_icons.py keeps their
// pixels in gui/system_icon_pixels.cpp.
#include <cstdint>
#include <vector>

#include "gui/widgets/system_icon_pixels.h"
#include "gui/widgets/widget_paint.h"

bool vx_system_icon(int id, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    for (const VxSystemIconPixels &icon : kSystemIconPixels) {
        if (icon.id != id) continue;
        std::vector<uint8_t> px(static_cast<std::size_t>(kSystemIconSide) * kSystemIconSide * 4, 0);
        for (int y = 0; y < kSystemIconSide; ++y)
            for (int x = 0; x < kSystemIconSide; ++x) {
                const int k = icon.rows[y][x] - 'a';
                if (k < 0 || k >= icon.colours) continue;  // clear
                const uint32_t c = icon.palette[k];
                uint8_t *p = &px[(static_cast<std::size_t>(y) * kSystemIconSide + x) * 4];
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
                p[3] = 255;
            }
        *rgba = std::move(px);
        *width = kSystemIconSide;
        *height = kSystemIconSide;
        return true;
    }
    return false;
}
