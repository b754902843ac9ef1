/*
 * Opens a memory raster on a state record of its own and reads back what was drawn there. The
 * constructor creates the raster first and then loads the colour table into it. Pen, clip and
 * smoothing settings go through qqwwid by attribute number. Both rgb() and painted() find their
 * pixel through at(), and picture(), mask() and painted_count() rest on what painted() counts as
 * drawn.
 */
#include "output/raster/raster_test_support.h"

#include <cstring>

#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"

std::array<int32_t, 256> make_table()
{
    std::array<int32_t, 256> t{};
    const int32_t named[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                              0xFFFF00, 0xFF8000, 0x00FFFF, 0xFF00FF};
    // Entry 200 becomes 0xC8C8C8. Entry 255 comes out as 0xFFFFFF like entry 1, so white does not
    // lead back to a single index.
    for (int i = 0; i < 256; ++i) t[i] = i < 9 ? named[i] : i * 0x010101;
    return t;
}

TestRasterRecord::TestRasterRecord(int w, int h, bool tc, bool wh) : true_colour(tc), white(wh)
{
    vx_state_first_use(s.get());
    int width = w, height = h, failure = 0;
    qqvini(s.get(), 100, 50, &width, &height, 1, white ? 2 : 0, true_colour ? 1 : 0, &failure);
    const auto table = make_table();
    qqvvlt(s.get(), 1, table.data());
}

TestRasterRecord::~TestRasterRecord()
{
    // The unique_ptr releases the state after this body, so both calls still get a live one.
    qqvfin(s.get());
    qqwfree(s.get());
}

void TestRasterRecord::pen(int width, int cap, int join)
{
    qqwwid(s.get(), 26, &width, 1);
    qqwwid(s.get(), 27, &cap, 1);
    qqwwid(s.get(), 28, &join, 1);
}

void TestRasterRecord::clip(int x1, int y1, int x2, int y2, bool on)
{
    int v[4] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; ++i) qqwwid(s.get(), 11 + i, &v[i], 1);
    // The corners are stored even when on is false; attribute 33 takes the inverse of the flag.
    int reset = on ? 0 : 1;
    qqwwid(s.get(), 33, &reset, 1);
}

void TestRasterRecord::smooth(bool on)
{
    int v = on ? 2 : 1;
    qqwwid(s.get(), 34, &v, 1);
}

const uint8_t *TestRasterRecord::at(int x, int y)
{
    const WindowRecord *r = rec();
    return r->dev_pixels + static_cast<size_t>(y) * r->dev_bytes_per_row + static_cast<size_t>(x) * (true_colour ? 4 : 1);
}

uint32_t TestRasterRecord::rgb(int x, int y)
{
    const uint8_t *p = at(x, y);
    if (true_colour) return (p[0] << 16) | (p[1] << 8) | p[2];
    return static_cast<uint32_t>(make_table()[*p]);
}

bool TestRasterRecord::painted(int x, int y)
{
    const uint8_t *p = at(x, y);
    if (!true_colour) return *p != 0;
    const uint8_t bg = white ? 255 : 0;
    // A nonzero fourth byte counts as painted even where the colour equals the page, such as white
    // on white.
    return p[0] != bg || p[1] != bg || p[2] != bg || p[3] != 0;
}

std::string TestRasterRecord::picture(int x1, int y1, int x2, int y2)
{
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) out += painted(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::vector<uint8_t> TestRasterRecord::mask()
{
    std::vector<uint8_t> m(static_cast<size_t>(width()) * height());
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) m[static_cast<size_t>(y) * width() + x] = painted(x, y) ? 1 : 0;
    return m;
}

int TestRasterRecord::painted_count()
{
    int n = 0;
    for (uint8_t v : mask()) n += v;
    return n;
}

std::vector<uint8_t> TestRasterRecord::bytes()
{
    const WindowRecord *r = rec();
    // Whole rows by their byte length, so padding at row ends would be copied too.
    const size_t n = static_cast<size_t>(r->dev_bytes_per_row) * r->dev_pixel_height;
    return std::vector<uint8_t>(r->dev_pixels, r->dev_pixels + n);
}
