// The window device record, the attribute switch, and the memory raster's
// creation and nearest-colour search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// A state record of its own for each test, freed with its window record.
struct Record {
    std::unique_ptr<PlotState> s = std::make_unique<PlotState>();
    // Every test that builds a Record starts from a state already prepared by vx_state_first_use;
    // the window record is not made yet, so win_record stays null until a test or a call fills it.
    Record() { vx_state_first_use(s.get()); }
    // The destructor body runs before the members are destroyed, so qqwfree still sees a live
    // state. Any window record a test puts in win_record is released here, so a test must not free
    // it itself.
    ~Record() { qqwfree(s.get()); }
    PlotState *operator->() { return s.get(); }
    PlotState *get() { return s.get(); }
};

// A count of 1 makes qqwwid a set. Queries in the tests below pass 0 instead and get the answer
// back through the same pointer.
void set(PlotState *s, int code, int value) { qqwwid(s, code, &value, 1); }

// Never called for its effect: the tests only need a callback address that is not null, to see it
// cleared.
void projection(double *, double *) {}

// The state shared by a new record, a record given its window set by mode 2, and a record reset by
// code 99. It leaves out cb_by_address, which differs between creation (1) and a running plot (0).
void expect_drawing_defaults(const WindowRecord *r)
{
    EXPECT_EQ(r->dev_line_width, 1);
    EXPECT_EQ(r->dev_line_cap, 2);
    EXPECT_EQ(r->dev_line_join, 2);
    EXPECT_EQ(r->dev_alpha, 255);
    EXPECT_EQ(r->dev_pixel_colour_index, -1);
    EXPECT_EQ(r->dev_alpha_opaque_background, 1);
    EXPECT_FLOAT_EQ(r->zbuf_tolerance, 0.001f);
    EXPECT_EQ(r->cb_projection, nullptr);
    EXPECT_EQ(r->cb_pie, nullptr);
    EXPECT_EQ(r->cb_window, nullptr);
}

TEST(WindowRecord, CreationModes)
{
    // Mode 1 makes the record alone, mode 2 adds the window set to an existing record and returns
    // the same pointer, and mode 0 makes both at once.
    WindowRecord *r = qqInitGlobalVar(nullptr, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->win_set, nullptr);
    EXPECT_EQ(r->cb_by_address, 1);
    EXPECT_EQ(r->dev_buffer_state, 0);
    EXPECT_EQ(r->dev_image, nullptr);
    expect_drawing_defaults(r);

    // Adding the window set clears the callbacks of the record.
    r->cb_projection = projection;
    // A width other than 1 shows that mode 2 resets the drawing attributes as well as the
    // callbacks.
    r->dev_line_width = 7;
    EXPECT_EQ(qqInitGlobalVar(r, 2), r);
    ASSERT_NE(r->win_set, nullptr);
    expect_drawing_defaults(r);
    const WindowSet *set = r->win_set;
    EXPECT_EQ(set->win_end_phase, 10);
    EXPECT_EQ(set->win_previous_slot, -1);
    EXPECT_EQ(set->win_input_cursor, 1);
    EXPECT_EQ(set->win_class_cursor, 2);
    EXPECT_EQ(set->win_pen_style, kPenGeometric | kPenCapSquare | kPenJoinBevel);
    for (const WindowSlot &slot : set->win_slots) EXPECT_EQ(slot.slot_open, 0);

    Record s;
    s->win_record = r;  // freed by the record
    WindowRecord *both = qqInitGlobalVar(nullptr, 0);
    EXPECT_NE(both->win_set, nullptr);
    Record t;
    t->win_record = both;
}

TEST(WindowRecord, FreeIsSafeWithoutRecord)
{
    Record s;
    // The state has no window record at this point, and the destructor calls qqwfree on it once
    // more, so repeated calls must also be harmless.
    qqwfree(s.get());
    EXPECT_EQ(s->win_record, nullptr);
    qqwfree(nullptr);
}

// A callback registered before vxlini is not in force during the plot.
TEST(WindowRecord, VxliniClearsCallbacks)
{
    auto r = run_in_tempdir_child([] {
        getlev();
        PlotState *s = qqgglb();
        WindowRecord *w = vx_window_record(s);
        w->cb_projection = projection;
        w->dev_alpha = 10;
        vxlini();
        // Taken while the plot is open, before vxlfin runs. The pointer w from before vxlini is
        // still used, so vxlini has to reset the record in place rather than replace it.
        const bool cleared = w->cb_projection == nullptr && w->dev_alpha == 255 && w->cb_by_address == 0;
        errmod("PROT", "OFF");
        vxlfin();
        return cleared ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0);
}

TEST(AttributeSwitch, SetCodes)
{
    // The cases run in order on one record, so some rely on earlier ones: code 0 clears the two
    // flags raised by codes 1 and 2, and code 18 puts back the tolerance changed by 17. Codes 11
    // to 14 address dev_clip_rect by code minus 11, so 14 is element 3. Codes 21, 31 and 33 store
    // the opposite of the value given.
    struct Case {
        int code, value;
        std::function<bool(const WindowRecord &)> holds;
    } cases[] = {
        {1, -5, [](const WindowRecord &r) {
             return r.win_set->win_external_handle == -5 && r.win_set->win_external_window_on == 1;
         }},
        {2, 77, [](const WindowRecord &r) {
             return r.win_set->win_external_pixmap == 77 && r.win_set->win_external_pixmap_on == 1;
         }},
        {0, 0, [](const WindowRecord &r) {
             return r.win_set->win_external_window_on == 0 && r.win_set->win_external_pixmap_on == 0;
         }},
        {3, 1, [](const WindowRecord &r) { return r.zbuf_span_option == 1; }},
        {5, 1, [](const WindowRecord &r) { return r.win_set->win_external_scrolled == 1; }},
        {11, 3, [](const WindowRecord &r) { return r.dev_clip_rect[0] == 3; }},
        {14, 99, [](const WindowRecord &r) { return r.dev_clip_rect[3] == 99; }},
        {17, 0, [](const WindowRecord &r) { return r.zbuf_tolerance == 1e-5f; }},
        {18, 0, [](const WindowRecord &r) { return r.zbuf_tolerance == 0.001f; }},
        {19, 128, [](const WindowRecord &r) { return r.dev_alpha == 128; }},
        {20, 3, [](const WindowRecord &r) { return r.win_set->win_input_cursor == 3; }},
        {21, 1, [](const WindowRecord &r) { return r.dev_alpha_opaque_background == 0; }},
        {26, 5, [](const WindowRecord &r) { return r.dev_line_width == 5; }},
        {27, 1, [](const WindowRecord &r) { return r.dev_line_cap == 1; }},
        {28, 0, [](const WindowRecord &r) { return r.dev_line_join == 0; }},
        {30, 1, [](const WindowRecord &r) { return r.win_set->win_class_cursor == 1; }},
        {31, 1, [](const WindowRecord &r) { return r.cb_by_address == 0; }},
        {31, 0, [](const WindowRecord &r) { return r.cb_by_address == 1; }},
        {33, 0, [](const WindowRecord &r) { return r.dev_clip_active == 1; }},
        {33, 1, [](const WindowRecord &r) { return r.dev_clip_active == 0; }},
        {34, 2, [](const WindowRecord &r) { return r.dev_line_smooth == 1; }},
        {34, 1, [](const WindowRecord &r) { return r.dev_line_smooth == 0; }},
    };
    Record s;
    for (const Case &c : cases) {
        set(s.get(), c.code, c.value);
        // A fatal check, because holds dereferences the record. The first case, code 1, also
        // creates the window set that later cases read.
        ASSERT_NE(s->win_record, nullptr);
        EXPECT_TRUE(c.holds(*s->win_record)) << "code " << c.code << " value " << c.value;
    }
    // 99 restores the drawing defaults.
    set(s.get(), 99, 0);
    expect_drawing_defaults(s->win_record);
}

TEST(AttributeSwitch, WindowSetOnlyForCodesThatNeedIt)
{
    Record s;
    set(s.get(), 19, 100);
    ASSERT_NE(s->win_record, nullptr);
    EXPECT_EQ(s->win_record->win_set, nullptr);
    set(s.get(), 26, 3);  // a line width needs the window set
    EXPECT_NE(s->win_record->win_set, nullptr);

    Record t;
    int answer = 0;
    qqwwid(t.get(), 7, &answer, 0);  // every query makes the window set
    EXPECT_EQ(answer, -1);
    EXPECT_NE(t->win_record->win_set, nullptr);
    // Preset to something other than the expected 0, so that the call must have written the
    // answer.
    answer = 5;
    qqwwid(t.get(), 0, &answer, 0);  // the current window: none
    EXPECT_EQ(answer, 0);
}

TEST(AttributeSwitch, UnknownCodesChangeNothing)
{
    Record s;
    set(s.get(), 26, 1);
    // The line width set above has already created both the record and its window set, so there is
    // something to copy. The copy includes the win_set pointer, so a replaced window set would
    // show up too.
    const WindowRecord before = *s->win_record;
    const WindowSet set_before = *s->win_record->win_set;
    // These codes lie in the gaps around the known ones, such as 4 and 6 beside 5, or 98 and 100
    // beside 99.
    for (int code : {4, 6, 10, 15, 16, 22, 25, 29, 35, 98, 100, -1}) set(s.get(), code, 12345);
    EXPECT_EQ(std::memcmp(&before, s->win_record, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&set_before, s->win_record->win_set, sizeof set_before), 0);
}

TEST(AttributeSwitch, PenStyleFollowsCapAndJoinOnScreens)
{
    Record s;
    WindowRecord *r = qqInitGlobalVar(nullptr, 0);
    s->win_record = r;
    r->win_screen_mode = 1;
    set(s.get(), 27, 1);  // round caps
    set(s.get(), 26, 5);
    // The join is still the default 2, bevel; only the cap has moved from square to round.
    EXPECT_EQ(r->win_set->win_pen_style, kPenGeometric | kPenCapRound | kPenJoinBevel);
    set(s.get(), 28, 0);
    EXPECT_EQ(r->win_set->win_pen_style, kPenGeometric | kPenCapRound | kPenJoinMiter);
    EXPECT_EQ(r->dev_line_width, 5);
    // Clip corners go to the current window too.
    r->win_set->win_current_slot = 2;
    set(s.get(), 12, 40);
    // Code 12 is corner element 12 - 11 = 1, here in the copy held by slot 2.
    EXPECT_EQ(r->win_set->win_slots[2].slot_clip_rect[1], 40);
}

TEST(AttributeSwitch, TransparentColour)
{
    Record s;
    WindowRecord *r = vx_window_record(s.get());
    r->dev_colour_table_kind = 1;
    for (int i = 0; i < 256; ++i) {
        r->dev_colour_table_red[i] = static_cast<uint8_t>(i);
        // Red rises while green falls, so the colour copied out identifies its entry: 300 modulo
        // 256 is 44, with green 255 - 44 = 211.
        r->dev_colour_table_green[i] = static_cast<uint8_t>(255 - i);
        r->dev_colour_table_blue[i] = 7;
    }
    set(s.get(), 32, 300);  // an index modulo 256
    EXPECT_EQ(r->dev_pixel_colour_index, 44);
    EXPECT_EQ(r->dev_pixel_rgb[0], 44);
    EXPECT_EQ(r->dev_pixel_rgb[1], 211);
    set(s.get(), 32, 0x01070A40);  // explicit R 0x40, G 0x0A, B 7
    EXPECT_EQ(r->dev_pixel_rgb[0], 0x40);
    EXPECT_EQ(r->dev_pixel_rgb[1], 0x0A);
    EXPECT_EQ(r->dev_pixel_rgb[2], 7);
    EXPECT_EQ(r->dev_pixel_colour_index, qqGetIndex(r, 0x40, 0x0A, 7));
    set(s.get(), 32, -1);
    // As a bit pattern -1 also has its top byte set and would be 255 modulo 256, so it has to be
    // recognised before either of the other two readings.
    EXPECT_EQ(r->dev_pixel_colour_index, -1);
}

TEST(MemoryRaster, NearestColour)
{
    auto r = std::make_unique<WindowRecord>();
    // Only entries 0 to 8 are filled below, so the search must stop at nine.
    r->dev_colour_table_kind = 0;  // nine entries
    const uint8_t table[9][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
                                 {255, 128, 0},   {0, 255, 255}, {255, 0, 255}, {0, 0, 0}};
    for (int i = 0; i < 9; ++i) {
        r->dev_colour_table_red[i] = table[i][0];
        r->dev_colour_table_green[i] = table[i][1];
        r->dev_colour_table_blue[i] = table[i][2];
    }
    EXPECT_EQ(qqGetIndex(r.get(), 255, 255, 255), 0);
    EXPECT_EQ(qqGetIndex(r.get(), 0, 0, 0), 8);  // the last entry is black
    EXPECT_EQ(qqGetIndex(r.get(), 250, 5, 0), 1);
    // Equally near red (1) and yellow (3): blue 0 searches downwards.
    EXPECT_EQ(qqGetIndex(r.get(), 255, 128, 0), 5);
    // Green 64 is 64 away from red (entry 1, green 0) and 64 away from entry 5 (green 128). The
    // downward search meets 5 first, and an equal distance must not replace it.
    EXPECT_EQ(qqGetIndex(r.get(), 255, 64, 0), 5);
    // Ties with blue > 0 go to the lower index.
    for (int i : {2, 6}) {
        r->dev_colour_table_red[i] = 10;
        r->dev_colour_table_green[i] = 10;
        r->dev_colour_table_blue[i] = 10;
    }
    // Entries 2 and 6 now hold the same colour, both off by 1 in red, so only the search direction
    // decides.
    EXPECT_EQ(qqGetIndex(r.get(), 11, 10, 10), 2);
    for (int i : {2, 6}) r->dev_colour_table_blue[i] = 0;
    // With blue 0 in the query the same tie goes to the higher index.
    EXPECT_EQ(qqGetIndex(r.get(), 11, 10, 0), 6);
}

TEST(MemoryRaster, Creation)
{
    Record s;
    int w = 0, h = 0, failure = -1;
    // The size chosen is written back through w and h. The last flag selects four bytes per pixel
    // when 1 and one byte when 0, as the row lengths 853 * 4 and 603 below show.
    qqvini(s.get(), 2969, 2099, &w, &h, 0, 2, 1, &failure);
    ASSERT_EQ(failure, 0);
    EXPECT_EQ(w, 853);
    EXPECT_EQ(h, 603);
    const WindowRecord *r = s->win_record;
    EXPECT_EQ(r->dev_bytes_per_row, 853 * 4);
    EXPECT_EQ(r->dev_clip_rect[2], 852);
    EXPECT_EQ(r->dev_buffer_state, 1);
    // The last pixel of the last row, to show that the fill reaches the end of the buffer.
    const uint8_t *last = r->dev_image + (603 * 853 - 1) * 4;
    EXPECT_EQ(last[0] + last[1] + last[2], 3 * 255);  // white but unpainted
    EXPECT_EQ(last[3], 0);

    // Too big: nothing changes.
    w = h = 2000000000;
    // One row of this width would take 8000000000 bytes, more than a 32-bit int can hold. The
    // refusal must leave the earlier image and its sizes in place.
    qqvini(s.get(), 2969, 2099, &w, &h, 2, 0, 1, &failure);
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(r->dev_pixel_width, 853);
    // A second creation on the same record: r stays valid, and the page with its sides exchanged
    // gives a width of 603.
    qqvini(s.get(), 2099, 2969, &w, &h, 0, 0, 0, &failure);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(w, 603);
    EXPECT_EQ(r->dev_bytes_per_row, 603);
    EXPECT_EQ(r->dev_image[0], 0);
    // Releases the image but not the record, which is still read afterwards and is freed by the
    // destructor of s.
    qqvfin(s.get());
    EXPECT_EQ(r->dev_image, nullptr);
}

TEST(ScreenStatus, WindowsAndOpenGL)
{
    // Each return value names the step that failed, and 0 means that all of them held.
    auto r = run_in_tempdir_child([] {
        metafl("XWI2");
        vxlini();
        PlotState *s = qqgglb();
        if (qqwsta(s, 0) != 0) return 1;  // no OpenGL without a display
        if (qqwsta(s, 2) != 1 || qqwsta(s, 1) != 0) return 2;
        s->win_end_mode = 2;  // NONE: the window stays, kept
        errmod("PROT", "OFF");
        vxlfin();
        // The window counts as closed for the status query, yet slot 1 remembers that it was kept,
        // which lets the next vxlini take it up again.
        if (qqwsta(s, 2) != 0 || s->win_record->win_set->win_slots[1].slot_kept != 1) return 3;
        vxlini();  // the same window id reopens
        if (qqwsta(s, 2) != 1) return 4;
        errmod("PROT", "OFF");
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
}

} // namespace
