// The pictures of screen windows against the memory raster's: the same
// drawing on XWIN, in a window of the VIRT raster's size, gives the same
// pixels but where the window's own rules differ; and the drawing rules of
// the screen driver, each at its edge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "support/headless_screen.h"
#include "support/record.h"
#include "vexlar.h"

// The drawings of the byte-identity check, drawn here on two devices.
#define main vx_byte_identity_main
#include "tools/byte_identity_page.c"
#undef main

namespace {

struct Picture {
    int width = 0, height = 0;
    // Three bytes a pixel, row by row with no padding, so the pixel (x, y) starts at 3 * (y *
    // width + x); differences relies on this.
    std::vector<uint8_t> rgb;
};

// Stops short of vxlini, so that window_picture can still call winsiz between these settings and
// the start of the plot.
void start(const char *device, bool reverse, bool portrait)
{
    fresh_record();
    metafl(device);
    imgfmt("RGB");
    if (reverse) scrmod("REVERS");
    pagmod(portrait ? "PORT" : "LAND");
    setpag("DA4L");
}

// The picture is a copy of its own, so it outlives vxlfin and the fresh_record of the next start.
Picture raster_picture(bool reverse, bool portrait, void (*draw)())
{
    start("VIRT", reverse, portrait);
    vxlini();
    errmod("PROT", "OFF");
    draw();
    sendbf();
    const WindowRecord *r = qqgglb()->win_record;
    Picture p;
    p.width = r->dev_pixel_width;
    p.height = r->dev_pixel_height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Rows are dev_bytes_per_row apart, which need not be 4 * width, and the fourth byte
            // of each pixel is left out of the comparison.
            const uint8_t *px = r->dev_pixels + static_cast<std::size_t>(y) * r->dev_bytes_per_row + 4u * x;
            p.rgb.insert(p.rgb.end(), px, px + 3);
        }
    vxlfin();
    return p;
}

Picture window_picture(bool reverse, bool portrait, int width, int height, void (*draw)())
{
    start("XWIN", reverse, portrait);
    winsiz(width, height);
    vxlini();
    errmod("PROT", "OFF");
    draw();
    sendbf();
    const WindowRecord *r = qqgglb()->win_record;
    Picture p;
    p.width = r->dev_pixel_width;
    p.height = r->dev_pixel_height;
    p.rgb = surface_rgb(r, r->win_set->win_draw_dc);
    vxlfin();
    return p;
}

// Both pictures must have the same size, as b is read at a's indices. Every differing pixel is
// counted, but only the first ten are added to where: at width 100, i = 759 is pixel 253 and gives
// "(53,2) ".
int differences(const Picture &a, const Picture &b, std::string *where)
{
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        if (std::memcmp(&a.rgb[i], &b.rgb[i], 3) == 0) continue;
        if (++n <= 10) {
            const int k = static_cast<int>(i / 3);
            *where += "(" + std::to_string(k % a.width) + "," + std::to_string(k / a.width) + ") ";
        }
    }
    return n;
}

void whole_page() { draw_page(0); }

// The raster comes first in each round, because its size is what the window is then asked to have.
TEST(ScreenPictures, WindowEqualsTheRasterPixelForPixel)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24, 4, 4, 23));
    for (int reverse = 0; reverse < 2; ++reverse)
        for (int portrait = 0; portrait < 2; ++portrait) {
            SCOPED_TRACE(testing::Message() << "reverse " << reverse << " portrait " << portrait);
            const Picture virt = raster_picture(reverse, portrait, whole_page);
            const Picture win = window_picture(reverse, portrait, virt.width, virt.height, whole_page);
            // A wrong size must end the test here, before differences indexes one picture by the
            // other's length.
            ASSERT_EQ(win.width, virt.width);
            ASSERT_EQ(win.height, virt.height);
            std::string where;
            EXPECT_EQ(differences(virt, win, &where), 0) << where;
        }
    fresh_record();
}

} // namespace
