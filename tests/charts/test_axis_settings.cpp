// The axis appearance setters and getters: accepted and rejected values,
// keywords, the axis selector rule, level rules and the exact warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

using Reader = std::function<std::vector<int>(const PlotState *)>;

// One row of a table-driven test. run_case makes the call at the given level, compares what it
// printed with warning and the fields that read returns with want. Rows that leave out level run
// at 1, so only the level checks name one.
struct SetterCase {
    const char *what;
    std::function<void()> call;
    Reader read;
    std::vector<int> want;
    // Compared as a whole, so an empty string demands that the call stays silent, and two expected
    // warnings must be joined in the order they are printed.
    std::string warning;  // everything the call printed
    int level = 1;
};

// The three elements of a per-axis field.
Reader axes(const int32_t (PlotState::*f)[3])
{
    // The member pointer is captured by value, so the reader can outlive this call and is applied
    // to whichever state the plot run hands over. The values come back in the order X, Y, Z.
    return [f](const PlotState *s) { return std::vector<int>{(s->*f)[0], (s->*f)[1], (s->*f)[2]}; };
}
// Serves single int32_t fields. Fields of another type, or sets of several fields, need a reader
// lambda written out in the row.
Reader one(const int32_t PlotState::*f)
{
    return [f](const PlotState *s) { return std::vector<int>{s->*f}; };
}

// The rejected value is the last part of the warning. Keywords are passed as they were given to
// the setter, so "UNDER" is expected in full and not cut to four characters.
std::string bad(const char *routine, const std::string &value) { return warning(2, "Incorrect parameter", routine, value); }
// Numbers carry a leading blank: -1 becomes " -1". A literal 0, as in bad("ticlen", 0), picks this
// overload because int is an exact match, while the string one would need a conversion.
std::string bad(const char *routine, int value) { return bad(routine, " " + std::to_string(value)); }

// Run the call at its level in a fresh plot and report what it printed and
// the field values afterwards.
void run_case(const SetterCase &c)
{
    // The output is cut into two parts by markers: what stands between << and >> came from the
    // call, what follows >> are the field values. Text printed before << is ignored.
    const PlotRun r = run_plot([&](PlotState *s) {
        // The level is written straight into the state, so a row can run at 0 or 2 without calling
        // routines that have effects of their own.
        s->plot_level = c.level;
        std::printf("<<");
        // Flushing puts the opening marker out before the call runs, so text that does not go
        // through the stdout buffer cannot get ahead of it.
        std::fflush(stdout);
        c.call();
        std::printf(">>");
        for (int v : c.read(s)) std::printf(" %d", v);
        // Back to level 1 before returning, so that whatever follows the callback meets the same
        // level for every row.
        s->plot_level = 1;
        return 0;
    });
    // A failed ASSERT leaves only this helper; the loop in the calling test goes on with the next
    // row. That is why each message carries the row's name.
    ASSERT_EQ(r.exit_code, 0) << c.what;
    const size_t a = r.out.find("<<"), b = r.out.find(">>");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << c.what << r.out;
    // The two markers are two characters each, hence a + 2 as the start and b - a - 2 as the
    // length of the text between them.
    EXPECT_EQ(r.out.substr(a + 2, b - a - 2), c.warning) << c.what;
    std::string want;
    for (int v : c.want) want += " " + std::to_string(v);
    // Each value is written with a blank in front on both sides, so {5, 2, 2} is compared as " 5 2
    // 2". The comparison runs to the end of the output, so anything printed after the values fails
    // the row too.
    EXPECT_EQ(r.out.substr(b + 2), want) << c.what;
}

TEST(AxisSettings, PerAxisSettersFollowTheSelectorAndTheirChecks)
{
    // Axes that a row does not select must keep their defaults, such as 2 ticks or a label
    // distance of 24, so each row also checks that nothing spills over. A selector without axis
    // letters changes nothing and gives no warning, while a bad value warns and leaves all three
    // alone. In "XXXY" the Y is the fourth character and is ignored, giving {7, 2, 2}.
    const std::vector<SetterCase> cases = {
        {"ticks X", [] { ticks(5, "X"); }, axes(&PlotState::tick_count), {5, 2, 2}, ""},
        {"ticks rejected", [] { ticks(-1, "X"); }, axes(&PlotState::tick_count), {2, 2, 2}, bad("ticks", -1)},
        {"ticks upper bound", [] { ticks(1001, "XYZ"); }, axes(&PlotState::tick_count), {2, 2, 2},
         bad("ticks", 1001)},
        {"ticks bound kept", [] { ticks(1000, "yz"); }, axes(&PlotState::tick_count), {2, 1000, 1000}, ""},
        {"only three characters count", [] { ticks(7, "XXXY"); }, axes(&PlotState::tick_count), {7, 2, 2}, ""},
        {"selector without axes", [] { ticks(7, "AB"); }, axes(&PlotState::tick_count), {2, 2, 2}, ""},
        {"namdis unchecked", [] { namdis(-40, "Y"); }, axes(&PlotState::name_distance), {30, -40, 30}, ""},
        {"labdis axes", [] { labdis(-5, "XZ"); }, axes(&PlotState::label_distance), {-5, 24, -5}, ""},
        {"axsscl", [] { axsscl("log", "xy"); }, axes(&PlotState::axis_scale_log), {1, 1, 0}, ""},
        {"axsscl bad", [] { axsscl("LN", "xy"); }, axes(&PlotState::axis_scale_log), {0, 0, 0}, bad("axsscl", "LN")},
        {"scale", [] { scale("LOG", "Z"); }, axes(&PlotState::axis_scale_log), {0, 0, 1}, ""},
        {"axends", [] { axends("LAST", "Y"); }, axes(&PlotState::label_ends), {0, 6, 0}, ""},
        {"ticpos", [] { ticpos("CENT", "X"); }, axes(&PlotState::tick_pos), {2, 0, 0}, ""},
        {"ticmod", [] { ticmod("HOUR", "Y"); }, axes(&PlotState::tick_date_mode), {0, 7, 0}, ""},
        {"labjus", [] { labjus("INWA", "X"); }, axes(&PlotState::label_justification), {4, 0, 0}, ""},
        {"namjus", [] { namjus("RIGH", "Y"); }, axes(&PlotState::name_justification), {0, 2, 0}, ""},
        {"labpos axes", [] { labpos("SHIF", "Y"); }, axes(&PlotState::label_pos), {0, 2, 0}, ""},
        {"labtyp axes", [] { labtyp("VERT", "X"); }, axes(&PlotState::label_orientation), {1, 0, 0}, ""},
        {"labtyp bad", [] { labtyp("DIAG", "X"); }, axes(&PlotState::label_orientation), {0, 0, 0},
         bad("labtyp", "DIAG")},
        {"noline", [] { noline("ZX"); }, axes(&PlotState::axis_line_on), {0, 1, 0}, ""},
        {"labdig axes", [] { labdig(3, "xyz"); }, axes(&PlotState::label_digits), {3, 3, 3}, ""},
        {"labdig range", [] { labdig(-3, "x"); }, axes(&PlotState::label_digits), {1, 1, 1}, bad("labdig", -3)},
        {"digits is labdig", [] { digits(-1, "Y"); }, axes(&PlotState::label_digits), {1, -1, 1}, ""},
        {"digits warns as digits", [] { digits(101, "Y"); }, axes(&PlotState::label_digits), {1, 1, 1},
         bad("digits", 101)},
    };
    for (const SetterCase &c : cases) run_case(c);
}

TEST(AxisSettings, ScalarSettersAndTheirRanges)
{
    // A pair is stored only if both values pass: ticlen(30, 10001) keeps 24 and 16 although 30 is
    // valid. Both values are checked even so, hence two warnings for ticlen(0, 0). The last row
    // shows that frame warns at level 0 and stores its value all the same.
    const std::vector<SetterCase> cases = {
        {"frame any", [] { frame(-3); }, one(&PlotState::axis_frame_width), {-3}, ""},
        {"frmclr lower bound", [] { frmclr(-2); }, one(&PlotState::axis_frame_colour), {-1}, bad("frmclr", -2)},
        {"frmclr", [] { frmclr(700); }, one(&PlotState::axis_frame_colour), {700}, ""},
        {"frmbar", [] { frmbar(4); }, one(&PlotState::colour_bar_frame), {4}, ""},
        {"hname", [] { hname(50); }, one(&PlotState::name_height), {50}, ""},
        {"hname zero", [] { hname(0); }, one(&PlotState::name_height), {36}, bad("hname", 0)},
        {"htitle too big", [] { htitle(10001); }, one(&PlotState::title_height), {0}, bad("htitle", 10001)},
        {"vkytit", [] { vkytit(-50); }, one(&PlotState::title_shift_y), {-50}, ""},
        {"logtic", [] { logtic("full"); }, one(&PlotState::tick_log_mode), {1}, ""},
        {"titjus", [] { titjus("RIGHT"); }, one(&PlotState::title_justify), {2}, ""},
        {"lfttit", [] { lfttit(); }, one(&PlotState::title_justify), {1}, ""},
        {"titpos", [] { titpos("BELO"); }, one(&PlotState::title_pos), {1}, ""},
        {"titpos bad", [] { titpos("UNDER"); }, one(&PlotState::title_pos), {0}, bad("titpos", "UNDER")},
        {"rgtlab", [] { rgtlab(); }, one(&PlotState::label_right_justified), {1}, ""},
        {"timopt", [] { timopt(); }, one(&PlotState::label_time_option), {1}, ""},
        {"rvynam", [] { rvynam(); }, one(&PlotState::name_y_rotated), {1}, ""},
        {"ticlen", [] { ticlen(30, 20); },
         [](const PlotState *s) { return std::vector<int>{s->tick_len_major, s->tick_len_minor}; }, {30, 20}, ""},
        {"ticlen both rejected",
         [] { ticlen(0, 0); },
         [](const PlotState *s) { return std::vector<int>{s->tick_len_major, s->tick_len_minor}; },
         {24, 16},
         bad("ticlen", 0) + bad("ticlen", 0)},
        {"ticlen one rejected", [] { ticlen(30, 10001); },
         [](const PlotState *s) { return std::vector<int>{s->tick_len_major, s->tick_len_minor}; }, {24, 16},
         bad("ticlen", 10001)},
        {"frame at level 0 still stores", [] { frame(3); }, one(&PlotState::axis_frame_width), {3},
         warning(3, "Incorrect level", "frame", " 0"), 0},
    };
    for (const SetterCase &c : cases) run_case(c);
}

TEST(AxisSettings, ObjectSettersServeBarsPiesAndContours)
{
    // The selector decides which field a setter writes, so one keyword can give different codes by
    // object. labclr checks the colour before the selector: -5 with "X" reports only -5, and 5
    // with "X" reports the selector.
    const std::vector<SetterCase> cases = {
        {"labdig BARS", [] { labdig(3, "BARS"); }, one(&PlotState::bar_label_digits), {3}, ""},
        {"labdig CON", [] { labdig(-2, "con"); }, one(&PlotState::contour_label_digits), {-2}, ""},
        {"labdig PIE", [] { labdig(2, "PIE"); }, one(&PlotState::pie_percent_digits), {2}, ""},
        {"labdig PER", [] { labdig(4, "PER"); }, one(&PlotState::pie_percent_digits), {4}, ""},
        {"labdig DAT", [] { labdig(2, "DAT"); }, one(&PlotState::pie_data_digits), {2}, ""},
        {"labdig -2 axes keeps digits",
         [] {
             // For an axis, -2 is not stored as a digit count but raises the automatic flag.
             // Setting 3 first proves it: the digits stay 3 and the flag becomes 1. For "CON" the
             // -2 is stored itself.
             labdig(3, "X");
             labdig(-2, "X");
         },
         [](const PlotState *s) { return std::vector<int>{s->label_digits[0], s->label_digits_auto[0]}; },
         {3, 1}, ""},
        {"labdig clears the automatic flag",
         [] {
             // The reverse order: an explicit count must drop the flag raised before, or the
             // automatic places would still be in force.
             labdig(-2, "X");
             labdig(2, "X");
         },
         [](const PlotState *s) { return std::vector<int>{s->label_digits[0], s->label_digits_auto[0]}; },
         {2, 0}, ""},
        {"labdis CON", [] { labdis(300, "CON"); },
         [](const PlotState *s) { return std::vector<int>{static_cast<int>(s->contour_label_distance)}; }, {300},
         ""},
        {"labdis CON range", [] { labdis(0, "CON"); },
         [](const PlotState *s) { return std::vector<int>{static_cast<int>(s->contour_label_distance)}; }, {500},
         bad("labdis", 0)},
        {"labpos BAR codes",
         [] { labpos("BELO", "BAR"); }, one(&PlotState::bar_label_pos), {23}, ""},
        {"labpos BAR outside", [] { labpos("OUTS", "BARS"); }, one(&PlotState::bar_label_pos), {12}, ""},
        {"labpos PIE", [] { labpos("ALIG", "PIE"); }, one(&PlotState::pie_label_pos), {2}, ""},
        {"labtyp PIE", [] { labtyp("TYPS", "PIE"); }, one(&PlotState::pie_label_align), {3}, ""},
        {"labtyp POL", [] { labtyp("HORI", "POLAR"); }, one(&PlotState::label_polar_horizontal), {1}, ""},
        {"labtyp Y resets polar",
         [] {
             // The polar flag has to be set first, since 0 is also what an untouched state would
             // show if labtyp for Y did nothing.
             labtyp("HORI", "POL");
             labtyp("VERT", "Y");
         },
         one(&PlotState::label_polar_horizontal), {0}, ""},
        {"labtyp CON", [] { labtyp("VERT", "CON"); }, one(&PlotState::contour_label_orient), {1}, ""},
        {"labclr BAR", [] { labclr(5, "BARS"); }, one(&PlotState::bar_label_colour), {5}, ""},
        {"labclr range first", [] { labclr(-5, "X"); }, one(&PlotState::bar_label_colour), {-1},
         bad("labclr", -5)},
        {"labclr refuses axes", [] { labclr(5, "X"); }, one(&PlotState::bar_label_colour), {-1}, bad("labclr", "X")},
    };
    for (const SetterCase &c : cases) run_case(c);
}

TEST(AxisSettings, ColoursOfAxisParts)
{
    // Flattens the table axis by axis, four parts each, so part p of axis i lands at 4 * i + p.
    // TICK is part 1, which for Z gives element 9.
    auto colours = [](const PlotState *s) {
        std::vector<int> v;
        for (int i = 0; i < 3; ++i)
            for (int p = 0; p < 4; ++p) v.push_back(s->axis_part_colour[i][p]);
        return v;
    };
    // The value -1 marks parts without a colour of their own. Part and colour are both checked,
    // the part first, so a call with two bad arguments gives two warnings in that order.
    const std::vector<SetterCase> cases = {
        {"ALL of X and Y", [] { axclrs(3, "ALL", "XY"); }, colours, {3, 3, 3, 3, 3, 3, 3, 3, -1, -1, -1, -1}, ""},
        {"one part", [] { axclrs(7, "TICK", "Z"); }, colours, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 7, -1, -1}, ""},
        {"bad part", [] { axclrs(3, "XXXX", "Y"); }, colours, std::vector<int>(12, -1), bad("axclrs", "XXXX")},
        {"bad part and colour", [] { axclrs(-9, "XXXX", "Y"); }, colours, std::vector<int>(12, -1),
         bad("axclrs", "XXXX") + bad("axclrs", -9)},
        {"bad colour", [] { axclrs(-2, "NAME", "Y"); }, colours, std::vector<int>(12, -1), bad("axclrs", -2)},
    };
    for (const SetterCase &c : cases) run_case(c);
}

TEST(AxisSettings, PlacementNeedsLevelOneExactly)
{
    // The third value tells which routine placed the system: 0 after axspos, 1 after axsorg.
    auto pos = [](const PlotState *s) {
        return std::vector<int>{s->axis_pos[0], s->axis_pos[1], s->axis_placed_by_origin};
    };
    auto len = [](const PlotState *s) { return std::vector<int>{s->axis_length[0], s->axis_length[1]}; };
    // Unlike frame, these setters store nothing at the wrong level. axslen stops at the first bad
    // value, so axslen(1, 1) warns once where ticlen would warn twice, and axslen(500, 0) does not
    // keep the valid 500 either.
    const std::vector<SetterCase> cases = {
        {"axslen", [] { axslen(1000, 800); }, len, {1000, 800}, ""},
        {"axslen first failure ends", [] { axslen(1, 1); }, len, {1980, 1400}, bad("axslen", 1)},
        {"axslen y", [] { axslen(500, 0); }, len, {1980, 1400}, bad("axslen", 0)},
        {"axslen at level 2", [] { axslen(500, 500); }, len, {1980, 1400},
         warning(3, "Incorrect level", "axslen", " 2"), 2},
        {"axspos", [] { axspos(300, 1800); }, pos, {300, 1800, 0}, ""},
        {"axspos off the page", [] { axspos(3000, 1800); }, pos, {494, 1799, 0}, bad("axspos", 3000)},
        {"axspos at level 2", [] { axspos(300, 1800); }, pos, {494, 1799, 0},
         warning(3, "Incorrect level", "axspos", " 2"), 2},
        {"axsorg",
         [] { axsorg(1000, 1000); },
         [](const PlotState *s) {
             // axsorg is checked through axis_origin, the field it fills with the given point, and
             // not through axis_pos.
             return std::vector<int>{s->axis_origin[0], s->axis_origin[1], s->axis_placed_by_origin};
         },
         {1000, 1000, 1}, ""},
        {"axstyp CROS", [] { axstyp("CROSS"); }, one(&PlotState::axis_crossed), {1}, ""},
        {"axstyp ADMI", [] { axstyp("ADMI"); }, one(&PlotState::axis_smith_admittance), {1}, ""},
    };
    for (const SetterCase &c : cases) run_case(c);
}

TEST(AxisSettings, NegativeLogReplacementAndTexts)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // The replacement is kept as its decimal logarithm: 0.001 is stored as -3. Zero and
        // negative values have none, so the next two calls must warn, and their warnings carry no
        // value.
        neglog(0.001);
        std::printf("%d %.6f\n", s->axis_log_replace_on, s->axis_log_replace_value);
        neglog(0.0);
        neglog(-1.0);
        name("Time [s]", "XZ");
        // Longer than a name may be: of the 200 characters 132 are kept, and the string is still
        // terminated, as strlen shows.
        name(std::string(200, 'n').c_str(), "Y");
        std::printf("%s|%zu|%s\n", s->name_axis_text[0], std::strlen(s->name_axis_text[1]), s->name_axis_text[2]);
        // A negative line number means the same line underlined: -2 fills index 1 and sets its
        // mark to '1', while 3 fills index 2 with the mark '0'.
        titlin("Title", -2);
        titlin("Other", 3);
        std::printf("%s %c %s %c\n", s->title_text[1], s->title_underline[1], s->title_text[2], s->title_underline[2]);
        titlin("x", 2);
        std::printf("%c\n", s->title_underline[1]);
        titlin("x", 5);
        titlin("x", 0);
        return 0;
    });
    EXPECT_EQ(r.out, "1 -3.000000\n" + warning(2, "Incorrect parameter", "neglog") +
                         warning(2, "Incorrect parameter", "neglog") + "Time [s]|132|Time [s]\n" +
                         "Title 1 Other 0\n0\n" + bad("titlin", 5) + bad("titlin", 0));
}

TEST(AxisSettings, GettersReturnWhatIsStored)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // The -9 is a value no getter here should return, so an output argument left unwritten
        // shows up in the text.
        int a = -9, b = -9, c = -9;
        axslen(1000, 700);
        getlen(&a, &b, &c);
        std::printf("len %d %d %d\n", a, b, c);
        ticks(4, "Y");
        gettic(&a, &b, &c);
        std::printf("tic %d %d %d\n", a, b, c);
        ticlen(40, 20);
        gettcl(&a, &b);
        std::printf("tcl %d %d\n", a, b);
        labdig(-1, "Z");
        getdig(&a, &b, &c);
        std::printf("dig %d %d %d\n", a, b, c);
        getsp1(&a, &b, &c);
        std::printf("sp1 %d %d %d\n", a, b, c);
        namdis(45, "X");
        getsp2(&a, &b, &c);
        std::printf("sp2 %d %d %d\n", a, b, c);
        scale("LOG", "Y");
        getscl(&a, &b, &c);
        std::printf("scl %d %d %d\n", a, b, c);
        // getscl has just reported the logarithmic Y axis as 0 1 0; getscm still gives 0 0 0, so
        // the two do not read the same setting.
        getscm(&a, &b, &c);
        std::printf("scm %d %d %d\n", a, b, c);
        hname(44);
        std::printf("hnm %d\n", gethnm());
        vkytit(12);
        // The colour bar shifts are set directly in the state. Different numbers for all three
        // show their order in getvk: the title shift first, then these two.
        s->colour_bar_shift[0] = 5;
        s->colour_bar_shift[1] = 6;
        getvk(&a, &b, &c);
        std::printf("vk %d %d %d\n", a, b, c);
        // Eight characters just hold "SECONDS", the longest keyword expected here, with its
        // terminating null. A longer one would overrun the buffers.
        char x[8] = "", y[8] = "", z[8] = "";
        s->label_type[0] = 11;
        s->label_type[1] = 12;
        s->label_type[2] = 1;
        getlab(x, y, z);
        std::printf("lab %s %s %s\n", x, y, z);
        // With the origin at the bottom, positions are turned over on the way in and out: 400 is
        // kept as 2099 - 400 = 1699 on the default page, and getpos gives 400 back.
        pagorg("BOTTOM");
        axspos(300, 400);
        getpos(&a, &b);
        std::printf("pos %d %d internal %d\n", a, b, s->axis_pos[1]);
        s->plot_level = 0;
        // Reset so that the refused getpos can be seen to leave its arguments alone; they still
        // hold 300 and 400 from the call before.
        a = b = -9;
        getpos(&a, &b);
        // gethnm runs while the arguments are evaluated, so its warning comes out ahead of this
        // line. It returns 0 at level 0, not the stored 44.
        std::printf("level 0 %d %d %d\n", a, b, gethnm());
        s->plot_level = 1;
        return 0;
    });
    EXPECT_EQ(r.out, "len 1000 700 1400\n"
                     "tic 2 4 2\n"
                     "tcl 40 20\n"
                     "dig 1 1 -1\n"
                     "sp1 24 24 24\n"
                     "sp2 45 30 30\n"
                     "scl 0 1 0\n"
                     "scm 0 0 0\n"
                     "hnm 44\n"
                     "vk 12 5 6\n"
                     "lab SECONDS MYLAB FLOAT\n"
                     "pos 300 400 internal 1699\n" +
                         warning(3, "Incorrect level", "getpos", " 0") +
                         warning(3, "Incorrect level", "gethnm", " 0") + "level 0 -9 -9 0\n");
}

} // namespace
