// A memory raster on a state record of the test's own, with pixel access,
// a known colour table and pictures of what was drawn.
#ifndef VEXLAR_TESTS_OUTPUT_RASTER_RASTER_TEST_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_RASTER_RASTER_TEST_SUPPORT_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/window_record.h"

struct TestRasterRecord {
    std::unique_ptr<PlotState> s = std::make_unique<PlotState>();

    // A raster of w x h pixels: true colour (4 bytes) or palette, on a white
    // or black page, with the colour table of make_table() loaded.
    TestRasterRecord(int w, int h, bool true_colour, bool white = false);
    ~TestRasterRecord();
    TestRasterRecord(const TestRasterRecord &) = delete;
    TestRasterRecord &operator=(const TestRasterRecord &) = delete;

    PlotState *get() { return s.get(); }
    WindowRecord *rec() { return s->win_record; }
    int width() { return rec()->dev_pixel_width; }
    int height() { return rec()->dev_pixel_height; }

    // Pen settings through the attribute switch, as the kernel sets them.
    void pen(int width, int cap = 2, int join = 2);
    void clip(int x1, int y1, int x2, int y2, bool on = true);
    void smooth(bool on);

    // Raw pixel bytes (4 or 1) and the colour at (x, y) as 0xRRGGBB.
    const uint8_t *at(int x, int y);
    uint32_t rgb(int x, int y);
    int index(int x, int y) { return *at(x, y); }
    // Whether (x, y) differs from the background it was created with.
    bool painted(int x, int y);
    // The painted pixels as a string of '#' and '.' rows for messages.
    std::string picture(int x1, int y1, int x2, int y2);
    // Every pixel painted, as a 0/1 mask of width x height.
    std::vector<uint8_t> mask();
    int painted_count();
    // A copy of the whole buffer.
    std::vector<uint8_t> bytes();

    bool true_colour, white;
};

// The table loaded by TestRasterRecord: entries 0..8 black, white, red,
// green, blue, yellow, orange, cyan, magenta; the rest a grey ramp.
std::array<int32_t, 256> make_table();

#endif
