// The pixels of the seven system icons (ids 32512 to 32518), generated into
// gui/widgets/system_icon_pixels.cpp by tools/gen_system_icons.py from what the
// library draws in tools/system_icon_images.cpp.
#ifndef VEXLAR_GUI_SYSTEM_ICON_PIXELS_H
#define VEXLAR_GUI_SYSTEM_ICON_PIXELS_H

#include <cstdint>

constexpr int kSystemIconCount = 7;
constexpr int kSystemIconSide = 32;

struct VxSystemIconPixels {
    int id;
    int colours;
    uint32_t palette[16];                 // 0xRRGGBB
    const char *rows[kSystemIconSide];    // '.' clear, 'a' + k: palette[k]
};

extern const VxSystemIconPixels kSystemIconPixels[kSystemIconCount];

#endif
