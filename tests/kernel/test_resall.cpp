// Per-plot defaults: after vxlini every field with a per-plot default holds
// it, whatever it held before; each reset key restores exactly its group.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// The field table as the tests see it: with the spelling of each field's
// type and per-plot marker, and a routine that stores the marker's value.
struct Row {
    // The type is kept as text so that pointer fields can be told by the '*' in it. The helpers
    // below use this to leave pointers alone.
    const char *type;
    const char *name;
    std::size_t offset, size;
    // The marker is the argument's spelling before macro expansion, so PP_NONE and PP_SET( can be
    // recognised by their prefix.
    std::string marker;
    // Reads the unit factor from the record it is given, so that record must already hold the
    // factor of the plot being checked.
    void (*store_default)(PlotState *);
};

const std::vector<Row> &rows()
{
    // Including the field list with VXF defined here turns each entry into one row, so a field
    // added to the list joins these tests by itself. The table is static and built once, which
    // keeps the references returned by row() valid.
    static const std::vector<Row> t = {
#define VXF(type, name, extent, fu, pp)                                                                               \
    {#type, #name, offsetof(PlotState, name), sizeof(((PlotState *)nullptr)->name), #pp, [](PlotState *s) {           \
         ::vx::resall_default(s->name, pp, s->page_unit_factor);                                                      \
         ::vx::vxlini_default(s->name, pp);                                                                          \
     }},
#include "kernel/state_fields.def"
#undef VXF
    };
    return t;
}

const Row &row(const std::string &name)
{
    // A linear search by name. An unknown name is recorded as a failure, and the first row is
    // returned merely so that the caller has a valid reference.
    for (const Row &r : rows())
        if (name == r.name) return r;
    ADD_FAILURE() << "no field " << name;
    return rows().front();
}

// With a start position of 0, rfind can match at the front of the string and nowhere else, so this
// is a prefix test that does not search the rest.
bool starts(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// Gives the raw bytes of a field, so that fields of any type and extent can be filled and compared
// by one piece of code. Reading an object through unsigned char is allowed by the language.
unsigned char *bytes(PlotState *s, const Row &r) { return reinterpret_cast<unsigned char *>(s) + r.offset; }

// Overwrite every field that has a per-plot default with junk (pointers
// stay: they are open streams and buffers of the record).
void dirty_per_plot(PlotState *s)
{
    for (const Row &r : rows()) {
        if (starts(r.marker, "PP_NONE") || std::strchr(r.type, '*') != nullptr) continue;
        // Filling each byte turns a 32-bit int into 0x5A5A5A5A, a value far from the defaults
        // expected here, so a field that vxlini misses shows up in the comparison.
        std::memset(bytes(s, r), 0x5A, r.size);
    }
}

using Check = std::function<bool(const PlotState &)>;

// The per-plot defaults that are computed or set by a routine, for the
// default page at unit factor uf, device VXMF.
std::map<std::string, Check> computed_defaults(double uf)
{
    // Adding 0.5 and truncating rounds these positive values to the nearest int. At factor 1 the
    // page is 2969 by 2099. At 2.54 the quotients 1168.9 and 826.4 give 1169 by 826.
    const int w = static_cast<int>(2969 / uf + 0.5), h = static_cast<int>(2099 / uf + 0.5);
    // Two thirds of the page in points, which is one more than the highest coordinate. At factor 1
    // this gives 2970 * 2 / 3 = 1980 and 2100 * 2 / 3 = 1400, at 2.54 it gives 780 and 551.
    const int len_x = static_cast<int>((w + 1) * 2.0 / 3.0 + 0.5), len_y = static_cast<int>((h + 1) * 2.0 / 3.0 + 0.5);
    // The axis system is centred in x with an integer division: (2969 - 1980) / 2 = 494. In y its
    // origin lies 300 units, scaled and rounded, less than the page height: 2099 - 300 = 1799, or
    // 826 - 118 = 708 at factor 2.54.
    const int pos_x = (w - len_x) / 2, pos_y = h - static_cast<int>(300 / uf + 0.5);
    // At 2.54 the rounding alone would give 0, since 1 / 2.54 + 0.5 is 0.89. The lower limit of 1
    // keeps the point from vanishing.
    const int point = std::max(1, static_cast<int>(1 / uf + 0.5));
    return {
        {"dev_background_mode", [](const PlotState &s) { return s.dev_background_mode == 0; }},
        {"dev_resolution", [w](const PlotState &s) { return s.dev_resolution == 1.0 / w; }},
        {"page_width", [w](const PlotState &s) { return s.page_width == w; }},
        {"page_height", [h](const PlotState &s) { return s.page_height == h; }},
        {"page_number", [](const PlotState &s) { return s.page_number == 1; }},
        {"clip_window", [w, h](const PlotState &s) {
             return s.clip_window[0] == 0 && s.clip_window[1] == 0 && s.clip_window[2] == w && s.clip_window[3] == h;
         }},
        {"msg_output_on", [](const PlotState &s) { return s.msg_output_on == 6; }},
        {"msg_output_stream", [](const PlotState &s) { return s.msg_output_stream == nullptr; }},
        {"win_width", [](const PlotState &s) { return s.win_width == 853; }},
        {"win_height", [](const PlotState &s) { return s.win_height == 603; }},
        {"file_format_name", [](const PlotState &s) { return std::strcmp(s.file_format_name, "VXMF") == 0; }},
        {"line_circle_spacing", [uf](const PlotState &s) { return s.line_circle_spacing == 10 / uf; }},
        {"colour_point_size", [point](const PlotState &s) {
             return s.colour_point_size[0] == point && s.colour_point_size[1] == point;
         }},
        {"ps_info_set", [](const PlotState &s) { return s.ps_info_set == 0; }},
        {"axis_length", [len_x, len_y](const PlotState &s) {
             // The third axis takes the length of the second, not one of its own.
             return s.axis_length[0] == len_x && s.axis_length[1] == len_y && s.axis_length[2] == len_y;
         }},
        {"axis_length_default", [len_x, len_y](const PlotState &s) {
             return s.axis_length_default[0] == len_x && s.axis_length_default[1] == len_y;
         }},
        {"axis_pos", [pos_x, pos_y](const PlotState &s) { return s.axis_pos[0] == pos_x && s.axis_pos[1] == pos_y; }},
        {"axis_default_pos", [pos_x, pos_y](const PlotState &s) {
             return s.axis_default_pos[0] == pos_x && s.axis_default_pos[1] == pos_y;
         }},
        {"curve_symbol", [](const PlotState &s) { return s.curve_symbol == 0; }},
        {"curve_cycle_pos", [](const PlotState &s) { return s.curve_cycle_pos == 1; }},
        {"curve_same_attr_count", [](const PlotState &s) { return s.curve_same_attr_count == 1; }},
        {"curve_legend_pending", [](const PlotState &s) { return s.curve_legend_pending == 1; }},
        {"curve_nan_mode", [](const PlotState &s) { return s.curve_nan_mode == 0; }},
        {"text_fixed_pitch_factor", [](const PlotState &s) { return s.text_fixed_pitch_factor == 1.4f; }},
        {"text_height", [uf](const PlotState &s) { return s.text_height == static_cast<int>(36 / uf + 0.5); }},
        {"text_angle", [](const PlotState &s) { return s.text_angle == 0; }},
        {"text_angle_sin", [](const PlotState &s) { return s.text_angle_sin == 0.0; }},
        {"text_angle_cos", [](const PlotState &s) { return s.text_angle_cos == 1.0; }},
        // Set through linwid, myline, setvlt and the pattern routine.
        {"line_width", [](const PlotState &s) { return s.line_width == 1; }},
        {"line_dash_count", [](const PlotState &s) { return s.line_dash_count == 1; }},
        {"line_dash_pattern", [](const PlotState &s) { return s.line_dash_pattern[0] == 1; }},
        {"colour_table_id", [](const PlotState &s) { return s.colour_table_id == 1; }},
        // The table RAIN on a device with a black background: white (255)
        // draws, black (0) is the background.
        {"colour_current", [](const PlotState &s) { return s.colour_current == 255; }},
        {"colour_foreground", [](const PlotState &s) { return s.colour_foreground == 255; }},
        {"colour_background", [](const PlotState &s) { return s.colour_background == 0; }},
        {"colour_index_low", [](const PlotState &s) { return s.colour_index_low == 0; }},
        {"colour_index_high", [](const PlotState &s) { return s.colour_index_high == 255; }},
        {"colour_range", [](const PlotState &s) { return s.colour_range[0] == 1 && s.colour_range[1] == 254; }},
        {"colour_table", [](const PlotState &s) {
             return s.colour_table[0] == 0 && s.colour_table[30] == 0x0000FF && s.colour_table[255] == 0xFFFFFF;
         }},
        {"colour_named", [](const PlotState &s) {
             return s.colour_named[0] == 0x01FFFFFF && s.colour_named[5] == 0x010080FF && s.colour_named[8] == 0x01000000;
         }},
        {"curve_colour_cycle", [](const PlotState &s) {
             // The cycle has 30 entries but repeats the first eight named colours, so entry 8 is
             // colour 0 again and the last entry, 29, is colour 5. The ninth named colour, black,
             // does not occur in it.
             for (int k = 0; k < 30; ++k)
                 if (s.curve_colour_cycle[k] != s.colour_named[k % 8]) return false;
             return true;
         }},
        {"pattern_current", [](const PlotState &s) { return s.pattern_current == 0; }},
        {"pattern_kind", [](const PlotState &s) { return s.pattern_kind == 0; }},
        {"pattern_density", [](const PlotState &s) { return s.pattern_density == 0; }},
    };
}

// After vxlini, compares every per-plot field with its default; prints the
// names of the fields that differ and returns their number.
int check_per_plot_fields(PlotState *s, double uf)
{
    // The scratch record starts as a copy, so it has the plot's unit factor, and a stored default
    // changes nothing but its own field. The record under test is left untouched.
    auto scratch = std::make_unique<PlotState>(*s);
    const auto computed = computed_defaults(uf);
    int wrong = 0;
    for (const Row &r : rows()) {
        // The same condition as in dirty_per_plot: what is compared here is what was filled with
        // junk there.
        if (starts(r.marker, "PP_NONE") || std::strchr(r.type, '*') != nullptr) continue;
        // A PP_SET marker has no constant to store, so the field needs an entry in
        // computed_defaults. A missing entry counts as wrong, which keeps a new field of this kind
        // from going unchecked.
        if (starts(r.marker, "PP_SET(")) {
            auto it = computed.find(r.name);
            if (it == computed.end()) {
                std::printf("no expectation for %s (%s)\n", r.name, r.marker.c_str());
                ++wrong;
            } else if (!it->second(*s)) {
                std::printf("%s\n", r.name);
                ++wrong;
            }
            continue;
        }
        r.store_default(scratch.get());
        // Comparing bytes covers whole arrays at once. It is also strict: 0.0 and -0.0 would count
        // as different.
        if (std::memcmp(bytes(s, r), bytes(scratch.get(), r), r.size) != 0) {
            std::printf("%s\n", r.name);
            ++wrong;
        }
    }
    // Shows the parent that the loop reached its end. The caller looks for this line in addition
    // to the exit code.
    std::printf("every field compared\n");
    return wrong;
}

TEST(PerPlotDefaults, EveryFieldAfterVxlini)
{
    for (double uf : {1.0, 2.54}) {
        auto r = run_in_tempdir_child([uf] {
            // Creates the record without starting a plot. It has to exist before vxlini so that it
            // can be filled with junk first.
            getlev();
            PlotState *s = qqgglb();
            s->page_unit_factor = uf;
            dirty_per_plot(s);
            // Replaces the junk by a value that is neither the default 0 nor the -1 that vxlini
            // keeps, so the check sees an ordinary mode being set back to 0.
            s->curve_nan_mode = 1;
            vxlini();
            // Compared before errmod is called, because that call changes the protocol mode, which
            // itself has a per-plot default.
            const int wrong = check_per_plot_fields(s, uf);
            errmod("PROT", "OFF");
            vxlfin();
            return wrong;
        });
        EXPECT_EQ(r.exit_code, 0) << "unit factor " << uf << ", wrong fields:\n" << r.out;
        EXPECT_NE(r.out.find("every field compared"), std::string::npos) << r.out;
    }
}

TEST(PerPlotDefaults, InchUnits)
{
    auto r = run_in_tempdir_child([] {
        getlev();
        PlotState *s = qqgglb();
        s->page_unit_factor = 2.54;
        vxlini();
        std::printf("%d %d %d %d\n", s->tick_len_minor, s->tick_len_major, s->page_width, s->page_height);
        errmod("PROT", "OFF");
        vxlfin();
        return 0;
    });
    // The page size follows from 2969 / 2.54 = 1168.9 and 2099 / 2.54 = 826.4, each rounded to the
    // nearest int. The two tick lengths are whole numbers at this factor as well.
    EXPECT_EQ(r.out, "6 9 1169 826\n");
}

// A nan mode of -1 marks NaN handling as unsupported: vxlini keeps it.
TEST(PerPlotDefaults, NanModeMinusOneSurvives)
{
    auto r = run_in_tempdir_child([] {
        getlev();
        qqgglb()->curve_nan_mode = -1;
        vxlini();
        // Read before errmod and vxlfin, so the value is the one vxlini left behind.
        const int mode = qqgglb()->curve_nan_mode;
        errmod("PROT", "OFF");
        vxlfin();
        return mode == -1 ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0);
}

// One reset key with the fields it may change. Without a check function, check_keys compares the
// fields with their state after vxlini. A function is needed where the key restores part of an
// array or a value that depends on the current state.
struct KeyCase {
    const char *key;
    std::vector<const char *> fields;  // the group the key restores
    // Checks a value other than the per-plot default (null: the default).
    std::function<bool(const PlotState &)> check = nullptr;
};

// The keys, their groups and their own values, from the key table.
std::vector<KeyCase> key_cases()
{
    return {
        {"AUTR", {"colour_point_size_mode"}},
        {"AX3L", {"axis_length"}},
        {"AXCL", {"axis_part_colour"}},
        {"AXEN", {"label_ends"}},
        {"AXIS", {"axis3d_box_len"}},
        {"AXSL", {"axis_length"}, [](const PlotState &s) {
             // The key copies the two default lengths and leaves z alone, so z must still hold the
             // junk. AX3L above is the key that restores all three.
             return s.axis_length[0] == s.axis_length_default[0] && s.axis_length[1] == s.axis_length_default[1] &&
                    s.axis_length[2] == 0x5A5A5A5A;  // z is not the key's
         }},
        {"AXSP", {"axis_pos", "axis_placed_by_origin"}},
        {"BARD", {"bar_label_kind"}},
        {"BARG", {"bar_group_size"}},
        {"BARP", {"bar_at_ticks", "bar_start_at_axis"}},
        {"BART", {"bar_type"}},
        {"BARW", {"bar_width"}},
        {"BASA", {"text_alphabet", "text_special_glyph", "text_default_alphabet"}},
        {"CENT", {"axis_centre_request"}},
        {"CHAA", {"text_slant"}},
        {"CHAS", {"text_spacing"}},
        {"CHAW", {"text_width_factor"}},
        {"CHNC", {"curve_attribute_change"}},
        {"CHNP", {"pie_attribute_change"}},
        {"CIRC", {"line_circle_spacing"}},
        {"CLPB", {"clip_circle_on", "clip_window_kind", "clip_window"}},
        {"CLPM", {"clip_mode"}},
        {"CLPW", {"clip_circle_on", "clip_window_kind", "clip_window"}},
        {"CLRC", {"curve_colour_cycle"}, [](const PlotState &s) {
             // check_keys sets the named colours to 100 and up, so the refilled cycle must follow
             // these and not the colours vxlini put there. Entry 9, for example, must be 101.
             for (int i = 0; i < 30; ++i)
                 if (s.curve_colour_cycle[i] != 100 + i % 8) return false;
             return true;
         }},
        {"COLK", {"logo_colours_set"}},
        {"COLR", {"colour_range"}, [](const PlotState &s) {
             // The range lies one inside each end of the table, whichever end is lower: 200 and 10
             // give 11 to 199, just as 0 and 255 give 1 to 254 after vxlini.
             return s.colour_range[0] == 11 && s.colour_range[1] == 199;  // reversed table 200..10
         }},
        {"CONC", {"contour_colour_count"}},
        {"CONG", {"contour_label_gap"}},
        {"CONM", {"contour_label_space_factor", "contour_label_curvature_limit"}},
        {"DIGI", {"label_digits", "bar_label_digits", "contour_label_digits", "pie_percent_digits",
                  "pie_data_digits"}},
        {"EUSH", {"text_eu_shift_on"}},
        {"EXPZ", {"label_colour_bar_exp"}},
        {"FILB", {"file_include_box_set"}},
        {"FILC", {"file_include_colour_mode"}},
        {"FIXS", {"text_fixed_on"}},
        {"FLAB", {"axis3d_origin_label"}},
        {"FRAM", {"axis_frame_width"}},
        {"FRME", {"text_box_frame"}},
        {"GAPC", {"curve_gap_on"}},
        {"GRAC", {"axis_clip_grace"}},
        {"HNAM", {"name_height"}},
        {"HTIT", {"title_height"}},
        {"IANG", {"text_italic_slant"}},
        {"IMGC", {"image_clip_set"}},
        {"INTA", {"label_digits"}},
        {"LABC", {"bar_label_colour", "pie_label_colour", "contour_label_colour"}},
        {"LABD", {"label_distance", "contour_label_distance"}, [](const PlotState &s) {
             // Two of the label distances come back as whole numbers, while the contour label
             // distance stays at the plain quotient, about 196.85. The comparison is exact, so
             // rounding it would fail here.
             return s.label_distance[0] == 9 && s.label_distance[2] == 9 &&
                    s.contour_label_distance == 500 / 2.54;  // not rounded
         }},
        {"LABE", {"label_type", "label_category", "label_exponent_flag", "label_number_form", "bar_label_kind",
                  "pie_label_kind", "contour_label_kind"}},
        {"LABJ", {"label_justification"}},
        {"LABP", {"label_pos", "bar_label_pos", "pie_label_pos"}},
        {"LABT", {"label_orientation", "pie_label_align"}},
        {"LEGC", {"legend_colours"}},
        {"LEGE", {"legend_initialised"}},
        {"LFTT", {"title_justify"}},
        {"LINC", {"curve_line_style_cycle"}},
        {"LINS", {"text_line_spacing"}},
        {"LOGT", {"tick_log_mode"}},
        {"MAPD", {"map_dir_set"}},
        {"MAPM", {"map_line_mode"}},
        {"MAPP", {"proj_centre"}},
        {"MAPR", {"proj_cone_state"}},
        {"MAPS", {"proj_visible_radius"}},
        {"MDFM", {"contour_gridding_window", "contour_gridding_power"}},
        {"MIXA", {"text_mixed_alphabets"}},
        {"MIXL", {"legend_multiline"}},
        {"KMVA", {"logo_angle"}},
        {"KMVC", {"logo_at_corner"}},
        {"KMVS", {"logo_size"}},
        {"MYLA", {"label_user_text", "label_user_n"}},
        {"NAMD", {"name_distance"}},
        {"NAME", {"name_axis_text"}},
        {"NEGL", {"axis_log_replace_on"}},
        {"NEWM", {"text_control_chars"}},
        {"NOAR", {"pattern_outline"}},
        {"NOBA", {"axis_colour_bar_on"}},
        {"NOBG", {"colour_skip_background"}},
        {"NOCH", {"curve_check_points"}},
        {"NOCL", {"clip_mode"}},
        {"NOFI", {"logo_filled"}},
        {"NOGR", {"axis_no_draw"}},
        {"NOHI", {"surface_no_hidden_lines"}},
        {"NOLI", {"axis_line_on"}},
        {"NUMF", {"text_number_format"}},
        {"NUMO", {"text_number_mode"}},
        {"ORIG", {"origin_x", "origin_y"}},
        {"PATC", {"pattern_cycle"}},
        {"PIEC", {"pie_callback_on"}},
        {"PIEE", {"pie_exploded"}},
        {"PIEL", {"pie_label_left", "pie_label_right"}},
        {"PIEV", {"pie_label_arrow", "pie_label_line_style"}},
        {"POLC", {"curve_interpolation"}},
        {"PROJ", {"proj_type"}},
        {"RGTL", {"label_right_justified"}},
        {"RVYN", {"name_y_rotated"}},
        {"SCAL", {"axis_scale_log"}},
        {"SETB", {"text_script_shift"}, [](const PlotState &s) { return s.text_script_shift == 0.800000011920929; }},
        {"SETE", {"text_script_size"}, [](const PlotState &s) { return s.text_script_size == 1.0; }},
        {"SETG", {"axis_side_mode"}},
        {"SETM", {"text_control_chars"}},
        {"SETR", {"colour_point_size"}, [](const PlotState &s) {
             // The unit factor is 2.54 here, where 1 / 2.54 would round to 0, so this also covers
             // the lower limit of 1.
             return s.colour_point_size[0] == 1 && s.colour_point_size[1] == 1;
         }},
        {"SETS", {"axis_data_scaling"}},
        {"SHDC", {"text_shaded_chars"}},
        {"SHIE", {"shield_words_used", "shield_region_count", "shield_auto_on"}},
        {"SHLS", {"surface_keep_horizon", "line_hidden_mode"}},
        {"SMXA", {"text_mixed_alphabets_on", "text_mixed_alphabet"}},
        {"SPLM", {"curve_spline_order", "curve_spline_points"}},
        {"SURC", {"surface_colours_on"}},
        {"SURS", {"surface_matrix_range_given"}},
        {"SURV", {"surface_visible_sides"}},
        {"SYMR", {"symbol_angle"}},
        {"THKC", {"curve_thickness"}},
        {"TICK", {"tick_count"}},
        {"TICL", {"tick_len_major", "tick_len_minor"}},
        {"TICP", {"tick_pos"}},
        {"TIMO", {"label_time_option"}},
        {"TITL", {"title_text"}},
        {"VIEW", {"view3d_eye_mode"}},
        {"VKXB", {"colour_bar_shift"}, [](const PlotState &s) {
             // Each of the two shift keys restores one component. The junk left in the other shows
             // that the key did not touch it, and VKYB below is the mirror case.
             return s.colour_bar_shift[0] == 0 && s.colour_bar_shift[1] == 0x5A5A5A5A;
         }},
        {"VKYB", {"colour_bar_shift"}, [](const PlotState &s) {
             return s.colour_bar_shift[0] == 0x5A5A5A5A && s.colour_bar_shift[1] == 0;
         }},
        {"VKYT", {"title_shift_y"}},
        {"WIDB", {"colour_bar_width"}},
        {"WIND", {"win_place_mode"}, [](const PlotState &s) { return s.win_place_mode == 0; }},
        {"WINM", {"win_end_mode"}},
        {"WINS", {"win_place_mode"}, [](const PlotState &s) { return s.win_place_mode == 0; }},
        {"ZSCA", {"shade_zscale_on"}},
    };
}

// Runs every key case inside one plot at unit factor 2.54: the group is
// filled with junk, the key given, and then the group must hold its
// default (or the key's own value) and nothing outside it may change.
int check_keys()
{
    PlotState *s = qqgglb();
    s->colour_index_low = 200;  // a reversed colour table
    s->colour_index_high = 10;
    for (int i = 0; i < 9; ++i) s->colour_named[i] = 100 + i;
    // Taken after the colour settings above and before the first key. It serves as the expected
    // result for keys without a check function and as the state that each round returns to.
    auto defaults = std::make_unique<PlotState>(*s);
    int wrong = 0;
    for (const KeyCase &k : key_cases()) {
        for (const char *f : k.fields) std::memset(bytes(s, row(f)), 0x5A, row(f).size);
        // Taken after the junk is in place, so that a difference found later was made by the key
        // and not by the filling.
        auto before = std::make_unique<PlotState>(*s);
        reset(k.key);
        // The group.
        bool ok = true;
        if (k.check) {
            ok = k.check(*s);
        } else {
            for (const char *f : k.fields)
                ok = ok && std::memcmp(bytes(s, row(f)), bytes(defaults.get(), row(f)), row(f).size) == 0;
        }
        // Nothing else (but the routine name that every guard records).
        for (const Row &r : rows()) {
            // This name changes with the call itself, whatever the key, so it says nothing about
            // the group.
            if (std::strcmp(r.name, "msg_routine_name") == 0) continue;
            bool in_group = false;
            for (const char *f : k.fields) in_group = in_group || std::strcmp(f, r.name) == 0;
            // Looks at all fields outside the group, pointers and fields without a per-plot
            // default included, so a key that reaches too far is reported along with the field it
            // changed.
            if (!in_group && std::memcmp(bytes(s, r), bytes(before.get(), r), r.size) != 0) {
                std::printf("%s also changed %s\n", k.key, r.name);
                ok = false;
            }
        }
        if (!ok) {
            std::printf("%s\n", k.key);
            ++wrong;
        }
        // Puts the whole record back, so that no key sees the effects of the one before. The
        // pointers are restored as plain values, so a key that frees memory must not be in the
        // table: its old pointer would come back. PSME frees its text and is tested separately
        // below.
        std::memcpy(static_cast<void *>(s), defaults.get(), sizeof(PlotState));
    }
    return wrong;
}

TEST(Reset, EachKeyRestoresItsGroup)
{
    // With the eight keys counted apart, the table must have 125 rows. A row added or lost changes
    // the sum, so a new key has to be accounted for here.
    EXPECT_EQ(key_cases().size() + 1 /* ALL */ + 5 /* ANGL HEIG SHDP pending; COLO SETC tested with the colours */ + 2 /* PSME UNIT */, 133u);
    auto r = run_in_tempdir_child([] {
        getlev();
        // A factor other than 1 makes the scaled defaults differ from their unscaled values, so a
        // key that forgets to scale is found.
        qqgglb()->page_unit_factor = 2.54;
        vxlini();
        const int wrong = check_keys();
        errmod("PROT", "OFF");
        vxlfin();
        return wrong;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // The child prints the names of failing keys, and the protocol is off, so success means no
    // output at all.
    EXPECT_EQ(r.out, "");
}

TEST(Reset, MessagesPostscriptInfoAndAll)
{
    auto r = run_in_tempdir_child([] {
        vxlini();
        PlotState *s = qqgglb();
        // Turns message output off, and the reset must turn it on again. The key is given in lower
        // case, which is accepted like upper case.
        unit(nullptr);
        reset("unit");
        if (s->msg_output_on != 6 || s->msg_output_stream != nullptr) return 1;
        // The text is allocated with malloc because the reset releases it. The pointer must then
        // be null, or later code could use or free the same memory again.
        s->ps_info_text = static_cast<char *>(std::malloc(10));
        s->ps_info_set = 1;
        reset("PSME");  // frees the text
        if (s->ps_info_set != 0 || s->ps_info_text != nullptr) return 2;
        s->label_digits[1] = 7;
        s->origin_x = 5;
        errmod("PROT", "OFF");
        // Restoring everything includes the protocol mode: the OFF set one line earlier must be
        // gone, and the mode is 1 again.
        reset("all");
        if (s->label_digits[1] != 1 || s->origin_x != 0 || s->msg_protocol_mode != 1) return 3;
        // These keys must be accepted without a warning. The empty output expected at the end
        // shows that.
        for (const char *pending : {"ANGL", "COLO", "HEIG", "SETC", "SHDP"}) reset(pending);
        // Needed a second time, because the reset of everything turned the protocol on again and
        // vxlfin would print it.
        errmod("PROT", "OFF");
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(Reset, UnknownKeysAndLevels)
{
    auto r = run_in_tempdir_child([] {
        vxlini();
        // The key is reported in upper case, as XYZ. The next call shows that a shortened ALL is
        // refused too and not taken as the full word.
        reset("xyz");
        reset("AL");
        reset("labdx");  // only four characters count
        errmod("PROT", "OFF");
        vxlfin();
        PlotState *s = qqgglb();
        // The record outlives vxlfin, so a field can still be set at level 0. The child returns
        // this field, and exit code 0 therefore proves that the reset acted in spite of its
        // warning.
        s->origin_x = 3;
        reset("ORIG");  // level 0: warns and acts
        return s->origin_x;
    });
    EXPECT_EQ(r.exit_code, 0);
    // Three warnings for four calls: the key labdx is taken as LABD and passes in silence.
    EXPECT_EQ(r.out,
              " <<<< Warning 2: Incorrect parameter in reset!   (XYZ)\n"
              " <<<< Warning 2: Incorrect parameter in reset!   (AL)\n"
              " <<<< Warning 3: Incorrect level in reset!   ( 0)\n");
}

TEST(Reset, ResattRestartsTheCycles)
{
    auto r = run_child([] {
        // Without a record the call must neither fail nor create one, which the next line checks.
        // It has to come before getlev, which makes the record.
        resatt();  // no record yet: nothing
        if (qqgglb() != nullptr) return 1;
        getlev();
        PlotState *s = qqgglb();
        // All four fields get values other than their defaults, so a field that resatt leaves out
        // gives exit code 2. The values expected afterwards are the same that vxlini sets for a
        // new plot.
        s->curve_cycle_pos = 5;
        s->curve_same_attr_count = 3;
        s->curve_legend_pending = 0;
        s->curve_symbol = 9;
        resatt();
        return (s->curve_cycle_pos == 1 && s->curve_same_attr_count == 1 && s->curve_legend_pending == 1 &&
                s->curve_symbol == 0)
                   ? 0
                   : 2;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

} // namespace
