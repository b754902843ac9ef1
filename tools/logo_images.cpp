// Draws the logo images of zqtlogo and the menu icon with the library
// itself: the vector mark (qzmopl) on a white raster page of the image's
// own size, written by the library's GIF and PNG writers.
//
//   logo<size>.gif    the mark, centred in its box
//   logo<size>t.gif   the mark with the word "Vexlar" under it
//   vexlar48.png      the mark alone, 48 x 48 pixels
//
// The raster size is set on the plot record directly (the page alone fixes
// only the ratio), so the program links the library's objects; CMake builds
// it as the target logo_images and tools/gen_logo.py --images runs it.
//
// Usage: logo_images OUT_DIR   (writes OUT_DIR/zqt/ and OUT_DIR/icons/)
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"

namespace {

// Plot units per pixel: the mark's hatch lines (two units apart on raster
// devices) then fill it solidly.
constexpr int kUnits = 10;

struct Image {
    int size;
    int note[2], text[2];  // width, height in pixels
};
constexpr Image kImages[] = {
    {100, {100, 40}, {100, 58}}, {125, {124, 52}, {124, 71}},  {150, {149, 65}, {148, 82}},
    {175, {176, 76}, {176, 96}}, {200, {200, 100}, {200, 120}}, {300, {300, 130}, {300, 170}},
};

// One image of width x tall pixels: the mark with side `mark` pixels,
// centred across the top, and the word under it when `word`.
void draw(const std::string &file, const char *device, int width, int tall, int mark, bool word)
{
    metafl(device);
    setfil(file.c_str());
    filmod("DELETE");
    // Pixel i covers plot units i * kUnits .. (i + 1) * kUnits on a page
    // as large as the raster allows.
    page((width - 1) * kUnits, (tall - 1) * kUnits);
    sclmod("FULL");
    PlotState *s = qqgglb();
    s->screen_mode_request = 2;  // a white page
    s->win_place_mode = 2;
    s->win_user_width = width;
    s->win_user_height = tall;
    vxlini();
    errmod("ALL", "OFF");
    const int side = (mark - 1) * kUnits;
    kmvsiz(side);
    kmvpos(((width - 1) * kUnits - side) / 2, 0);
    qzmopl(1);
    if (word) {
        // The word fills most of the band under the mark, in the mark's
        // lettering colour.
        const int band = (tall - mark) * kUnits;
        const int h = band * 3 / 5;
        helves();
        shdcha();
        height(h);
        color("GREE");
        const int w = nlmess("Vexlar");
        messag("Vexlar", ((width - 1) * kUnits - w) / 2, side + (band - h) / 2);
    }
    vxlfin();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: logo_images OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    ::mkdir((out + "/zqt").c_str(), 0755);
    ::mkdir((out + "/icons").c_str(), 0755);
    for (const Image &im : kImages) {
        const std::string base = out + "/zqt/logo" + std::to_string(im.size);
        draw(base + ".gif", "GIF", im.note[0], im.note[1], im.note[1], false);
        draw(base + "t.gif", "GIF", im.text[0], im.text[1], im.note[1], true);
    }
    draw(out + "/icons/vexlar48.png", "PNG", 48, 48, 48, false);
    return 0;
}
