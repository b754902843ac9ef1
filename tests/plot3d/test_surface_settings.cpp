// The surface, shading and colour-plot settings: keywords in any case,
// refused values with their exact warnings, the fields that vxlini resets
// and those that survive behind their companion flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

using Reader = std::function<std::vector<double>(const PlotState *)>;

// Each row runs call in a plot of its own, then read turns the fields of interest into numbers
// that must match want. The call may write exactly the text in printed, so an empty string demands
// silence. For a refused value, want is what the field held before the call.
struct SetterCase {
    const char *what;
    std::function<void()> call;
    Reader read;
    std::vector<double> want;
    std::string printed;
    // Written straight into plot_level before the call, so a row can try a setter outside its
    // level without closing the plot.
    int level = 1;
};

// The cast to double lets integer, flag and floating fields share one Reader type, so a table can
// mix them.
template <class T>
Reader one(T PlotState::*f)
{
    return [f](const PlotState *s) { return std::vector<double>{static_cast<double>(s->*f)}; };
}
// N is deduced from the array member itself, so want has to list every element; a shorter list
// fails because the two texts then differ.
template <class T, int N>
Reader all(T (PlotState::*f)[N])
{
    return [f](const PlotState *s) {
        std::vector<double> v;
        for (int k = 0; k < N; ++k) v.push_back(static_cast<double>((s->*f)[k]));
        return v;
    };
}
// The values of a come first and those of b after them, and want must keep that order: the colours
// 3 and -1 with their flag 1 read as {3, -1, 1}.
Reader both(Reader a, Reader b)
{
    return [a, b](const PlotState *s) {
        std::vector<double> v = a(s), w = b(s);
        v.insert(v.end(), w.begin(), w.end());
        return v;
    };
}

// A keyword is passed on exactly as given, whereas the int overload puts a blank before the
// number, so -2 becomes " -2".
std::string bad(const char *routine, const std::string &value)
{
    return warning(2, "Incorrect parameter", routine, value);
}
std::string bad(const char *routine, int value) { return bad(routine, " " + std::to_string(value)); }
std::string bad(const char *routine) { return warning(2, "Incorrect parameter", routine); }

// Both the values read and the wanted ones pass through here, so they are compared as text with
// the six significant digits of %g; smaller differences do not show.
std::string numbers(const std::vector<double> &v)
{
    std::string out;
    char buf[40];
    for (double d : v) {
        std::snprintf(buf, sizeof buf, " %g", d);
        out += buf;
    }
    return out;
}

// The state is read inside the run_plot callback and comes out through the printed text, laid out
// as "<<", the messages of the call, ">>" and the numbers. A failing ASSERT leaves this function,
// so the rows after it do not run.
void run_cases(const std::vector<SetterCase> &cases)
{
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PlotRun r = run_plot([&](PlotState *s) {
            s->plot_level = c.level;
            std::printf("<<");
            // Flushing on both sides of the call keeps the markers and the library's messages in
            // order even if they are not written through the same buffer.
            std::fflush(stdout);
            c.call();
            std::fflush(stdout);
            std::printf(">>%s", numbers(c.read(s)).c_str());
            s->plot_level = 1;
            return 0;
        });
        ASSERT_EQ(r.exit_code, 0);
        // The first match is the marker although a warning itself starts with " <<<<", because the
        // marker is printed ahead of the call. No expected warning in the tables holds ">>".
        const size_t a = r.out.find("<<"), b = r.out.find(">>");
        ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(a + 2, b - a - 2), c.printed);
        EXPECT_EQ(r.out.substr(b + 2), numbers(c.want));
    }
}

TEST(SurfaceSettings, KeywordSetters)
{
    using P = PlotState;
    // Longer spellings work beside the four-letter ones, as "standard" and "STAN" do for plyini. A
    // refused keyword stores nothing: after "HALF" zbuf_mode still reads 1, where "OFF" makes it
    // 0. shdmod takes the value first and the key second, and its warning names the one it did not
    // recognise.
    run_cases({
        {"surmsh in lower case", [] { surmsh("on"); }, one(&P::surface_mesh_mode), {1}, ""},
        {"surmsh long word", [] { surmsh("Points"); }, one(&P::surface_mesh_mode), {4}, ""},
        {"surmsh empty", [] { surmsh(""); }, one(&P::surface_mesh_mode), {0},
         " <<<< Warning 2: Incorrect parameter in surmsh!   ()\n"},
        {"suropt", [] { suropt("yiso"); }, one(&P::surface_iso_lines), {2}, ""},
        {"survis", [] { survis("BOTTOM"); }, one(&P::surface_visible_sides), {2}, ""},
        {"setfce", [] { setfce("top"); }, one(&P::light_face_side), {0}, ""},
        {"zbfmod", [] { zbfmod("OFF"); }, one(&P::zbuf_mode), {0}, ""},
        {"zbfmod bad", [] { zbfmod("HALF"); }, one(&P::zbuf_mode), {1}, bad("zbfmod", "HALF")},
        {"shdmod SURF", [] { shdmod("smoothing", "SURFACE"); }, one(&P::shade_surface_mode), {1}, ""},
        {"shdmod CONT", [] { shdmod("POLY", "cont"); }, one(&P::shade_contour_method), {1}, ""},
        {"shdmod 3D leaves the curve mode",
         [] {
             // Both fields end at 1: the second call switches the tubes on without replacing the
             // curve mode left by the first.
             shdmod("SYMB", "CURV");
             shdmod("3D", "CURV");
         },
         both(one(&P::shade_curve_mode), one(&P::plot3d_curve_tubes)), {1, 1}, ""},
        {"shdmod PIXE leaves the tubes",
         [] {
             // The 0 read for the tubes comes from the last call, "2D", which in turn leaves the
             // curve mode at the 2 set by "PIXE".
             shdmod("3D", "CURV");
             shdmod("PIXE", "CURV");
             shdmod("2D", "CURV");
         },
         both(one(&P::shade_curve_mode), one(&P::plot3d_curve_tubes)), {2, 0}, ""},
        {"shdmod CELL", [] { shdmod("NONE", "CELL"); }, one(&P::shade_cell_bands), {3}, ""},
        {"shdmod COLO", [] { shdmod("MIDD", "COLO"); }, one(&P::shade_colour_choice), {1}, ""},
        {"shdmod CULL", [] { shdmod("FRONT", "CULL"); }, one(&P::surface_cull_mode), {2}, ""},
        {"shdmod SYMB", [] { shdmod("3D", "SYMB"); }, one(&P::plot3d_curve_symbols_3d), {1}, ""},
        {"shdmod ZSCA", [] { shdmod("OFF", "ZSCA"); }, one(&P::surface_zscale_off), {1}, ""},
        {"shdmod unknown key", [] { shdmod("CELL", "FILL"); }, one(&P::shade_contour_method), {0},
         bad("shdmod", "FILL")},
        {"shdmod unknown value", [] { shdmod("SMOO", "CONT"); }, one(&P::shade_contour_method), {0},
         bad("shdmod", "SMOO")},
        {"shdmod at level 0 stores", [] { shdmod("POLY", "CONT"); }, one(&P::shade_contour_method), {1},
         warning(3, "Incorrect level", "shdmod", " 0"), 0},
        {"plyini", [] { plyini("standard"); }, one(&P::obj3d_ply_active), {1}, ""},
        {"plyini bad format", [] { plyini("BIN"); }, one(&P::obj3d_ply_active), {0}, bad("plyini", "BIN")},
        {"plyini twice",
         [] {
             // Only one warning is expected, so the first call must be silent; the second is
             // refused but does not switch the capture off.
             plyini("STAN");
             plyini("STAN");
         },
         one(&P::obj3d_ply_active), {1}, warning(190, "Output to PLY format is already enabled", "plyini")},
    });
}

TEST(SurfaceSettings, ValueSetters)
{
    using P = PlotState;
    // For surclr -1 is a valid value and -2 is not, and one bad argument is enough to keep the
    // flag at 0, although each bad argument gets its own warning. mshcrv turns 3 into 0 silently
    // and stores 4. zbfscl takes 10 but refuses 10.5 and 0.5, which leave the factor at 1.5.
    run_cases({
        {"surclr", [] { surclr(3, -1); }, both(all(&P::surface_colours), one(&P::surface_colours_on)), {3, -1, 1},
         ""},
        {"surclr refused", [] { surclr(3, -2); }, one(&P::surface_colours_on), {0}, bad("surclr", -2)},
        {"surclr both refused", [] { surclr(-5, -2); }, one(&P::surface_colours_on), {0},
         bad("surclr", -5) + bad("surclr", -2)},
        {"mshclr both sides", [] { mshclr(5); }, all(&P::surface_mesh_colour), {5, 5}, ""},
        {"mshclr bottom",
         [] {
             // Element 0 is the top and element 1 the bottom. setfce limits mshclr to one of them,
             // so the other keeps -1; without setfce both are set.
             setfce("BOTT");
             mshclr(5);
         },
         all(&P::surface_mesh_colour), {-1, 5}, ""},
        {"mshclr top",
         [] {
             setfce("TOP");
             mshclr(7);
         },
         all(&P::surface_mesh_colour), {7, -1}, ""},
        {"mshclr refused", [] { mshclr(-2); }, all(&P::surface_mesh_colour), {-1, -1}, bad("mshclr", -2)},
        {"mshcrv 3", [] { mshcrv(3); }, one(&P::obj3d_tube_mesh_lines), {0}, ""},
        {"mshcrv 4", [] { mshcrv(4); }, one(&P::obj3d_tube_mesh_lines), {4}, ""},
        {"nohide shlsur",
         [] {
             nohide();
             shlsur();
         },
         both(one(&P::surface_no_hidden_lines), one(&P::surface_keep_horizon)), {1, 1}, ""},
        {"zscale", [] { zscale(-2, 5); }, both(all(&P::shade_z_range), one(&P::shade_zscale_on)), {-2, 5, 1}, ""},
        {"zscale equal", [] { zscale(2, 2); }, one(&P::shade_zscale_on), {0}, bad("zscale")},
        {"zbfscl 10", [] { zbfscl(10); }, one(&P::zbuf_resolution_factor), {10}, ""},
        {"zbfscl 10.5", [] { zbfscl(10.5); }, one(&P::zbuf_resolution_factor), {1.5}, bad("zbfscl")},
        {"zbfscl 0.5", [] { zbfscl(0.5); }, one(&P::zbuf_resolution_factor), {1.5}, bad("zbfscl")},
        {"setres3d one refused",
         [] {
             // The arguments are judged one by one: 0 is refused and keeps the earlier 2, while
             // the two ones replace 3 and 4. The next row shows that the size mode becomes 1 even
             // if all three are refused, and that 1e-36 counts as too small.
             setres3d(2, 3, 4);
             setres3d(0, 1, 1);
         },
         both(all(&P::obj3d_symbol_box), one(&P::obj3d_symbol_size_mode)), {2, 1, 1, 1}, bad("setres3d")},
        {"setres3d all refused", [] { setres3d(-1, 0, 1e-36); }, one(&P::obj3d_symbol_size_mode), {1},
         bad("setres3d") + bad("setres3d") + bad("setres3d")},
        {"sursze equal", [] { sursze(0, 1, 2, 2); }, one(&P::surface_matrix_range_given), {0},
         warning(10, "Begin and end of scaling are equal", "sursze")},
    });
}

TEST(SurfaceSettings, ColourPlotSetters)
{
    using P = PlotState;
    // ax3len stores nothing when the bar length is refused, but when x is refused the bar length
    // is still taken: (1, 1500, 700) changes only the third element. The limit 2970 is itself
    // refused. colran(0, 300) warns about 300 alone and leaves both ends as they were.
    run_cases({
        {"setres", [] { setres(7, 9); }, both(all(&P::colour_point_size), one(&P::colour_point_size_mode)), {7, 9, 0},
         ""},
        {"setres negative width",
         [] {
             // A negative width is reported but does not stop the call: the width ends as 1, the
             // height 5 is stored, and the mode is 0 although autres ran just before.
             autres(0, 0);
             setres(-1, 5);
         },
         both(all(&P::colour_point_size), one(&P::colour_point_size_mode)), {1, 5, 0},
         warning(1, "Negative parameter", "setres", " -1")},
        {"colran refused", [] { colran(0, 300); }, all(&P::colour_range), {1, 254}, bad("colran", 300)},
        {"widbar", [] { widbar(40); }, one(&P::colour_bar_width), {40}, ""},
        {"widbar refused", [] { widbar(-1); }, one(&P::colour_bar_width), {85}, bad("widbar", -1)},
        {"nobgd", [] { nobgd(); }, one(&P::colour_skip_background), {1}, ""},
        {"bar shifts",
         [] {
             vkxbar(-30);
             vkybar(12);
         },
         all(&P::colour_bar_shift), {-30, 12}, ""},
        {"expzlb", [] { expzlb("both"); }, one(&P::label_colour_bar_exp), {2}, ""},
        {"ax3len", [] { ax3len(1500, 1200, 900); }, all(&P::axis_length), {1500, 1200, 900}, ""},
        {"ax3len bar too short", [] { ax3len(1500, 1500, 1); }, all(&P::axis_length), {1980, 1400, 1400},
         bad("ax3len", 1)},
        {"ax3len bar longer than the page", [] { ax3len(1500, 1500, 2970); }, all(&P::axis_length),
         {1980, 1400, 1400}, bad("ax3len", 2970)},
        {"ax3len keeps the bar when x is refused", [] { ax3len(1, 1500, 700); }, all(&P::axis_length),
         {1980, 1400, 700}, bad("ax3len", 1)},
    });
    // The getters at level 1 and their answer outside it.
    const PlotRun r = run_plot([](PlotState *s) {
        int a = 0, b = 0, c = 0, d = 0;
        setres(3, 4);
        colran(5, 99);
        getres(&a, &b);
        getran(&c, &d);
        std::printf("%d %d %d %d %d|", a, b, c, d, getwid());
        std::fflush(stdout);
        s->plot_level = 0;
        // getwid runs while the arguments are evaluated, so its warning is written before the "0|"
        // that printf then adds.
        std::printf("%d|", getwid());
        s->plot_level = 1;
        return 0;
    });
    EXPECT_EQ(r.out, "3 4 5 99 85|" + warning(3, "Incorrect level", "getwid", " 0") + "0|");
}

TEST(SurfaceSettings, VxliniResetsAndKeepsTheFlaggedValues)
{
    // Settings made before vxlini warn about the level, are stored, and
    // the next vxlini resets them; the values behind companion flags stay.
    const PlotRun r = run_plot(
        [](PlotState *s) {
            // The flag surface_colours_on is back at 0 while the colours 3 and 4 remain, and the
            // same holds for shade_zscale_on and the upper limit 9. zbuf_mode returns to 1,
            // undoing "OFF".
            std::printf("[%d %d %d %d %d %d %d %d]", s->surface_mesh_mode, s->shade_contour_method,
                        s->surface_colours_on, s->surface_colours[0], s->surface_colours[1], s->shade_zscale_on,
                        static_cast<int>(s->shade_z_range[1]), static_cast<int>(s->zbuf_mode));
            std::printf("[%d %d %g %d]", s->surface_matrix_range_given, s->obj3d_symbol_size_mode,
                        s->obj3d_symbol_box[0], static_cast<int>(s->obj3d_ply_active));
            return 0;
        },
        "VXMF",
        [] {
            // This second callback makes its calls at level 0, ahead of the vxlini whose effect
            // the first callback prints.
            surmsh("ONLY");
            shdmod("POLY", "CONT");
            surclr(3, 4);
            zscale(1, 9);
            zbfmod("OFF");
            sursze(0, 1, 0, 1);
            setres3d(6, 6, 6);
            plyini("STAN");
        });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(warning(3, "Incorrect level", "surmsh", " 0")), std::string::npos) << r.out;
    // The output also holds level warnings, so the two bracketed groups are searched for instead
    // of comparing the whole text.
    EXPECT_NE(r.out.find("[0 0 0 3 4 0 9 1][0 0 6 0]"), std::string::npos) << r.out;
}

} // namespace
