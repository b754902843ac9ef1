// mapimg's part of the picture at the edges of the numbers: a mapping whose
// picture reaches past the largest double, pixels that reach 0 or below on
// a logarithmic axis, a mapping that lays every pixel along one line; and
// the part that shows on a 3D plane and under the plot transformation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/clipping.h"
#include "kernel/device_ops.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/bmp_test_bytes.h"
#include "output/images/image_map_part.h"
#include "output/image_test_support.h"
#include "output/png_test_support.h"
#include "output/raster/memory_raster.h"
#include "support/capture.h"
#include "support/heap_watch.h"
#include "support/page_render.h"
#include "support/plot_cost.h"
#include "support/process_state.h"
#include "vexlar.h"

namespace {

using bmp_bytes::put_le;

// About 1 kB in 8-bit run lengths that claims side x side pixels: a run of
// each of a few colours along the bottom row, then the end of the picture.
std::vector<uint8_t> claiming_bmp(uint32_t side)
{
    constexpr uint32_t kRuns = 32, data_at = 54 + 1024;
    std::vector<uint8_t> out = bmp_bytes::bmp_file_header(side, side, 8, 1, 256, data_at, 2 * kRuns + 2);
    for (uint32_t k = 0; k < 256; ++k) put_le(out, k | (255 - k) << 8 | (k * 7 & 255) << 16, 4);
    for (uint32_t k = 0; k < kRuns; ++k) out.insert(out.end(), {200, static_cast<uint8_t>(8 * k)});
    out.insert(out.end(), {0, 1});
    return out;
}

// w x h pixels of 24 bits, each of a colour of its own (none black).
std::vector<uint8_t> distinct_bmp(uint32_t w, uint32_t h)
{
    const uint32_t row = (3 * w + 3) / 4 * 4;
    std::vector<uint8_t> out = bmp_bytes::bmp_file_header(w, h, 24, 0, 0, 54, row * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x)
            out.insert(out.end(), {static_cast<uint8_t>(40 + x * 97), static_cast<uint8_t>(30 + y * 53),
                                   static_cast<uint8_t>(20 + (y * w + x) * 11)});
        out.resize(out.size() + (row - 3 * w));
    }
    return out;
}

// Occurrences of "nan" and "inf", in any case, in bytes.
int not_a_number_words(const std::vector<uint8_t> &bytes)
{
    int n = 0;
    for (std::size_t k = 0; k + 3 <= bytes.size(); ++k) {
        const auto low = [&](std::size_t i) { return static_cast<char>(bytes[k + i] | 0x20); };
        n += (low(0) == 'n' && low(1) == 'a' && low(2) == 'n') || (low(0) == 'i' && low(1) == 'n' && low(2) == 'f');
    }
    return n;
}

// A mapping of `per_pixel` user units a pixel on axes of 0..100: upright,
// pixel (0, 0)'s square about the user point (0, 100), or turned by 30
// degrees about it.
void map_with_pixels_of(const std::string &file, double per_pixel, bool turned)
{
    axspos(700, 1900);
    axslen(500, 500);
    graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
    if (!file.empty()) {
        const double r = turned ? 30.0 * 3.14159265358979 / 180.0 : 0.0;
        const double co = std::cos(r) * per_pixel, si = std::sin(r) * per_pixel;
        mapimg(file.c_str(), co, si, si, -co, 0.0, 100.0);
    }
    endgrf();
}

} // namespace

// A mapping whose picture passes the largest double (1e308 user units a
// pixel: the extent of a picture of two pixels is infinite) costs what the
// page shows, not the pixels the file claims: such a picture was taken
// whole, 772 MB and seconds for 16384 x 16384 pixels of a 1 kB file. The
// small claim comes first: without the bound it fails at once.
TEST(Mapimg, AMappingWhoseExtentPassesTheLargestNumberCostsWhatThePageShows)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir();
    const auto plot = [&dir](const char *device, const std::string &file, bool turned) {
        const std::string path = dir + "/plot";
        const HeapUse use = watch_heap([&] {
            metafl(device);
            setfil(path.c_str());
            filmod("DELE");
            vxlini();
            errmod("ALL", "ON");
            errmod("PROT", "OFF");
            map_with_pixels_of(file, 1e308, turned);
            vxlfin();
        });
        return std::make_pair(use, static_cast<int64_t>(read_bytes(path).size()));
    };
    const struct {
        uint32_t side;
        const char *device;
        bool turned;
    } cases[] = {{2048, "PNG", false}, {2048, "PS", true}, {16384, "PNG", false}, {16384, "PS", false}, {16384, "PS", true},
                 {16384, "SVG", true}, {16384, "PDF", false}, {16384, "PNG", true}};
    std::map<std::string, std::pair<HeapUse, int64_t>> bare;
    for (const char *device : {"PS", "SVG", "PNG", "PDF"}) bare[device] = plot(device, "", false);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.side) + (c.turned ? " turned" : ""));
        const std::string file = dir + "/claims.bmp";
        write_bytes(file, claiming_bmp(c.side));
        const auto &[axes, axes_size] = bare[c.device];
        const auto [use, size] = plot(c.device, file, c.turned);
        // A few pixels show; the whole picture is 12 MB at 2048 x 2048.
        ASSERT_EQ(heap_cost_beyond(use, size, axes, axes_size, 1 << 20), "");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Such a mapping draws what it places on the axis system: with 1e308 user
// units a pixel (the picture's extent infinite) and with 1e300 (finite),
// pixel (0, 0) covers the axis system alike, upright and turned.
// A mapping that folds a picture onto a line (its rows and columns laid
// along the same line of the page) shows that line: on every writer of the
// device table, a picture that claims 16384 x 16384 pixels costs little
// more than the axes. Each of its cells was drawn, a box of no area: 800 MB
// of WMF, 30 to 45 MB of PostScript, SVG and EMF.
TEST(Mapimg, APictureFoldedOntoALineCostsWhatTheLineShowsOnEveryWriter)
{
    const std::string dir = make_temp_dir();
    const std::string picture = dir + "/claims.bmp";
    write_bytes(picture, claiming_bmp(16384));
    std::string failed;
    for (int i = 0; vx_device_format(i) != nullptr; ++i) {
        const char *keyword = vx_device_format(i)->keyword;
        const ChildResult r = run_cost_bounded([keyword, &picture] {
            for (const bool with : {false, true}) {
                metafl(keyword);
                setfil("plot.out");
                filmod("DELE");
                vxlini();
                errmod("ALL", "OFF");
                axspos(700, 1900);
                axslen(500, 500);
                graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
                if (with) mapimg(picture.c_str(), 0.01, 0.0, 0.01, 0.0, 0.0, 100.0);
                endgrf();
                const int strokes = qqgglb()->dev_vector_count;
                vxlfin();
                struct stat st;
                std::printf("%s %lld %d\n", with ? "picture" : "axes",
                            stat("plot.out", &st) == 0 ? static_cast<long long>(st.st_size) : 0LL, strokes);
            }
            return 0;
        });
        long long bytes[2] = {-1, -1};
        int strokes[2] = {0, 0};
        const size_t at = r.out.find("axes "), pic = r.out.find("picture ");
        if (r.exit_code != 0 || at == std::string::npos || pic == std::string::npos ||
            std::sscanf(r.out.c_str() + at, "axes %lld %d", &bytes[0], &strokes[0]) != 2 ||
            std::sscanf(r.out.c_str() + pic, "picture %lld %d", &bytes[1], &strokes[1]) != 2 ||
            bytes[1] > bytes[0] + (1 << 20) || strokes[1] > strokes[0] + 65536)
            failed += std::string(keyword) + ": " + std::to_string(bytes[1]) + " bytes against " +
                      std::to_string(bytes[0]) + " (" + r.out.substr(0, 200) + ")\n";
    }
    EXPECT_EQ(failed, "");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Mapimg, AMappingWhoseExtentPassesTheLargestNumberDrawsWhatItPlaces)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(90, 70));
    const int width = 700, height = 500;
    double r = 0.0;
    const auto page = [&](double per_pixel, bool turned) {
        PlotState *s = open_image_plot("VIRT", 1, width, height);
        r = s->dev_resolution;
        capture_stdout([&] { map_with_pixels_of(file, per_pixel, turned); });
        std::vector<uint8_t> picture(static_cast<std::size_t>(width) * height * 3);
        qqvrdr(s, picture.data(), 0, 0, width, height, 1);
        end_image_plot();
        return picture;
    };
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        const std::vector<uint8_t> infinite = page(1e308, turned), finite = page(1e300, turned);
        EXPECT_TRUE(infinite == finite);
        // Pixel (0, 0), the file's last row, fills the middle of the frame
        // (700..1200 by 1400..1900 plot units).
        const std::size_t k = 3 * (static_cast<std::size_t>(1650 * r) * width + static_cast<std::size_t>(950 * r));
        EXPECT_EQ(infinite[k], static_cast<uint8_t>(20 + 69 * 90 * 11));
        EXPECT_EQ(infinite[k + 1], static_cast<uint8_t>(30 + 69 * 53));
        EXPECT_EQ(infinite[k + 2], 40);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// A picture on logarithmic axes: the X axis (or the Y axis, or both) of
// 1..1000, the other of 0..100 (0..1000 when both are logarithmic, 1..1000).
struct LogPicture {
    const char *name;
    const char *log;  // "X", "Y" or "XY"
    double a, b, c, d, e, f;
    bool shows = true;  // some of it lies inside the axis system
};

void map_on_log_axes(const std::string &file, const LogPicture &p)
{
    nograf();
    axsscl("LOG", p.log);
    axspos(700, 1900);
    axslen(1201, 1201);
    const bool x_log = p.log[0] == 'X', y_log = p.log[std::string(p.log).size() - 1] == 'Y';
    graf(0.0, x_log ? 3.0 : 100.0, 0.0, x_log ? 1.0 : 10.0, 0.0, y_log ? 3.0 : 100.0, 0.0,
         y_log ? 1.0 : 10.0);
    if (!file.empty()) mapimg(file.c_str(), p.a, p.b, p.c, p.d, p.e, p.f);
    endgrf();
}

// Pictures of 10 x 8 pixels that reach 0 or below on a logarithmic axis:
// across -50..1500 (a column straddles 0 and the axis's start), wholly at
// or below 0, down to -30 on a logarithmic Y axis, turned, on both axes.
const LogPicture kLogPictures[] = {
    {"across -50..1500", "X", 155.0, 0.0, 0.0, -10.0, 27.5, 85.0},
    {"at or below 0", "X", 5.0, 0.0, 0.0, -10.0, -47.5, 85.0, false},
    {"down to -30", "Y", 10.0, 0.0, 0.0, -160.0, 5.0, 1090.0},
    {"turned", "X", 140.0, 40.0, 30.0, -120.0, -30.0, 400.0},
    {"both axes", "XY", 155.0, 0.0, 0.0, -190.0, 27.5, 1300.0},
    {"both axes turned", "XY", 140.0, 60.0, 30.0, -150.0, -100.0, 900.0},
};

} // namespace

// No output gets a coordinate that is not a number from a picture on
// logarithmic axes: a pixel that reached below 0 gave every SVG plot
// `<rect x="NaN" ...>` for each of its rows.
TEST(Mapimg, PicturesOnLogarithmicAxesWriteNoNaN)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(10, 8));
    const auto plot = [&dir](const char *device, const std::string &picture, const LogPicture &p) {
        const std::string path = dir + "/plot";
        capture_stdout([&] {
            metafl(device);
            setfil(path.c_str());
            filmod("DELE");
            pdfmod("OFF", "COMP");
            vxlini();
            errmod("PROT", "OFF");
            map_on_log_axes(picture, p);
            vxlfin();
        });
        return read_bytes(path);
    };
    for (const char *device : {"SVG", "PS", "PDF"}) {
        for (const LogPicture &p : kLogPictures) {
            SCOPED_TRACE(std::string(device) + " " + p.name);
            const std::vector<uint8_t> bare = plot(device, "", p), drawn = plot(device, file, p);
            if (p.shows) EXPECT_GT(drawn.size(), bare.size());
            EXPECT_EQ(not_a_number_words(drawn), not_a_number_words(bare));
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A pixel that reaches 0 or below on a logarithmic axis draws the part of
// it that reaches above 0: the picture of two columns across -50..1500
// shows inside the frame as the one across 0.5..1449.5 whose columns meet
// at 725 as well (the first column was dropped whole on rasters). The same
// down a logarithmic Y axis.
TEST(Mapimg, APixelReachingZeroOnALogarithmicAxisShowsItsVisiblePart)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(2, 2));
    const int width = 700, height = 500;
    double r = 0.0;
    const auto page = [&](const char *device, const LogPicture &p) {
        PlotState *s = open_image_plot(device, 1, width, height, dir + "/plot");
        r = s->dev_resolution;
        capture_stdout([&] { map_on_log_axes(file, p); });
        std::vector<uint8_t> picture(static_cast<std::size_t>(width) * height * 3);
        qqvrdr(s, picture.data(), 0, 0, width, height, 1);
        end_image_plot();
        return picture;
    };
    // Across (the columns' edges at -50, 725, 1500 or at 0.5, 725,
    // 1449.5; the rows at 20..80 by 40 each) and down alike.
    const struct {
        LogPicture reaching, short_of_zero;
    } cases[] = {
        {{"X", "X", 775.0, 0.0, 0.0, -30.0, 337.5, 65.0}, {"X", "X", 724.5, 0.0, 0.0, -30.0, 362.75, 65.0}},
        {{"Y", "Y", 30.0, 0.0, 0.0, -775.0, 35.0, 1112.5}, {"Y", "Y", 30.0, 0.0, 0.0, -724.5, 35.0, 1087.25}},
    };
    for (const char *device : {"VIRT", "PNG"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(device) + " " + c.reaching.log);
            const std::vector<uint8_t> reaching = page(device, c.reaching);
            const std::vector<uint8_t> short_of_zero = page(device, c.short_of_zero);
            // Inside the frame (700..1900 by 700..1900), two device pixels
            // off its edges.
            const int u0 = static_cast<int>(std::ceil(700 * r)) + 2, u1 = static_cast<int>(1900 * r) - 2;
            int differ = 0, coloured = 0;
            for (int v = u0; v <= u1; ++v)
                for (int u = u0; u <= u1; ++u) {
                    const std::size_t k = 3 * (static_cast<std::size_t>(v) * width + u);
                    differ += reaching[k] != short_of_zero[k] || reaching[k + 1] != short_of_zero[k + 1] ||
                              reaching[k + 2] != short_of_zero[k + 2];
                    coloured += reaching[k] != 0 || reaching[k + 1] != 0 || reaching[k + 2] != 0;
                }
            EXPECT_EQ(differ, 0);
            // Both columns (rows) over a band of 60 of 100.
            EXPECT_GT(coloured, (u1 - u0) * (u1 - u0) / 2);
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A mapping value that is not a finite number places no pixel anywhere:
// the mapping is refused with warning 2 naming it, and the page is that of
// the axis system alone (the cells of the whole picture were made, to be
// left out one by one).
TEST(Mapimg, AMappingValueThatIsNotANumberIsRefusedByName)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(10, 8));
    const struct {
        double a, d, e;
        const char *named;
    } cases[] = {{NAN, -1.0, 0.5, "a = nan"}, {1.0, -INFINITY, 0.5, "d = -inf"}, {1.0, -1.0, INFINITY, "e = inf"}};
    const auto page = [&](const std::string &picture, double a, double d, double e, std::string *out) {
        PlotState *s = open_image_plot("VIRT", 1, 300, 200);
        *out = capture_stdout([&] {
            errmod("ALL", "ON");
            graf(0.0, 10.0, 0.0, 1.0, 0.0, 8.0, 0.0, 1.0);
            if (!picture.empty()) mapimg(picture.c_str(), a, 0.0, 0.0, d, e, 7.5);
            endgrf();
        });
        std::vector<uint8_t> pixels(static_cast<std::size_t>(300) * 200 * 3);
        qqvrdr(s, pixels.data(), 0, 0, 300, 200, 1);
        end_image_plot();
        return pixels;
    };
    std::string out;
    const std::vector<uint8_t> bare = page("", 0.0, 0.0, 0.0, &out);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        const std::vector<uint8_t> refused = page(file, c.a, c.d, c.e, &out);
        EXPECT_EQ(out, std::string(" <<<< Warning 2: Incorrect parameter in mapimg!   (") + c.named + ")\n");
        EXPECT_TRUE(refused == bare);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// 799 bytes of GIF that claim side x side pixels: a table of 256 colours,
// then the codes of two pixels and the end of the picture.
std::vector<uint8_t> claiming_gif(uint32_t side)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    put_le(out, side, 2);
    put_le(out, side, 2);
    out.insert(out.end(), {0xF7, 0, 0});
    for (uint32_t k = 0; k < 256; ++k)
        out.insert(out.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 7)});
    out.push_back(0x2C);
    for (const uint32_t v : {0u, 0u, side, side}) put_le(out, v, 2);
    out.insert(out.end(), {0, 8});
    // Codes of 9 bits, the first in the lowest: clear, 5, 200, end.
    const uint64_t codes = 256 | 5u << 9 | uint64_t{200} << 18 | uint64_t{257} << 27;
    out.push_back(5);
    for (int k = 0; k < 5; ++k) out.push_back(static_cast<uint8_t>(codes >> (8 * k)));
    out.push_back(0);
    return out;
}

// The axes of 0..100 on the floor of a 3D box, seen from above.
void floor_axes(bool low_eye = false)
{
    if (low_eye)
        view3d(0.0, -2.5, -0.8, "ABS");
    else
        view3d(2.5, -3.5, 2.0, "ABS");
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
}

void end_floor_axes()
{
    endgrf();
    grffin();
    endgrf();
}

// Paths on which mapimg shows little of a picture of side x side pixels:
// at 1e308 user units a pixel on a 3D plane and under the plot
// transformation, a mapping that lays every pixel on one diagonal, and the
// picture fitted into 4096 plot units of a page of 65536.
struct LittleShown {
    const char *name;
    bool large_page;
    void (*draw)(const std::string &file, int side);
};

const LittleShown kLittleShown[] = {
    {"3D plane", false,
     [](const std::string &file, int) {
         floor_axes();
         if (!file.empty()) mapimg(file.c_str(), 1e308, 0.0, 0.0, -1e308, 0.0, 100.0);
         end_floor_axes();
     }},
    {"trfrot", false,
     [](const std::string &file, int) {
         trfrot(10.0, 1500, 1000);
         graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
         if (!file.empty()) mapimg(file.c_str(), 1e308, 0.0, 0.0, -1e308, 0.0, 100.0);
         endgrf();
     }},
    {"singular", false,
     [](const std::string &file, int) {
         graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
         if (!file.empty()) mapimg(file.c_str(), 1.0, 1.0, 1.0, 1.0, 0.0, 0.0);
         endgrf();
     }},
    {"fitted on page(65536)", true,
     [](const std::string &file, int side) {
         axspos(1000, 5096);
         axslen(4096, 4096);
         graf(0.0, side, 0.0, side, 0.0, side, 0.0, side);
         if (!file.empty()) mapimg(file.c_str(), 1.0, 0.0, 0.0, -1.0, 0.5, side - 0.5);
         endgrf();
     }},
};

} // namespace

// What mapimg draws of a 799-byte GIF that claims 16384 x 16384 pixels
// costs what the page shows of it, on each path where little shows, in a
// raster, SVG and PostScript: the whole picture was decoded and each of its
// pixels drawn (791 MB and tens of seconds) on a 3D plane, under trfrot and
// for a singular mapping, and on a large page, which keeps one cell a plot
// unit, a picture of 4096 x 4096 cells.
TEST(Mapimg, APictureOfWhichLittleShowsCostsWhatThePageShowsOnEveryPath)
{
    if (!heap_watch_available()) GTEST_SKIP() << "allocation sizes are seen through the address sanitizer's hooks";
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/claims.gif";
    write_bytes(file, claiming_gif(16384));
    ASSERT_EQ(read_bytes(file).size(), 799u);
    for (const LittleShown &path : kLittleShown)
        for (const char *device : {"PNG", "SVG", "PS"}) {
            SCOPED_TRACE(std::string(path.name) + " on " + device);
            const auto plot = [&](const std::string &picture) {
                const std::string out = dir + "/plot";
                const HeapUse use = watch_heap([&] {
                    // Not a time limit: the whole picture is ended here, and
                    // shows as the case's failure.
                    alarm(60);
                    if (path.large_page) page(65536, 65536);
                    metafl(device);
                    setfil(out.c_str());
                    filmod("DELE");
                    vxlini();
                    errmod("ALL", "ON");
                    errmod("PROT", "OFF");
                    path.draw(picture, 16384);
                    vxlfin();
                });
                return std::make_pair(use, static_cast<int64_t>(read_bytes(out).size()));
            };
            const auto [axes, axes_size] = plot("");
            const auto [use, size] = plot(file);
            ASSERT_EQ(heap_cost_beyond(use, size, axes, axes_size, 4 << 20), "");
        }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Only a mapping that lays its pixels along one line is worked out by what
// shows on plain axes; one whose determinant passes the largest double (in
// both of its products, leaving no number at all) is not such a mapping.
TEST(Mapimg, OnlyASingularMappingIsTakenForOne)
{
    const struct {
        const char *name;
        vx::images::PixelMap m;
        bool singular;
    } cases[] = {{"upright", {1.0, 0.0, 0.0, -1.0, 0.0, 100.0}, false},
                 {"one product past the largest double", {1e300, 0.0, 1.0, 1e300, 50.0, 50.0}, false},
                 {"both products past the largest double", {1e300, 1e300, 1e299, 1e300, 50.0, 50.0}, false},
                 {"a row", {1.5, 0.0, 0.0, 0.0, -100.0, 50.0}, true},
                 {"a diagonal past the largest double", {1e300, 1e300, 1e300, 1e300, 0.0, 0.0}, true}};
    PlotState *s = open_image_plot("VIRT", 1, 700, 500);
    capture_stdout([] { graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0); });
    for (const auto &c : cases)
        EXPECT_EQ(vx::images::shown_part(s, c.m, 200, 150).by_what_shows, c.singular) << c.name;
    capture_stdout([] { endgrf(); });
    end_image_plot();
}

namespace {

// A picture of 200 x 150 pixels (each pixel p, q about the user point of
// the mapping) on a 3D plane, under the plot transformation, both, or on
// plain axes of 0..100.
enum class Seen { Plain, Plane, LowPlane, Turned, PlaneTurned };

struct SightCase {
    const char *name;
    Seen seen;
    double a, b, c, d, e, f;
};

const SightCase kSightCases[] = {
    {"plane, upright, past the page", Seen::Plane, 4.0, 0.0, 0.0, -4.0, -400.0, 400.0},
    {"plane, turned", Seen::Plane, 2.6, 1.5, 1.5, -2.6, -300.0, 250.0},
    {"plane, towards the horizon", Seen::LowPlane, 30.0, 0.0, 0.0, -30.0, -3000.0, 4500.0},
    {"trfrot, upright", Seen::Turned, 1.0, 0.0, 0.0, -1.0, 30.0, 120.0},
    {"trfrot, turned", Seen::Turned, 1.3, 0.75, 0.75, -1.3, -100.0, 40.0},
    {"plane and trfrot", Seen::PlaneTurned, 2.6, 1.5, 1.5, -2.6, -300.0, 250.0},
    {"singular, one diagonal", Seen::Plain, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0},
    {"singular, the other diagonal", Seen::Plain, 1.0, 1.0, -1.0, -1.0, 50.0, 50.0},
    {"singular, a row", Seen::Plain, 1.5, 0.0, 0.0, 0.0, -100.0, 50.0},
    {"one point", Seen::Plain, 0.0, 0.0, 0.0, 0.0, 50.0, 50.0},
    {"plain, turned, past the axes", Seen::Plain, 1.3, 0.75, 0.75, -1.3, -100.0, 40.0},
};

} // namespace

// The part of a picture that mapimg draws holds every pixel of which the
// page shows something (looked for at 25 points of each pixel's rectangle
// taken to the page, with and without the transformation, whichever the
// device's fill takes), and little more: the whole picture was drawn on a 3D
// plane, under the plot transformation and for a mapping that lays the
// pixels along one line, however little of it showed.
TEST(Mapimg, ThePartDrawnHoldsEveryPixelThatShowsAndLittleMore)
{
    constexpr int kW = 200, kH = 150;
    for (const SightCase &c : kSightCases) {
        SCOPED_TRACE(c.name);
        PlotState *s = open_image_plot("VIRT", 1, 700, 500);
        const bool plane = c.seen == Seen::Plane || c.seen == Seen::LowPlane || c.seen == Seen::PlaneTurned;
        const bool turned = c.seen == Seen::Turned || c.seen == Seen::PlaneTurned;
        capture_stdout([&] {
            if (turned) trfrot(10.0, 1500, 1000);
            if (plane)
                floor_axes(c.seen == Seen::LowPlane);
            else
                graf(0.0, 100.0, 0.0, 10.0, 0.0, 100.0, 0.0, 10.0);
        });
        const vx::images::PixelMap m{c.a, c.b, c.c, c.d, c.e, c.f};
        const vx::images::MapSight sight = vx::images::shown_part(s, m, kW, kH);
        double x0, y0, x1, y1;
        vx_axis_clip_bounds(s, &x0, &y0, &x1, &y1);
        const auto reaches_page = [&](double px, double py) {
            const double p[3] = {px + s->origin_x, py + s->origin_y, 1.0};
            for (const bool transformed : {false, true}) {
                double h[3] = {p[0], p[1], p[2]};
                if (transformed)
                    vx_page_place(s, p, h);
                else if (plane)
                    vx_plane_place(s, p, h);
                if (h[2] > 0.0 && h[0] >= x0 * h[2] && h[0] <= x1 * h[2] && h[1] >= y0 * h[2] && h[1] <= y1 * h[2])
                    return true;
            }
            return false;
        };
        int shown = 0, missed = 0, j0 = kW, j1 = -1, i0 = kH, i1 = -1;
        for (int i = 0; i < kH; ++i)
            for (int j = 0; j < kW; ++j) {
                double ux[2], uy[2], px[2], py[2];
                m.user(j - 0.5, i - 0.5, &ux[0], &uy[0]);
                m.user(j + 0.5, i + 0.5, &ux[1], &uy[1]);
                for (int k = 0; k < 2; ++k) qqpos2(s, ux[k], uy[k], &px[k], &py[k]);
                bool reaches = false;
                for (int u = 0; u <= 4 && !reaches; ++u)
                    for (int v = 0; v <= 4 && !reaches; ++v)
                        reaches = reaches_page(px[0] + (px[1] - px[0]) * u / 4, py[0] + (py[1] - py[0]) * v / 4);
                if (!reaches) continue;
                ++shown;
                const vx::images::PixelWindow &w = sight.part;
                missed += j < w.x || j >= w.x + w.w || i < w.y || i >= w.y + w.h ||
                          !sight.may_show(ux[0], uy[0], ux[1], uy[1]);
                j0 = std::min(j0, j);
                j1 = std::max(j1, j);
                i0 = std::min(i0, i);
                i1 = std::max(i1, i);
            }
        capture_stdout([&] {
            endgrf();
            if (plane) {
                grffin();
                endgrf();
            }
        });
        end_image_plot();
        ASSERT_GT(shown, 0);
        EXPECT_EQ(missed, 0);
        // At most half as many pixels again as the box of those that show,
        // grown by three pixels on every side (within the picture): the
        // part is the box of what the clip takes back, which a turned
        // picture's box exceeds.
        const int64_t box =
            int64_t{std::min(j1 + 4, kW) - std::max(j0 - 3, 0)} * (std::min(i1 + 4, kH) - std::max(i0 - 3, 0));
        EXPECT_LE(int64_t{sight.part.w} * sight.part.h, box + box / 2);
    }
}

namespace {

// Where a plot clips: at the page (the axis system clips within it), at
// the page with clipping switched off (noclip), at a window of clpwin, or
// there with clipping switched off after a line that the axis system
// clipped (which resets the device's own clip).
enum class Clip { Page, Off, Window, WindowOff };

// Vector pages that a case is drawn on besides the raster.
enum class Pages { Raster, Svg, Every };

// A picture of 16 x 16 pixels on the floor of the 3D box seen from an eye
// focused on a point, or on flat axes near the foot of the page; upright
// (cells as boxes) or turned by half a radian and grown (cells as
// triangles), with and without trfrot.
struct StopCase {
    const char *name;
    bool floor;
    double eye[3], focus[3];
    bool turned, trfrot;
    Clip clip;
    Pages pages = Pages::Raster;
};

const StopCase kStopCases[] = {
    {"floor from (0, -1.5, -0.6), upright", true, {0.0, -1.5, -0.6}, {0.0, 0.0, -1.0}, false, false, Clip::Page},
    {"floor from (0, -1.5, -0.6), turned", true, {0.0, -1.5, -0.6}, {0.0, 0.0, -1.0}, true, false, Clip::Page},
    {"floor from (0, -1.5, -0.6), upright, trfrot", true, {0.0, -1.5, -0.6}, {0.0, 0.0, -1.0}, false, true,
     Clip::Page},
    {"floor from (0, -1.01, -0.99), upright, window", true, {0.0, -1.01, -0.99}, {0.0, 0.0, -1.0}, false, false,
     Clip::Window, Pages::Every},
    {"floor from (1.5, -2, 0.2), upright, window", true, {1.5, -2.0, 0.2}, {0.3, 0.3, -1.0}, false, false,
     Clip::Window},
    {"floor from (1.5, -2, 0.2), turned, trfrot, window", true, {1.5, -2.0, 0.2}, {0.3, 0.3, -1.0}, true, true,
     Clip::Window, Pages::Svg},
    {"flat, upright, noclip", false, {}, {}, false, false, Clip::Off},
    {"flat, turned, noclip", false, {}, {}, true, false, Clip::Off},
    {"flat, turned, trfrot, noclip", false, {}, {}, true, true, Clip::Off},
    {"flat, turned, window", false, {}, {}, true, false, Clip::Window},
    {"flat, turned, window, noclip after a line", false, {}, {}, true, false, Clip::WindowOff, Pages::Every},
};

// What draw_stop_case draws: the clipping window filled (red), or the case
// with its picture (its bare axes for an empty name).
enum class Stage { Window, Plot };
constexpr int kWindowColour = 0x010000FF;

// The case drawn with picture, in a window of clpwin (300..2499 by
// 300..1799 plot units) when the case asks for one and window is true.
void draw_stop_case(const StopCase &c, Stage stage, const std::string &picture, bool window)
{
    if ((c.clip == Clip::Window || c.clip == Clip::WindowOff) && window) clpwin(300, 300, 2200, 1500);
    if (c.clip == Clip::Off) noclip();
    if (stage == Stage::Window) {
        pagfll(kWindowColour);
        return;
    }
    if (c.trfrot) trfrot(10.0, 1500, 1000);
    if (c.floor) {
        view3d(c.eye[0], c.eye[1], c.eye[2], "ABS");
        vfoc3d(c.focus[0], c.focus[1], c.focus[2], "ABS");
        graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
        grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    } else {
        axspos(700, 2000);
        axslen(1500, 1500);
    }
    graf(0.0, 16.0, 0.0, 4.0, 0.0, 16.0, 0.0, 4.0);
    if (c.clip == Clip::WindowOff) {
        rline(0.0, 0.0, 16.0, 16.0);
        noclip();
    }
    if (!picture.empty()) {
        // Fitted to the axes on the floor; on flat axes reaching far below
        // them, past the foot of the page.
        const double k = c.floor ? 1.0 : 1.75, turn = c.turned ? 0.5 : 0.0;
        const double a = k * std::cos(turn), b = k * std::sin(turn), d = -a;
        const double e = 8.0 - 7.5 * (a + b), f = (c.floor ? 8.0 : 2.0) - 7.5 * (b + d);
        mapimg(picture.c_str(), a, b, b, d, e, f);
    }
    endgrf();
    if (c.floor) {
        grffin();
        endgrf();
    }
}

// The pixels where the clipping window lies, of the page where it is
// filled red: the box of those that are red.
struct PixelBox {
    int u0, v0, u1, v1;

    // Pixel (u, v) farther than `by` pixels outside the box (1), as far
    // inside it (-1), or in the band between (0).
    int against(int u, int v, int by) const
    {
        if (u < u0 - by || u > u1 + by || v < v0 - by || v > v1 + by) return 1;
        return u >= u0 + by && u <= u1 - by && v >= v0 + by && v <= v1 - by ? -1 : 0;
    }
};

PixelBox red_box(const Picture &window)
{
    PixelBox b{window.width, window.height, -1, -1};
    for (int v = 0; v < window.height; ++v)
        for (int u = 0; u < window.width; ++u) {
            const unsigned char *c = window.at(u, v);
            if (c[0] == 255 && c[1] == 0 && c[2] == 0)
                b = {std::min(b.u0, u), std::min(b.v0, v), std::max(b.u1, u), std::max(b.v1, v)};
        }
    return b;
}

// Pixel (u, v) of a is that of b there.
bool alike(const Picture &a, const Picture &b, int u, int v) { return std::memcmp(a.at(u, v), b.at(u, v), 3) == 0; }

// The pixels where a page with a picture differs from the bare one.
struct Painted {
    int width, height;
    std::vector<char> at;

    Painted(const Picture &bare, const Picture &drawn) : width(drawn.width), height(drawn.height)
    {
        for (int v = 0; v < height; ++v)
            for (int u = 0; u < width; ++u) at.push_back(!alike(bare, drawn, u, v));
    }
    bool near(int u, int v) const
    {
        for (int k = 0; k < 9; ++k) {
            const int x = u + k % 3 - 1, y = v + k / 3 - 1;
            if (x >= 0 && y >= 0 && x < width && y < height && at[static_cast<std::size_t>(y) * width + x]) return true;
        }
        return false;
    }
};

// The pages of one case: the clipping window filled, the bare axes and the
// picture in the window, and the same two clipped at the page only (on a
// raster: one that ends where the page does).
struct StopPages {
    Picture window, bare, drawn, bare_page, drawn_page;
};

// How the picture inside the window is held to the one clipped at the
// page: pixel for pixel, or painted where the other is painted there or
// beside. The second where lines fill the cells (on a 3D plane, whose hatch
// lines a clip cuts, so that they start elsewhere and step aside by a
// pixel, and which stand for others as the window shows them), and on
// rendered vector pages, whose renderers smooth and seam the edges of
// polygons, and where a cell that the window cuts may take the hatch fill
// while the whole one is one polygon (SVG).
enum class Inside { Exact, Painted };

// What the picture paints against the clipping window: pixels that it
// paints near the window's edge (so that it reaches the edge), farther
// than `slack` pixels past it, and inside it by more than that, where it or
// the one clipped at the page paints, those not held as `inside` says.
// The lines and texts of the axes are left to themselves: a line cut by
// the window starts elsewhere and may step aside by a pixel.
struct Stops {
    long near_edge = 0, past = 0, changed = 0;
};

Stops stops_of(const StopPages &p, int slack, Inside inside)
{
    const PixelBox box = red_box(p.window);
    const Painted here(p.bare, p.drawn), at_page(p.bare_page, p.drawn_page);
    Stops n;
    for (int v = 0; v < p.drawn.height; ++v)
        for (int u = 0; u < p.drawn.width; ++u) {
            const bool painted = here.at[static_cast<std::size_t>(v) * here.width + u] != 0;
            n.near_edge += painted && box.against(u, v, slack + 2) == 0;
            n.past += painted && box.against(u, v, slack) == 1;
            if (v >= at_page.height || box.against(u, v, slack + 1) != -1) continue;
            const bool painted_at_page = at_page.at[static_cast<std::size_t>(v) * at_page.width + u] != 0;
            if (!painted && !painted_at_page) continue;
            if (inside == Inside::Painted)
                n.changed += (painted && !at_page.near(u, v)) || (painted_at_page && !here.near(u, v));
            else
                n.changed += !alike(p.drawn, p.drawn_page, u, v);
        }
    return n;
}

// Cells of a turned picture on a 3D plane are filled by hatch lines.
Inside raster_inside(const StopCase &c) { return c.floor && c.turned ? Inside::Painted : Inside::Exact; }

} // namespace

// mapimg paints nothing past the clipping window, where the lines and
// fills of the page stop, and inside it the same picture as before: on a
// 3D plane a cell reaching past the window was handed to the device's
// polygon fill whole (a raster of 600 x 450 pixels, whose page ends at row
// 424, was painted 13,800 pixels below row 426), and with clipping
// switched off the device filled the triangles of a turned picture past
// the page. The page of the same plot on a raster that ends where the page
// does (600 x 425) is the picture within the page; in a window, the plot
// clipped at the page. Beyond the window by more than a pixel, the page is
// that of the bare axes.
TEST(Mapimg, APicturePaintsNothingPastTheClippingWindowOnARaster)
{
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(16, 16));
    for (const StopCase &c : kStopCases) {
        SCOPED_TRACE(c.name);
        const auto page = [&](int height, Stage stage, const std::string &picture, bool window) {
            // Each page from the library as a process finds it: a raster's
            // clip switch outlives its plot, and thin lines take another
            // path (a pixel aside) while it is on.
            drop_library();
            PlotState *s = open_image_plot("PNG", 1, 600, height, dir + "/plot.png");
            capture_stdout([&] { draw_stop_case(c, stage, picture, window); });
            Picture p;
            p.width = 600;
            p.height = height;
            p.rgb.resize(static_cast<std::size_t>(600) * height * 3);
            qqvrdr(s, p.rgb.data(), 0, 0, 600, height, 1);
            end_image_plot();
            return p;
        };
        const StopPages pages{page(450, Stage::Window, "", true), page(450, Stage::Plot, "", true),
                              page(450, Stage::Plot, file, true), page(425, Stage::Plot, "", false),
                              page(425, Stage::Plot, file, false)};
        const Stops n = stops_of(pages, 1, raster_inside(c));
        EXPECT_GT(n.near_edge, 0);
        EXPECT_EQ(n.past, 0);
        EXPECT_EQ(n.changed, 0);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The same on SVG, PostScript and PDF pages, rendered, in a window of
// clpwin: on a 3D plane the SVG page held the cells that reach past the
// window whole, and with clipping switched off after a line had reset the
// device's clip, PostScript and PDF filled the triangles of a turned
// picture past the window.
TEST(Mapimg, APicturePaintsNothingPastTheClippingWindowOnVectorPages)
{
    const struct {
        const char *device, *name;
        const char *renderer;
        bool (*render)(const std::string &, Picture *);
    } devices[] = {{"SVG", "plot.svg", kRsvgConvert, render_svg_page},
                   {"PS", "plot.ps", kGs, render_ps},
                   {"PDF", "plot.pdf", kPdftoppm, render_pdf}};
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/distinct.bmp";
    write_bytes(file, distinct_bmp(16, 16));
    for (const auto &device : devices) {
        if (!have_program(device.renderer)) {
            std::printf("no renderer of %s: its pages are not checked\n", device.device);
            continue;
        }
        const auto page = [&](const StopCase &c, Stage stage, const std::string &picture, bool window) {
            const std::string path = dir + "/" + device.name;
            drop_library();
            capture_stdout([&] {
                metafl(device.device);
                setfil(path.c_str());
                filmod("DELE");
                vxlini();
                errmod("PROT", "OFF");
                draw_stop_case(c, stage, picture, window);
                vxlfin();
            });
            Picture rendered;
            EXPECT_TRUE(device.render(path, &rendered));
            return rendered;
        };
        const bool svg = std::strcmp(device.device, "SVG") == 0;
        Picture window;
        for (const StopCase &c : kStopCases) {
            if (c.pages == Pages::Raster || (c.pages == Pages::Svg && !svg)) continue;
            SCOPED_TRACE(std::string(device.device) + ", " + c.name);
            // The window is the same in every case.
            if (window.rgb.empty()) window = page(c, Stage::Window, "", true);
            const StopPages pages{window, page(c, Stage::Plot, "", true), page(c, Stage::Plot, file, true),
                                  page(c, Stage::Plot, "", false), page(c, Stage::Plot, file, false)};
            const Stops n = stops_of(pages, 2, Inside::Painted);
            EXPECT_GT(n.near_edge, 0);
            EXPECT_EQ(n.past, 0);
            EXPECT_EQ(n.changed, 0);
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
