// Draws the seven system icons that icon widgets may name (ids 32512 to
// 32518) with the library itself, each on a 32 x 32 raster page written by
// the library's PNG writer:
//
//   32512 application  a window with its title bar
//   32513 hand         a red disc with a white cross
//   32514 question     a blue disc with a question mark
//   32515 exclamation  a yellow triangle with an exclamation mark
//   32516 asterisk     a blue disc with an "i"
//   32517 logo         four coloured squares
//   32518 shield       blue and yellow halves narrowing to a point
//
// The page is magenta, a colour no icon uses: tools/gen_system_icons.py
// takes it for the clear pixels and writes the pixels into
// gui/widgets/system_icon_pixels.cpp. Like logo_images, the raster size is set on
// the plot record, so the program links the library's objects; CMake
// builds it as the target system_icon_images.
//
// Usage: system_icon_images OUT_DIR   (writes OUT_DIR/icon<id>.png)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"

namespace {

constexpr int kSide = 32;
// Plot units per pixel: pixel i is centred on unit i * kUnits. Shapes are
// given in pixel edges (pixel i spans i .. i + 1).
constexpr int kUnits = 10;

int unit(double edge) { return static_cast<int>(std::lround((edge - 0.5) * kUnits)); }

void colour(uint32_t rgb)
{
    setrgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The pixels x1..x2, y1..y2 (both ends in).
void box(int x1, int y1, int x2, int y2, uint32_t rgb)
{
    colour(rgb);
    const int nx[4] = {x1 * kUnits, x2 * kUnits, x2 * kUnits, x1 * kUnits};
    const int ny[4] = {y1 * kUnits, y1 * kUnits, y2 * kUnits, y2 * kUnits};
    areaf(nx, ny, 4);
}

// A disc about (cx, cy) in pixels, radius r pixels.
void disc(double cx, double cy, double r, uint32_t rgb)
{
    colour(rgb);
    constexpr int n = 72;
    int nx[n], ny[n];
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        nx[k] = unit(cx + r * std::cos(a));
        ny[k] = unit(cy + r * std::sin(a));
    }
    areaf(nx, ny, n);
}

void polygon(const std::vector<std::pair<double, double>> &points, uint32_t rgb)
{
    colour(rgb);
    std::vector<int> nx, ny;
    for (const auto &[x, y] : points) {
        nx.push_back(unit(x));
        ny.push_back(unit(y));
    }
    areaf(nx.data(), ny.data(), static_cast<int>(nx.size()));
}

// A 5 x 7 pattern (rows of bits, the high bit left) at three pixels a dot.
void glyph(const unsigned char rows[7], int x0, int y0, uint32_t rgb)
{
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if ((rows[r] >> (4 - c) & 1) != 0) box(x0 + 3 * c, y0 + 3 * r, x0 + 3 * c + 2, y0 + 3 * r + 2, rgb);
}

constexpr unsigned char kQuestion[7] = {0x0E, 0x11, 0x01, 0x06, 0x04, 0x00, 0x04};
constexpr unsigned char kBang[7] = {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04};
constexpr unsigned char kInfo[7] = {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};

void icon(int id)
{
    switch (id) {
    case 32512:
        box(2, 4, 29, 27, 0x404040);
        box(3, 5, 28, 26, 0xFFFFFF);
        box(3, 5, 28, 9, 0x2060C0);
        break;
    case 32513:
        disc(16, 16, 15, 0xD02020);
        polygon({{7, 9}, {9, 7}, {25, 23}, {23, 25}}, 0xFFFFFF);
        polygon({{23, 7}, {25, 9}, {9, 25}, {7, 23}}, 0xFFFFFF);
        break;
    case 32514:
        disc(16, 16, 15, 0x2060C0);
        glyph(kQuestion, 9, 6, 0xFFFFFF);
        break;
    case 32515:
        polygon({{16, 2}, {30, 30}, {2, 30}}, 0xF0C020);
        glyph(kBang, 9, 8, 0x000000);
        break;
    case 32516:
        disc(16, 16, 15, 0x2060C0);
        glyph(kInfo, 9, 6, 0xFFFFFF);
        break;
    case 32517:
        box(3, 3, 15, 15, 0xE04020);
        box(17, 3, 29, 15, 0x40B030);
        box(3, 17, 15, 29, 0x2080E0);
        box(17, 17, 29, 29, 0xF0C020);
        break;
    case 32518:
        polygon({{3, 2}, {16, 2}, {16, 31}, {3, 18}}, 0x2060C0);
        polygon({{16, 2}, {29, 2}, {29, 18}, {16, 31}}, 0xF0C020);
        break;
    default: break;
    }
}

void draw(const std::string &file, int id)
{
    metafl("PNG");
    setfil(file.c_str());
    filmod("DELETE");
    imgfmt("RGB");  // true colour: each colour as drawn
    page((kSide - 1) * kUnits, (kSide - 1) * kUnits);
    sclmod("FULL");
    PlotState *s = qqgglb();
    s->screen_mode_request = 2;
    s->win_place_mode = 2;
    s->win_user_width = kSide;
    s->win_user_height = kSide;
    vxlini();
    errmod("ALL", "OFF");
    shdpat(16);  // solid areas
    box(0, 0, kSide - 1, kSide - 1, 0xFF00FF);
    icon(id);
    vxlfin();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: system_icon_images OUT_DIR\n");
        return 2;
    }
    for (int id = 32512; id <= 32518; ++id) draw(std::string(argv[1]) + "/icon" + std::to_string(id) + ".png", id);
    return 0;
}
