// The field table's defaults: the values a new record starts with, and the
// plain per-plot values that resall takes from the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// Checks which defaults each initialisation pass writes into a PlotState, and that it leaves the
// other fields alone. One list of named predicates describes the first-use values and serves two
// tests: one reads the record that a first public call leaves behind, the other runs the pass by
// hand over a record full of junk bytes and maps every write back to the field table. The per-plot
// tests start from the same junk, set the unit factor, which the pass reads, and only then run the
// pass. The last test goes on to the vxlini pass on the same record.
struct Expect {
    const char *name;
    std::function<bool(const PlotState &)> holds;
};

// The field token serves twice: as the member to compare and, turned into text, as the name that
// field() looks up, so in the first-use list it must match the name in the field table. The
// comparison is exact, also for doubles.
#define NUM(f, v) Expect{#f, [](const PlotState &s) { return s.f == (v); }}
#define TXT(f, v) Expect{#f, [](const PlotState &s) { return std::strcmp(s.f, v) == 0; }}

// The settings a script may change before its first plot and that survive
// from plot to plot.
const std::vector<Expect> &first_use_values()
{
    // Built once, on the first call, and handed out by reference, so both first-use tests check
    // against the same list.
    static const std::vector<Expect> t = {
        NUM(plot_level, 0), NUM(dev_code, 0),
        NUM(coord_pi, 3.1415927410125732), NUM(coord_deg_to_rad, 0.01745329277777778),
        NUM(coord_epsilon, 1e-35),
        NUM(msg_output_on, 6), NUM(msg_output_stream, nullptr), NUM(msg_warnings_on, 1),
        NUM(msg_file_mode, 0), NUM(msg_file_name_set, 0), NUM(msg_file_open, 0), NUM(msg_file_refused, 0),
        NUM(msg_windows_app, 0),
        NUM(screen_mode_request, 4),
        NUM(win_place_mode, 0), NUM(win_external, 0), NUM(win_external_kind, 0),
        NUM(win_justification, 0), NUM(win_x11_mode, 0),
        NUM(dev_background_mode_first, -1),
        NUM(file_name_mode, 0), NUM(file_exists_mode, 0),
        NUM(file_version_separator, 0), NUM(file_version_long, 0), NUM(file_version_digits, 4),
        NUM(file_include_scaling, 0), NUM(file_library_dir_set, 0),
        NUM(file_line_buffer, nullptr), NUM(file_little_endian, 1),
        NUM(page_width_units, 2969.0), NUM(page_height_units, 2099.0),
        TXT(page_format_name, "DA4L"),
        NUM(page_unit_factor, 1.0), NUM(page_scale_factor, 1.0),
        NUM(page_scale_mode, 0), NUM(page_orientation, 0),
        NUM(page_hardware_size_set, 0), NUM(page_hardware_origin_set, 0),
        NUM(ps_hardware_scale, 1.0), NUM(ps_page_mode, 0), NUM(ps_info_set, 0),
        NUM(zbuf_raster_scale, 1.0), NUM(dev_metafile_x_shift, 0.0),
        NUM(colour_mode, 0), NUM(colour_table_pending, 0),
        NUM(wmf_pen_width, 1), NUM(wmf_format, 0),
        NUM(cgm_version, 1), NUM(cgm_picture_id_set, 0), NUM(cgm_background_set, 0),
        NUM(pdf_mode_bits, 1),
        NUM(tiff_resolution, 100), NUM(tiff_resolution_unit, 2), NUM(bmp_resolution, 2500),
        NUM(png_transparency, 0), NUM(gif_transparency, 0), NUM(hpgl_plot_mode, 0),
        NUM(image_format, 0),
        NUM(line_horizon_allocated, 0), NUM(line_flush_active, 0), NUM(coord_internal_flag, 0),
        NUM(symbol_user_n, 0), NUM(curve_nan_mode, 0), NUM(contour_labels_active, 0),
        NUM(axis_base_date_set, 0),
        Expect{"quickplot_scale_set", [](const PlotState &s) {
                   // NUM compares a single value, so the array gets its own predicate. The name is
                   // that of the whole field, which lets the junk test mark all of its bytes as
                   // listed.
                   return s.quickplot_scale_set[0] == 0 && s.quickplot_scale_set[1] == 0 &&
                          s.quickplot_scale_set[2] == 0;
               }},
    };
    return t;
}

// Linear search by exact name. An unknown name gives nullptr, which the caller must check before
// it uses the offset and size.
const StateFieldInfo *field(const char *name)
{
    for (std::size_t i = 0; i < vx_state_field_count; ++i)
        if (std::strcmp(vx_state_fields[i].name, name) == 0) return &vx_state_fields[i];
    return nullptr;
}

// Not zero, so a default of zero that was really stored can be told from a field nobody wrote.
constexpr unsigned char kJunk = 0xA5;

std::unique_ptr<PlotState> junk_record()
{
    auto s = std::make_unique<PlotState>();
    // Overwrites the zeros of make_unique over the whole object. From here on an int32_t field
    // reads 0xA5A5A5A5 until a pass stores something in it.
    std::memset(static_cast<void *>(s.get()), kJunk, sizeof(PlotState));
    return s;
}

TEST(StateTable, FirstPublicCallStoresTheFirstUseValues)
{
    auto r = run_child([] {
        // The first library call of this body; the record is fetched only afterwards, to see what
        // that call stored.
        getlev();
        const PlotState *s = qqgglb();
        // 100 is more than the list has entries, so a missing record cannot be mistaken for a
        // count of wrong fields.
        if (s == nullptr) return 100;
        int failed = 0;
        for (const Expect &e : first_use_values())
            if (!e.holds(*s)) {
                // The exit code carries only the number of failures; the names travel through the
                // child's output, which the parent shows in its message.
                std::printf("%s\n", e.name);
                ++failed;
            }
        return failed;
    });
    EXPECT_EQ(r.exit_code, 0) << "wrong first-use values:\n" << r.out;
}

// The first-use pass writes exactly the fields of the list above: each one
// (zeros included) over a record full of junk, and nothing else.
TEST(StateTable, FirstUseTouchesExactlyTheListedFields)
{
    auto s = junk_record();
    vx_state_first_use(s.get());

    // One flag for each byte of the record, set where a listed field lies. Working in bytes covers
    // arrays and texts in the same way as single numbers.
    std::vector<bool> listed(sizeof(PlotState), false);
    for (const Expect &e : first_use_values()) {
        EXPECT_TRUE(e.holds(*s)) << e.name;
        const StateFieldInfo *f = field(e.name);
        // Has to stop the test, because the next line reads through f.
        ASSERT_NE(f, nullptr) << e.name;
        for (std::size_t i = 0; i < f->size; ++i) listed[f->offset + i] = true;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(s.get());
    std::string touched;
    for (std::size_t i = 0; i < vx_state_field_count; ++i) {
        const StateFieldInfo &f = vx_state_fields[i];
        // One changed byte outside the listed ranges is enough to report the field, and the break
        // keeps its name from appearing twice. Bytes that belong to no table field, such as
        // padding, are not looked at.
        for (std::size_t b = 0; b < f.size; ++b)
            if (!listed[f.offset + b] && bytes[f.offset + b] != kJunk) {
                touched += std::string(" ") + f.name;
                break;
            }
    }
    EXPECT_EQ(touched, "") << "first-use defaults on unlisted fields";
}

// Default lengths are given for the unit factor 1 and stored rounded in the
// plot's unit: the inch column is int(n / 2.54 + 0.5).
TEST(StateTable, PerPlotLengthsFollowTheUnitFactor)
{
    // Worked for the second row: 85 / 2.54 + 0.5 = 33.96 gives 33, 24 / 2.54 + 0.5 = 9.95 gives 9,
    // and 30 / 2.54 + 0.5 = 12.31 gives 12.
    struct Case {
        double factor;
        int bar, minor_tick, major_tick, name_height, symbol, logo, label_dist, name_dist;
        // A double in the record, yet rounded to a whole number like the others: 500 / 2.54 + 0.5
        // = 197.35 gives 197.
        double contour_dist;
    } cases[] = {
        {1.0, 85, 16, 24, 36, 36, 300, 24, 30, 500.0},
        {2.54, 33, 6, 9, 14, 14, 118, 9, 12, 197.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        auto s = junk_record();
        // Must come before the pass, which scales the lengths by it; otherwise the factor would be
        // junk too.
        s->page_unit_factor = c.factor;
        vx_state_per_plot(s.get());
        EXPECT_EQ(s->colour_bar_width, c.bar);
        EXPECT_EQ(s->colour_bar_space, c.bar);
        EXPECT_EQ(s->tick_len_minor, c.minor_tick);
        EXPECT_EQ(s->tick_len_major, c.major_tick);
        EXPECT_EQ(s->name_height, c.name_height);
        EXPECT_EQ(s->curve_symbol_size, c.symbol);
        EXPECT_EQ(s->logo_size, c.logo);
        EXPECT_EQ(s->contour_label_distance, c.contour_dist);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(s->label_distance[a], c.label_dist);
            EXPECT_EQ(s->name_distance[a], c.name_dist);
        }
    }
}

TEST(StateTable, PerPlotConstants)
{
    auto s = junk_record();
    s->page_unit_factor = 1.0;
    vx_state_per_plot(s.get());

    // These names are only printed, never looked up, so an entry may name a single array element.
    const Expect constants[] = {
        NUM(msg_protocol_mode, 1), NUM(msg_warnings_on, 1), NUM(win_delay, 10000),
        NUM(curve_check_points, 1), NUM(line_join, 2), NUM(line_miter_limit, 2.0),
        NUM(text_background, -1), NUM(text_line_spacing, 1.5),
        // stored from single precision
        NUM(text_script_shift, 0.6000000238418579), NUM(text_script_size, 0.800000011920929),
        NUM(text_italic_slant, 3.7320001125335693), NUM(view3d_half_angle, 0.24497869610786438),
        NUM(stream_step, 0.009999999776482582), NUM(pie_thickness3d, 0.20000000298023224),
        NUM(proj_visible_radius, 1.5707963705062866),
        NUM(light_material_diffuse[2], 0.800000011920929),
    };
    for (const Expect &e : constants) EXPECT_TRUE(e.holds(*s)) << e.name;

    // Lists, rows of two-dimensional fields and texts.
    for (int i = 0; i < 30; ++i) {
        // Counts 0 to 17 and then starts again: entry 18 is 0 and entry 29 is 11.
        EXPECT_EQ(s->pattern_cycle[i], i < 18 ? i : i - 18) << i;
        EXPECT_EQ(s->curve_line_style_cycle[i], i % 8) << i;
    }
    EXPECT_EQ(s->axis_side_mode[0], 4);
    EXPECT_EQ(s->axis_side_mode[1], 2);
    EXPECT_EQ(s->axis_side_mode[2], 2);
    EXPECT_EQ(s->axis_side_mode[3], 4);
    for (int i = 0; i < 8; ++i) {
        // Only the first light is on. Note the index order below: light_pos has the light as its
        // second index, light_diffuse as its first.
        EXPECT_EQ(s->light_source_on[i], i == 0 ? 1 : 0);
        EXPECT_EQ(s->light_pos[0][i], 4.0);
        EXPECT_EQ(s->light_pos[1][i], -5.0);
        EXPECT_EQ(s->light_pos[2][i], 4.0);
        EXPECT_EQ(s->light_diffuse[i][2], 1.0);
    }
    for (int a = 0; a < 3; ++a)
        for (int p = 0; p < 4; ++p) EXPECT_EQ(s->axis_part_colour[a][p], -1);
    EXPECT_STREQ(s->text_number_mode, ".000");
    // Compares exactly five characters, the last being one backslash, and says nothing about a
    // terminating NUL.
    EXPECT_EQ(std::memcmp(s->text_control_chars, "[]$/\\", 5), 0);
    EXPECT_EQ(s->label_date_separator[2], '-');
    for (int a = 0; a < 3; ++a) {
        // Over junk, an empty text proves that a NUL was stored in that row.
        EXPECT_STREQ(s->name_axis_text[a], "");
        EXPECT_STREQ(s->label_user_text[a][99], "");
    }
    EXPECT_STREQ(s->title_text[3], "");

    // Settings that survive plots, and those that vxlini sets itself, are
    // left alone.
    EXPECT_EQ(s->page_format_name[0], static_cast<char>(kJunk));
    EXPECT_EQ(s->file_exists_mode, kJunk);
    EXPECT_EQ(s->msg_warning_count, static_cast<int32_t>(0xA5A5A5A5u));
    EXPECT_EQ(s->dev_bits_per_pixel, static_cast<int32_t>(0xA5A5A5A5u));

    // Runs on the same record, so the two fields just seen as junk must now hold their values. The
    // first-use pass never ran here, so file_little_endian does not come from it.
    vx_state_vxlini(s.get());
    EXPECT_EQ(s->msg_warning_count, 0);
    EXPECT_EQ(s->dev_bits_per_pixel, 8);
    EXPECT_EQ(s->file_little_endian, 1);
    EXPECT_EQ(s->file_plot_stream, nullptr);
}

} // namespace
