// The seven system icons (ids 32512 to 32518) that icon widgets may name:
// application, hand (error), question, exclamation, asterisk
// (information), the system logo and the shield, drawn by the library at
// 32 x 32 pixels. A shared library has no icon resources of its own.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/widget_paint.h"

namespace {

constexpr int kSide = 32;

struct Icon {
    std::vector<uint8_t> px = std::vector<uint8_t>(kSide * kSide * 4, 0);
    void set(int x, int y, uint32_t rgb)
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
        uint8_t *p = &px[(static_cast<std::size_t>(y) * kSide + x) * 4];
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
        p[3] = 255;
    }
    void rect(int x1, int y1, int x2, int y2, uint32_t rgb)
    {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, rgb);
    }
    void disc(double cx, double cy, double r, uint32_t rgb)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) set(x, y, rgb);
    }
    // A 5 x 7 pattern (rows of bits, the high bit left) at three times its size.
    void glyph(const uint8_t rows[7], int x0, int y0, uint32_t rgb)
    {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if ((rows[r] >> (4 - c) & 1) != 0) rect(x0 + 3 * c, y0 + 3 * r, x0 + 3 * c + 2, y0 + 3 * r + 2, rgb);
    }
};

constexpr uint8_t kQuestion[7] = {0x0E, 0x11, 0x01, 0x06, 0x04, 0x00, 0x04};
constexpr uint8_t kBang[7] = {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04};
constexpr uint8_t kInfo[7] = {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};

} // namespace

bool vx_system_icon(int id, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    Icon icon;
    switch (id) {
    case 32512:  // application: a window with its title bar
        icon.rect(2, 4, 29, 27, 0x404040);
        icon.rect(3, 5, 28, 26, 0xFFFFFF);
        icon.rect(3, 5, 28, 9, 0x2060C0);
        break;
    case 32513:  // hand: a red disc with a white cross
        icon.disc(16, 16, 15, 0xD02020);
        for (int k = 8; k <= 23; ++k) {
            icon.rect(k - 1, k - 1, k + 1, k + 1, 0xFFFFFF);
            icon.rect(30 - k, k - 1, 32 - k, k + 1, 0xFFFFFF);
        }
        break;
    case 32514:  // question: a blue disc with a question mark
        icon.disc(16, 16, 15, 0x2060C0);
        icon.glyph(kQuestion, 9, 6, 0xFFFFFF);
        break;
    case 32515:  // exclamation: a yellow triangle with an exclamation mark
        for (int y = 2; y <= 29; ++y) {
            const int half = (y - 2) / 2 + 1;
            icon.rect(16 - half, y, 15 + half, y, 0xF0C020);
        }
        icon.glyph(kBang, 9, 8, 0x000000);
        break;
    case 32516:  // asterisk: a blue disc with an i
        icon.disc(16, 16, 15, 0x2060C0);
        icon.glyph(kInfo, 9, 6, 0xFFFFFF);
        break;
    case 32517:  // the system logo: four coloured squares
        icon.rect(3, 3, 15, 15, 0xE04020);
        icon.rect(17, 3, 29, 15, 0x40B030);
        icon.rect(3, 17, 15, 29, 0x2080E0);
        icon.rect(17, 17, 29, 29, 0xF0C020);
        break;
    case 32518:  // shield: blue and yellow halves narrowing to a point
        for (int y = 2; y <= 30; ++y) {
            const int half = y < 18 ? 13 : 13 - (y - 18);
            if (half < 0) break;
            icon.rect(16 - half, y, 15, y, 0x2060C0);
            icon.rect(16, y, 15 + half, y, 0xF0C020);
        }
        break;
    default:
        return false;
    }
    *rgba = std::move(icon.px);
    *width = kSide;
    *height = kSide;
    return true;
}
