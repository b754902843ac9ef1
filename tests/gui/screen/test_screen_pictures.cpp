// The pictures of screen windows against the memory raster's: the same
// drawing on XWIN, in a window of the VIRT raster's size, gives the same
// pixels but where the window's own rules differ; and the drawing rules of
// the screen driver, each at its edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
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

// The colour bytes lie row after row without padding, three to a pixel, so pixel (x, y) starts at
// byte 3 * (y * width + x), whatever the row length of the surface it was copied from.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Makes the settings both devices share before vxlini, so that two pictures differ by their device
// alone. The caller still has to open the plot; window_picture puts its winsiz in between.
void start(const char *device, bool reverse, bool portrait)
{
    fresh_record();
    metafl(device);
    imgfmt("RGB");
    if (reverse) scrmod("REVERS");
    pagmod(portrait ? "PORT" : "LAND");
    setpag("DA4L");
}

// Runs draw in a plot of its own and copies the raster while that plot is still open, so the
// result does not depend on the record after vxlfin.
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
            // Rows are dev_bytes_per_row apart, not 4 * width. The cast makes the row offset a
            // std::size_t product, so it cannot overflow int on a large raster.
            const uint8_t *px = r->dev_pixels + static_cast<std::size_t>(y) * r->dev_bytes_per_row + 4u * x;
            // The fourth byte of the pixel is dropped, so the comparison covers colour and not
            // opacity.
            p.rgb.insert(p.rgb.end(), px, px + 3);
        }
    vxlfin();
    return p;
}

// The counterpart of raster_picture. It takes the wanted size as well, because the two pictures
// can be compared by index only if their widths and heights agree.
Picture window_picture(bool reverse, bool portrait, int width, int height, void (*draw)())
{
    start("XWIN", reverse, portrait);
    winsiz(width, height);
    vxlini();
    errmod("PROT", "OFF");
    draw();
    // The screen driver gathers line points into runs and paints them later, so the buffer is sent
    // before the surface is read.
    sendbf();
    const WindowRecord *r = qqgglb()->win_record;
    Picture p;
    p.width = r->dev_pixel_width;
    p.height = r->dev_pixel_height;
    p.rgb = surface_rgb(r, r->win_set->win_draw_dc);
    vxlfin();
    return p;
}

// Counts differing pixels and appends the places of the first ten to where, which is not cleared
// first. The loop runs over a and reads b at the same offsets, so b must be at least as long;
// callers compare the sizes beforehand or pass a copy. With a width of 100, byte 1203 is pixel 401
// and is reported as (1,4).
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

TEST(ScreenPictures, WindowEqualsTheRasterPixelForPixel)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24, 4, 4, 23));
    for (int reverse = 0; reverse < 2; ++reverse)
        for (int portrait = 0; portrait < 2; ++portrait) {
            SCOPED_TRACE(testing::Message() << "reverse " << reverse << " portrait " << portrait);
            // The raster comes first because its size sets the size of the window.
            const Picture virt = raster_picture(reverse, portrait, whole_page);
            const Picture win = window_picture(reverse, portrait, virt.width, virt.height, whole_page);
            ASSERT_EQ(win.width, virt.width);
            ASSERT_EQ(win.height, virt.height);
            std::string where;
            EXPECT_EQ(differences(virt, win, &where), 0) << where;
            // The page is drawn, not two blank pictures.
            Picture blank = virt;
            // REVERS turns the background from black to white, so the blank picture has to follow
            // it; otherwise the count below would be met by the background alone.
            std::fill(blank.rgb.begin(), blank.rgb.end(), reverse ? 255 : 0);
            EXPECT_GT(differences(blank, win, &where), 20000);
        }
    fresh_record();
}

// Draws level, turned and enlarged text in three bitmap families. The angle stays in force until
// it is changed, so it goes back to 0 before the next text; without that the larger line and the
// next families would be turned too.
void bitmap_text()
{
    color("GREEN");
    for (const char *family : {"HELV", "COMP", "SIMP"}) {
        bmpfnt(family);
        height(30);
        messag("Bitmap text: AaBb 0123", 100, 200);
        angle(90);
        messag("turned", 1500, 1500);
        angle(0);
        height(60);
        messag("larger", 600, 900);
    }
}

// The bitmap fonts reach the window's picture pixel by pixel, as they
// reach the raster's.
TEST(ScreenPictures, BitmapTextEqualsTheRasters)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24));
    const Picture virt = raster_picture(false, false, bitmap_text);
    const Picture win = window_picture(false, false, virt.width, virt.height, bitmap_text);
    // differences indexes both pictures by the size of the first, so unequal sizes must end the
    // test here.
    ASSERT_EQ(win.rgb.size(), virt.rgb.size());
    std::string where;
    EXPECT_EQ(differences(virt, win, &where), 0) << where;
    // And something was drawn.
    Picture blank = virt;
    std::fill(blank.rgb.begin(), blank.rgb.end(), 0);
    EXPECT_GT(differences(blank, win, &where), 500);
    fresh_record();
}

// ---- The drawing rules, each at its edge ------------------------------------

// A window plot on a headless screen of the given depth (colour mode as
// clrmod takes it); the record for direct calls of the driver.
PlotState *open_window_plot(const char *colour_mode = "NONE")
{
    // The clrmod and winsiz settings belong before vxlini, which opens the window. The caller
    // keeps a HeadlessScreenScope alive around the plot and closes it with vxlfin.
    fresh_record();
    metafl("XWIN");
    clrmod(colour_mode);
    winsiz(200, 150);
    vxlini();
    errmod("PROT", "OFF");
    return qqgglb();
}

// Counts the pixels whose fourth byte is not 0 and gives their bounding box, both ends included.
// With nothing painted the box stays at its start values, 1 << 30 and -1. The offsets assume four
// bytes a pixel, so it does not fit a palette surface.
int painted(const WindowRecord *r, int *x0, int *y0, int *x1, int *y1)
{
    const VxSurface *dc = r->win_set->win_draw_dc;
    int n = 0;
    *x0 = *y0 = 1 << 30;
    *x1 = *y1 = -1;
    for (int y = 0; y < dc->height; ++y)
        for (int x = 0; x < dc->width; ++x)
            if (dc->pixels[static_cast<std::size_t>(y) * dc->bytes_per_row + 4u * x + 3] != 0) {
                ++n;
                *x0 = std::min(*x0, x), *y0 = std::min(*y0, y);
                *x1 = std::max(*x1, x), *y1 = std::max(*y1, y);
            }
    return n;
}

// The check gets an open plot on a screen of the given depth and leaves closing it to the loop.
// The rule text names the case in a failure message.
struct RuleCase {
    const char *rule;
    int bits;
    void (*check)(PlotState *s);
};

TEST(ScreenDrawing, RulesAtTheirEdges)
{
    const RuleCase cases[] = {
        {"a draw to the same pixel adds nothing", 24,
         [](PlotState *s) {
             // The last argument is the pen: 3 moves, 2 draws.
             qqwdrw(s, 10, 10, 3);
             qqwdrw(s, 10, 10, 2);
             const WindowSet *set = s->win_record->win_set;
             // The run still has one point, but its flag is 0. The run restarted in the next case
             // also has one point, with the flag at 1, so the flag tells a requested dot from a
             // mere starting point.
             EXPECT_EQ(set->win_polyline_count, 1);
             EXPECT_EQ(set->win_polyline_single, 0);
             qqwdrw(s, 12, 10, 2);
             EXPECT_EQ(set->win_polyline_count, 2);
         }},
        {"the 100th point starts the next run", 24,
         [](PlotState *s) {
             const WindowSet *set = s->win_record->win_set;
             qqwdrw(s, 0, 0, 3);
             // The move gives one point and i = 1..98 gives 98 more, which makes 99, the last
             // count before the run is drawn.
             for (int i = 1; i < 99; ++i) qqwdrw(s, i, i % 2, 2);
             EXPECT_EQ(set->win_polyline_count, 99);
             // The full run is drawn up to this point, and the point is kept as the first of the
             // new run, so that the line goes on without a gap.
             qqwdrw(s, 99, 5, 2);
             EXPECT_EQ(set->win_polyline_count, 1);
             EXPECT_EQ(set->win_polyline[0].x, 99);
             EXPECT_EQ(set->win_polyline[0].y, 5);
             EXPECT_EQ(set->win_polyline_single, 1);
             // The run drawn so far reached the window.
             int x0, y0, x1, y1;
             // The line covers columns 0 to 99, at least one pixel in each. The largest x of 99
             // shows that the segment to the 100th point was drawn too.
             EXPECT_GT(painted(s->win_record, &x0, &y0, &x1, &y1), 98);
             EXPECT_EQ(x1, 99);
         }},
        {"a dot of width 5 and cap 2 is a 5 x 5 square", 24,
         [](PlotState *s) {
             int v = 5;
             qqwwid(s, WIN_ATTR_LINE_WIDTH, &v, 1);
             v = 2;
             qqwwid(s, WIN_ATTR_LINE_CAP, &v, 1);
             qqwdrw(s, 50, 60, 3);
             qqwdrw(s, 50, 60, 2);
             // Moving away ends the run, so the dot is on the surface before it is counted. Its 5
             // pixels lie evenly about the point: 50 - 2 = 48 to 50 + 2 = 52, and 58 to 62 in y.
             qqwdrw(s, 0, 0, 3);
             int x0, y0, x1, y1;
             EXPECT_EQ(painted(s->win_record, &x0, &y0, &x1, &y1), 25);
             EXPECT_EQ(x0, 48);
             EXPECT_EQ(y0, 58);
             EXPECT_EQ(x1, 52);
             EXPECT_EQ(y1, 62);
         }},
        {"a lone move draws nothing", 24,
         [](PlotState *s) {
             qqwdrw(s, 50, 60, 3);
             qqwdrw(s, 70, 60, 3);
             // Sends what is pending, so a count of 0 means that the moves draw nothing and not
             // that a run is still waiting.
             qqwsbf(s);
             int x0, y0, x1, y1;
             EXPECT_EQ(painted(s->win_record, &x0, &y0, &x1, &y1), 0);
         }},
        {"index 9 and 16 on a 9-colour table", 8,
         [](PlotState *s) {
             setvlt("SMALL");
             // Indices beyond the table wrap over entries 1 to 8 and leave out entry 0: 9 - 8 = 1
             // and 16 - 8 = 8. The entry is in the low bits of the colour value, under a high byte
             // of 1.
             qqwclr(s, 9);
             EXPECT_EQ(s->win_record->win_set->win_colour, 0x01000001u);
             qqwclr(s, 16);
             EXPECT_EQ(s->win_record->win_set->win_colour, 0x01000008u);
         }},
        {"indices 1 and 2 share entry 1 on an 8-bit NONE screen", 8,
         [](PlotState *s) {
             qqwclr(s, 1);
             EXPECT_EQ(s->win_record->win_set->win_colour, 0x01000001u);
             qqwclr(s, 2);
             EXPECT_EQ(s->win_record->win_set->win_colour, 0x01000001u);
             // The entry holds colour 1 of the table.
             const VxPaletteEntry &e = s->win_record->win_set->win_palette_entries[1];
             // Two indices share the entry, and the colour compared is that of the first, index 1.
             EXPECT_EQ(e.red, s->win_record->dev_colour_table_red[1]);
             EXPECT_EQ(e.blue, s->win_record->dev_colour_table_blue[1]);
         }},
        {"a triangle of three equal x is a vertical line", 24,
         [](PlotState *s) {
             // The extremes in y are the first two vertices and the last lies between them, so the
             // line must span the smallest to the largest y: 10 to 40, both included, is 31
             // pixels.
             const int x[3] = {20, 20, 20}, y[3] = {10, 40, 25}, colour = 3;
             qqwftr(s, x, y, &colour);
             int x0, y0, x1, y1;
             EXPECT_EQ(painted(s->win_record, &x0, &y0, &x1, &y1), 31);
             EXPECT_EQ(x0, 20);
             EXPECT_EQ(x1, 20);
             EXPECT_EQ(y0, 10);
             EXPECT_EQ(y1, 40);
         }},
        {"a box of width 0 leaves the colour", 24,
         [](PlotState *s) {
             qqwclr(s, 3);
             // The box asks for colour 7. Nothing may be painted, and colour 3 must still be the
             // current one.
             qqwfll(s, 5, 5, 0, 7, 7);
             EXPECT_EQ(s->win_record->dev_colour_value, 3);
             int x0, y0, x1, y1;
             EXPECT_EQ(painted(s->win_record, &x0, &y0, &x1, &y1), 0);
         }},
        {"huge and non-finite vertices stay outside the filler's reach", 24,
         [](PlotState *s) {
             double x[4] = {10, 1e300, std::nan(""), 10}, y[4] = {10, 10, 50, -1e300};
             // Starts at a value other than 0, so the check also proves that the call set it.
             // Converting such coordinates straight to int would be undefined, hence the test that
             // the call returns normally.
             int failed = -1;
             qqwpol(s, x, y, 4, &failed);
             EXPECT_EQ(failed, 0);
         }},
        {"a colour beyond the table on a palette screen", 8,
         [](PlotState *s) {
             // An index past the table, a negative one and an explicit colour. The pixel is
             // checked after the last of them; with two indices to an entry, 255 gives entry 128,
             // and the offset of 10 makes 138 the highest slot.
             qqwclr(s, 1000);
             qqwclr(s, -7);
             qqwclr(s, 0x01FFFFFF);
             EXPECT_LT(s->win_record->win_colour_pixel, 139);
         }},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.rule);
        // A new screen and plot for each rule keep pen widths, caps and colour tables from
        // reaching the next one. The screen is made before the plot and outlives its vxlfin.
        const HeadlessScreenScope screen(headless_screen(1920, 1080, c.bits));
        PlotState *s = open_window_plot();
        c.check(s);
        vxlfin();
    }
    fresh_record();
}

// The pen's outline of a filled polygon: the window draws it around the
// fill, the raster fills only, so the window's picture holds the fill and
// its rounded outline.
TEST(ScreenDrawing, FilledPolygonsGetThePenOutline)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 24));
    PlotState *s = open_window_plot();
    int v = 3;
    qqwwid(s, WIN_ATTR_LINE_WIDTH, &v, 1);
    double x[3] = {50.2, 120.4, 80.0}, y[3] = {20.0, 30.0, 100.0};
    int failed = 1;
    qqwpol(s, x, y, 3, &failed);
    EXPECT_EQ(failed, 0);
    int x0, y0, x1, y1;
    const int n = painted(s->win_record, &x0, &y0, &x1, &y1);
    // The width-3 outline reaches a pixel beyond the fill's rows 20..100
    // and columns 50..120 at the flat top and the sides; the sharp bottom
    // corner keeps its row.
    EXPECT_EQ(x0, 49);
    EXPECT_EQ(x1, 121);
    EXPECT_EQ(y0, 19);
    EXPECT_EQ(y1, 100);
    // The triangle's area is about 2659 pixels, while a width-3 outline alone would give only
    // about 700, so this bound proves that the inside was filled.
    EXPECT_GT(n, 2500);
    vxlfin();
    fresh_record();
}

// Palette screens: every pixel holds the slot of qqIndexToPixel, the slot
// turns back into an index of the same slot, and the picture shows that
// index's table colour.
TEST(ScreenPalettes, IndexAndPixelRoundTrip)
{
    struct Case {
        int bits;
        const char *mode, *table;
        int last;  // indices up to this one
    };
    const Case cases[] = {
        {8, "NONE", "RAIN", 255}, {8, "CONT", "RAIN", 255}, {8, "FULL", "RAIN", 128}, {8, "NONE", "GREY", 255},
        {4, "NONE", "RAIN", 255}, {4, "FULL", "RAIN", 255}, {4, "CONT", "SPEC", 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.mode << " " << c.table);
        const HeadlessScreenScope screen(headless_screen(1920, 1080, c.bits));
        PlotState *s = open_window_plot(c.mode);
        setvlt(c.table);
        WindowRecord *r = s->win_record;
        const VxSurface *dc = r->win_set->win_draw_dc;
        ASSERT_EQ(dc->bytes_per_pixel, 1);
        for (int i = 0; i <= c.last; ++i) {
            // Spreads the indices over rows of 100 pixels, which fit the window of 200 x 150:
            // index 255 lands at (55, 2).
            const int x = i % 100, y = i / 100;
            qqwpix(s, x, y, i);
            const int slot = dc->pixels[static_cast<std::size_t>(y) * dc->bytes_per_row + x];
            ASSERT_EQ(slot, qqIndexToPixel(r, i)) << "index " << i;
            // The index that comes back need not be i, since several indices can share a slot. The
            // test therefore compares slots, and below it takes the colour of back, not of i.
            const int back = qqPixelToIndex(r, slot);
            ASSERT_EQ(qqIndexToPixel(r, back), slot) << "index " << i;
            uint8_t rgb[3];
            vx_screen_pixel_rgb(r, dc, x, y, rgb);
            EXPECT_EQ(rgb[0], r->dev_colour_table_red[back]) << "index " << i;
            EXPECT_EQ(rgb[1], r->dev_colour_table_green[back]) << "index " << i;
            EXPECT_EQ(rgb[2], r->dev_colour_table_blue[back]) << "index " << i;
        }
        vxlfin();
    }
    fresh_record();
}

// The small tables keep palettes of their own size on every screen.
TEST(ScreenPalettes, SmallTablesMapByTheirOwnSize)
{
    for (int bits : {4, 8}) {
        const HeadlessScreenScope screen(headless_screen(1920, 1080, bits));
        PlotState *s = open_window_plot();
        setvlt("VGA");
        WindowRecord *r = s->win_record;
        // This table wraps by its full 16 entries: 21 - 16 = 5.
        qqwpix(s, 0, 0, 21);  // entry 5 of 16
        uint8_t rgb[3];
        vx_screen_pixel_rgb(r, r->win_set->win_draw_dc, 0, 0, rgb);
        EXPECT_EQ(rgb[0], r->dev_colour_table_red[5]);
        EXPECT_EQ(rgb[1], r->dev_colour_table_green[5]);
        EXPECT_EQ(rgb[2], r->dev_colour_table_blue[5]);
        vxlfin();
    }
    fresh_record();
}

// The z-buffer writes a palette screen's slots through qqIndexToPixel.
TEST(ScreenPalettes, ZBufferWritesPaletteSlots)
{
    const HeadlessScreenScope screen(headless_screen(1920, 1080, 8));
    PlotState *s = open_window_plot();
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    ASSERT_EQ(zbfini(), 0);
    const double x[3] = {-0.5, 0.5, 0}, y[3] = {-0.5, -0.5, 0.5}, z[3] = {0, 0, 0};
    // Equal colours at the three corners leave nothing to interpolate, so the triangle's pixels
    // all have index 77.
    const int colours[3] = {77, 77, 77};
    zbftri(x, y, z, colours);
    zbffin();
    WindowRecord *r = s->win_record;
    const VxSurface *dc = r->win_set->win_draw_dc;
    int hits = 0;
    for (int i = 0; i < dc->height * dc->bytes_per_row; ++i) hits += dc->pixels[i] == qqIndexToPixel(r, 77);
    EXPECT_GT(hits, 50);
    // Two indices share an entry here, so 77 gives (77 + 1) / 2 = 39, and the slot lies 10 further
    // on, at 49.
    EXPECT_EQ(qqIndexToPixel(r, 77), 39 + 10);
    vxlfin();
    fresh_record();
}

} // namespace
