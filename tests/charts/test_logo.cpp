// The vector logo: where qzmopl puts its box, its turn about the box
// centre, the background that colour 0 leaves out, its fills against PIL's
// even-odd fill of the outline, and the setters' range checks. The logo
// images of zqtlogo: their boxes, the files they take and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "charts/logo.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// The strokes of colour c that outline the four box corners (x, y) .. (x +
// size, y + size), closed.
bool has_box(const std::vector<Stroke> &strokes, double x, double y, double size, int colour = -2)
{
    const Points want = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
    for (const Stroke &st : strokes) {
        if (st.points.size() != want.size() || (colour != -2 && st.colour != colour)) continue;
        bool same = true;
        for (size_t i = 0; i < want.size() && same; ++i)
            same = std::fabs(st.points[i].first - want[i].first) < 0.6 && std::fabs(st.points[i].second - want[i].second) < 0.6;
        if (same) return true;
    }
    return false;
}

// The outline of the first sub-polygon of the lettering (the first stroke
// of its point count after the background's box).
Points first_part(const std::vector<Stroke> &strokes)
{
    for (const Stroke &st : strokes)
        if (st.points.size() == static_cast<size_t>(kLogoPartPoints[0]) + 1) return st.points;
    return {};
}

// The box's upper-left corner, seen through the lettering's first
// sub-polygon, which starts at (3, 26) of the design square (the box's own
// lower and right edges may lie one unit beyond the page and be clipped).
void expect_box_at(const PlotRun &r, double x, double y, int size, const std::string &what)
{
    const Points part = first_part(r.strokes);
    ASSERT_FALSE(part.empty()) << what << "\n" << r.out;
    EXPECT_NEAR(part[0].first, x + kLogoOutline[kLogoPartFirst[0] - 1][0] * size / 52.0, 0.6) << what;
    EXPECT_NEAR(part[0].second, y + kLogoOutline[kLogoPartFirst[0] - 1][1] * size / 52.0, 0.6) << what;
}

struct Placement {
    const char *what;
    int corner;
    bool by_position;
    // the expected upper-left corner from the page size w, h and box size s
    double (*x)(int w, int s), (*y)(int h, int s);
};

TEST(Logo, BoxInTheCornersAndAtItsPosition)
{
    const Placement cases[] = {
        {"corner 1, lower left", 1, false, [](int, int) { return 0.0; }, [](int h, int s) { return h - s + 1.0; }},
        {"corner 2, lower right", 2, false, [](int w, int s) { return w - s + 1.0; },
         [](int h, int s) { return h - s + 1.0; }},
        {"corner 3, upper right", 3, false, [](int w, int s) { return w - s + 1.0; }, [](int, int) { return 0.0; }},
        {"corner 4, upper left", 4, false, [](int, int) { return 0.0; }, [](int, int) { return 0.0; }},
        {"kmvpos, relative to the origin", 7, true, [](int, int) { return 300.0 + 120; },
         [](int, int) { return 200.0 + 80; }},
    };
    for (const Placement &c : cases) {
        int w = 0, h = 0, size = 0;
        const PlotRun r = run_plot([&](PlotState *s) {
            if (c.by_position) {
                origin(300, 200);
                kmvpos(120, 80);
            }
            std::printf("P %d %d %d\n", s->page_width, s->page_height, s->logo_size);
            qzmopl(c.corner);
            return 0;
        });
        ASSERT_EQ(std::sscanf(r.out.c_str(), "P %d %d %d", &w, &h, &size), 3) << r.out;
        EXPECT_EQ(size, 300) << c.what;
        expect_box_at(r, c.x(w, size), c.y(h, size), size, c.what);
        EXPECT_EQ(r.out.find("Warning"), std::string::npos) << c.what << r.out;
    }
    // The default page: the box of corner 2 at (2969 - s + 1, 2099 - s + 1).
    const PlotRun r = run_plot([](PlotState *) {
        qzmopl(2);
        return 0;
    });
    expect_box_at(r, 2969 - 300 + 1, 2099 - 300 + 1, 300, "default page");
}

TEST(Logo, TurnsAboutTheBoxCentre)
{
    const auto draw = [](double angle) {
        return run_plot([angle](PlotState *) {
            kmvpos(1000, 600);
            kmvsiz(520);
            kmvang(angle);
            qzmopl(1);
            return 0;
        });
    };
    const Points still = first_part(draw(0).strokes), turned = first_part(draw(30).strokes);
    ASSERT_EQ(still.size(), turned.size());
    ASSERT_FALSE(still.empty());
    const double cx = 1000 + 260, cy = 600 + 260;
    double first_turn = 0;
    for (size_t i = 0; i < still.size(); ++i) {
        const double ax = still[i].first - cx, ay = still[i].second - cy;
        const double bx = turned[i].first - cx, by = turned[i].second - cy;
        EXPECT_NEAR(std::hypot(ax, ay), std::hypot(bx, by), 0.8) << "point " << i;
        double turn = std::atan2(by, bx) - std::atan2(ay, ax);
        turn = std::remainder(turn, 2 * M_PI) * 180 / M_PI;
        if (i == 0) first_turn = turn;
        EXPECT_NEAR(std::fabs(turn), 30, 0.3) << "point " << i;
        EXPECT_NEAR(turn, first_turn, 0.6) << "point " << i;
    }
    // On the page (y downwards) a positive angle turns counter-clockwise.
    EXPECT_LT(first_turn, 0);
}

TEST(Logo, BackgroundColourZeroDrawsNoBackground)
{
    const auto draw = [](int background) {
        return run_plot([background](PlotState *) {
            kmvpos(500, 500);
            kmvclr(background, 5);
            qzmopl(1);
            return 0;
        });
    };
    const PlotRun with = draw(3), without = draw(0);
    EXPECT_TRUE(has_box(with.strokes, 500, 500, 300, 3));
    EXPECT_FALSE(has_box(without.strokes, 500, 500, 300));
    for (const Stroke &st : without.strokes) EXPECT_EQ(st.colour, 5);
    // nofill leaves only the eight outlines of the lettering.
    const PlotRun outlined = run_plot([](PlotState *) {
        kmvclr(0, 5);
        nofill();
        qzmopl(4);
        return 0;
    });
    EXPECT_EQ(outlined.strokes.size(), static_cast<size_t>(kLogoParts));
}

// Our raster of the lettering and of the background against PIL's even-odd
// fill of points 8-76 and of all 76 points.
TEST(Logo, FillsAreTheEvenOddFillsOfTheOutline)
{
    const PlotRun r = run_plot([](PlotState *) {
        kmvpos(900, 400);
        kmvsiz(1040);
        kmvclr(3, 7);
        qzmopl(1);
        vxlfin();
        std::vector<std::string> lines;
        if (!run_python_reference("tests/charts/logo_reference.py", "logo.png", lines)) return 1;
        for (const std::string &l : lines) std::printf("%s\n", l.c_str());
        return 0;
    }, "PNG", [] { setfil("logo.png"); });
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const char *name : {"lettering", "background"}) {
        const size_t at = r.out.find(name);
        ASSERT_NE(at, std::string::npos) << r.out;
        long pixels = 0, bad = -1;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at + std::string(name).size(), " %ld %ld", &pixels, &bad), 2) << r.out;
        EXPECT_GT(pixels, 10000) << name;
        EXPECT_EQ(bad, 0) << name;
    }
}

TEST(Logo, SettersOutOfRangeChangeNothing)
{
    struct Case {
        const char *what;
        void (*call)();
    };
    const Case cases[] = {
        {"kmvsiz 0", [] { kmvsiz(0); }},
        {"kmvsiz 10001", [] { kmvsiz(10001); }},
        {"kmvclr background 256", [] { kmvclr(256, 1); }},
        {"kmvclr foreground -1", [] { kmvclr(1, -1); }},
        {"colkmv background below the table", [] { colkmv(-1, 1); }},
        {"colkmv foreground above the table", [] { colkmv(1, 256); }},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            const int size = s->logo_size, set = s->logo_colours_set;
            c.call();
            std::printf("C %d %d\n", s->logo_size == size, s->logo_colours_set == set);
            return 0;
        });
        EXPECT_NE(r.out.find("Warning 2"), std::string::npos) << c.what << r.out;
        EXPECT_NE(r.out.find("C 1 1"), std::string::npos) << c.what << r.out;
    }
    const PlotRun bad_corner = run_plot([](PlotState *) {
        qzmopl(5);
        return 0;
    });
    EXPECT_NE(bad_corner.out.find("Warning 2: Incorrect parameter in qzmopl!   ( 5)"), std::string::npos)
        << bad_corner.out;
    EXPECT_TRUE(bad_corner.strokes.empty());
    // The reset keys restore the settings.
    const PlotRun reset_run = run_plot([](PlotState *s) {
        kmvang(45);
        kmvpos(10, 10);
        kmvsiz(77);
        nofill();
        kmvclr(1, 2);
        for (const char *key : {"KMVA", "KMVC", "KMVS", "NOFI", "COLK"}) reset(key);
        std::printf("R %g %d %d %d %d\n", s->logo_angle, s->logo_at_corner, s->logo_size, s->logo_filled,
                    s->logo_colours_set);
        return 0;
    });
    EXPECT_NE(reset_run.out.find("R 0 1 300 1 0"), std::string::npos) << reset_run.out;
}

// The pixels of the memory raster that differ from its first pixel (the
// page's background), as counts inside and outside the w x h pixels from
// the pixel of the plot point x, y.
void count_drawn(PlotState *s, int x, int y, int w, int h, long *inside, long *outside)
{
    const WindowRecord *r = s->win_record;
    *inside = *outside = 0;
    const int x1 = nxpixl(x, y), y1 = nypixl(x, y);
    const uint8_t background = r->dev_image[0];
    for (int py = 0; py < s->win_height; ++py)
        for (int px = 0; px < s->win_width; ++px) {
            if (r->dev_image[py * r->dev_bytes_per_row + px] == background) continue;
            ++*(px >= x1 && px < x1 + w && py >= y1 && py < y1 + h ? inside : outside);
        }
}

// zqtlogo takes logo<size>[t].gif of the data directory's zqt folder into a
// box of the image's size, tripled on PostScript and PDF, without a frame.
// Raster devices take the image's pixels as they are at the box corner.
TEST(LogoImages, IncludesTheImageIntoItsBox)
{
    struct Case {
        const char *device;
        int size;
        const char *keyword;
        int w, h;          // the image in pixels
        int scale;         // of the box in plot units
        const char *mark;  // what the file shows of the image, on PostScript and PDF
    };
    const Case cases[] = {
        {"PNG", 175, "text", 176, 96, 1, nullptr},
        {"PNG", 150, "NOTE", 149, 65, 1, nullptr},
        {"PNG", 300, "TEXT", 300, 170, 1, nullptr},
        {"GIF", 100, "note", 100, 40, 1, nullptr},
        {"POST", 175, "TEXT", 176, 96, 3, "/ImageMatrix [176 0 0 -96 0 96]"},
        {"PDF", 125, "TEXT", 124, 71, 3, "/Width 124 /Height 71 "},
        {"PDF", 200, "NOTE", 200, 100, 3, "/Width 200 /Height 100 "},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.device) + " " + std::to_string(c.size) + " " + c.keyword;
        const PlotRun r = run_plot([&](PlotState *s) {
            frame(3);
            zqtlogo(700, 400, c.size, c.keyword);
            std::printf("B %d %d %d %d %d F %d\n", s->file_include_box_set, s->file_include_box[0],
                        s->file_include_box[1], s->file_include_box[2], s->file_include_box[3], s->axis_frame_width);
            if (c.mark == nullptr) {
                long inside = 0, outside = 0;
                count_drawn(s, 700, 400, c.w, c.h, &inside, &outside);
                std::printf("P %ld %ld\n", inside, outside);
            }
            return 0;
        }, c.device);
        EXPECT_EQ(r.out.find("<<<<"), std::string::npos) << what << r.out;
        char want[64];
        std::snprintf(want, sizeof want, "B 1 700 400 %d %d F 3", c.w * c.scale, c.h * c.scale);
        EXPECT_NE(r.out.find(want), std::string::npos) << what << r.out;
        if (c.mark != nullptr) {
            EXPECT_NE(r.file.find(c.mark), std::string::npos) << what;
            // The frame of frame(3) would follow the image as drawn lines.
            if (std::string(c.device) == "POST") EXPECT_EQ(r.file.find(" d p"), std::string::npos) << what;
            continue;
        }
        long inside = 0, outside = -1;
        ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("P "), "P %ld %ld", &inside, &outside), 2) << what << r.out;
        // The white page of the image is the raster's background colour
        // too; the mark covers a good part of it.
        EXPECT_GT(inside, c.w * c.h / 5) << what;
        EXPECT_EQ(outside, 0) << what << ": drawn outside the image (a frame?)";
    }
}

TEST(LogoImages, RefusalsDrawNothing)
{
    struct Case {
        const char *what;
        const char *device;
        std::function<void()> call;
        const char *message;
    };
    const Case cases[] = {
        {"size 120", "PNG", [] { zqtlogo(100, 100, 120, "TEXT"); },
         " <<<< Warning 152: Bad size for ZQT logo in zqtlogo!"},
        {"bad keyword", "PNG", [] { zqtlogo(100, 100, 175, "WORD"); }, "Warning 2: Incorrect parameter in zqtlogo!"},
        {"text metafile", "VXMF", [] { zqtlogo(100, 100, 175, "TEXT"); },
         " <<<< Warning 40: File format and output device are incompatible in zqtlogo!"},
        {"SVG", "SVG", [] { zqtlogo(100, 100, 175, "TEXT"); },
         " <<<< Warning 40: File format and output device are incompatible in zqtlogo!"},
        {"HPGL", "HPGL", [] { zqtlogo(100, 100, 175, "NOTE"); },
         " <<<< Warning 40: File format and output device are incompatible in zqtlogo!"},
        {"box off the page", "PNG", [] { zqtlogo(2900, 100, 300, "TEXT"); }, "Warning 2"},
        {"missing file", "PNG",
         [] {
             setenv("VEXLAR", ".", 1);
             zqtlogo(100, 100, 175, "TEXT");
         },
         "Warning 36"},
        {"not at level 0", "PNG",
         [] {
             vxlfin();
             zqtlogo(100, 100, 175, "TEXT");
         },
         "Warning 3"},
    };
    for (const Case &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            filbox(10, 20, 30, 40);  // kept by a refused logo
            c.call();
            if (s->plot_level == 0) return 0;
            std::printf("B %d %d %d %d %d\n", s->file_include_box_set, s->file_include_box[0], s->file_include_box[1],
                        s->file_include_box[2], s->file_include_box[3]);
            if (s->win_record != nullptr && s->win_record->dev_image != nullptr) {
                long inside = 0, outside = 0;
                count_drawn(s, 0, 0, 0, 0, &inside, &outside);
                std::printf("P %ld\n", inside + outside);
            }
            return 0;
        }, c.device);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << r.out;
        const bool refused_early = std::string(c.what) != "missing file";
        if (r.out.find("B ") != std::string::npos && refused_early)
            EXPECT_NE(r.out.find("B 1 10 20 30 40"), std::string::npos) << c.what << r.out;
        if (r.out.find("P ") != std::string::npos) EXPECT_NE(r.out.find("P 0"), std::string::npos) << c.what << r.out;
        EXPECT_TRUE(r.strokes.empty()) << c.what;
    }
}

} // namespace
