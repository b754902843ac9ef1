// The hatch fill of the area seam where the page shows an area small: a tall
// page that the device draws a few hundred lines high, and a 3D plane seen
// edge-on. The work follows the lines of the device, not the size of the
// area or the spacing that made it, and what shows looks as every line
// would make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/device_ops.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

namespace fs = std::filesystem;

// The Vectors figure of the end-of-plot protocol in out, or -1.
long vectors_in(const std::string &out)
{
    const size_t at = out.find("Vectors :");
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 9, nullptr, 10);
}

// Text backgrounds of fixspc(spacing): a name turned upright in the middle
// of a page 2^30 plot units high, whose background runs along the page.
void turned_name_on_a_tall_page(double spacing)
{
    txtbgd(3);
    fixspc(spacing);
    angle(90);
    messag("f(t)", 10, 1 << 29);
}

// The same behind the labels and names of an axis system on the floor of a
// 3D box, with the eye at the floor's height: the floor is seen edge-on,
// and all its hatch lines fall on one line of the page.
void axis_system_on_an_edge_on_plane(double spacing)
{
    view3d(2, -2.5, -1, "ABS");
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    name("f(t)", "Y");
    txtbgd(3);
    fixspc(spacing);
    graf(0, 10, 0, 2, 0, 10, 0, 2);
    endgrf();
    grffin();
    endgrf();
}

struct Shown {
    const char *what;
    bool tall;
    void (*draw)(double spacing);
};

TEST(HatchSight, WorkFollowsTheLinesOfTheDeviceNotTheAreaOrTheSpacing)
{
    const Shown shown[] = {{"tall page", true, turned_name_on_a_tall_page},
                           {"edge-on plane", false, axis_system_on_an_edge_on_plane}};
    for (const Shown &c : shown)
        for (const char *device : {"SVG", "PS", "PDF", "PNG"})
            for (const double spacing : {1e5, 1e6, 1e300}) {
                SCOPED_TRACE(std::string(c.what) + " " + device + " " + std::to_string(spacing));
                const ChildResult r = run_in_tempdir_forked([&c, device, spacing] {
                    // Not a time limit: a fill of a billion lines is ended
                    // here, and shows as the case's failure.
                    alarm(120);
                    if (c.tall) page(36, 1 << 30);
                    metafl(device);
                    setfil("plot.out");
                    vxlini();
                    // The lines of the device across the longer page side.
                    const PlotState *s = qqgglb();
                    const double lines = std::max(s->page_width, s->page_height) * s->dev_resolution /
                                         vx_ops(s)->device_line;
                    c.draw(spacing);
                    vxlfin();
                    std::printf("lines %.0f bytes %ju\n", lines, static_cast<uintmax_t>(fs::file_size("plot.out")));
                    return 0;
                });
                EXPECT_EQ(r.signal, 0) << r.out;
                EXPECT_EQ(r.exit_code, 0) << r.out;
                if (r.signal != 0 || r.exit_code != 0) continue;
                double lines = 0;
                uintmax_t bytes = 0;
                const size_t at = r.out.rfind("lines ");
                ASSERT_NE(at, std::string::npos) << r.out;
                ASSERT_EQ(std::sscanf(r.out.c_str() + at, "lines %lf bytes %ju", &lines, &bytes), 2) << r.out;
                // The axis system and the texts take about a thousand
                // strokes; the backgrounds add at most a few per line of the
                // device.
                const long strokes = vectors_in(r.out);
                ASSERT_GE(strokes, 0) << r.out;
                EXPECT_LE(strokes, 2000 + 2 * lines);
                EXPECT_LE(bytes, 1u << 20);
            }
}

// ---- What shows -------------------------------------------------------------------

std::vector<uint8_t> raster_pixels(const PlotState *s)
{
    const WindowRecord *w = s->win_record;
    qqFlushBuffer(s->win_record, 0);
    const size_t n = static_cast<size_t>(w->dev_bytes_per_row) * w->dev_pixel_height;
    return std::vector<uint8_t>(w->dev_pixels, w->dev_pixels + n);
}

TEST(HatchSight, LinesOnOneDeviceLinePaintWhatAllOfThemPaint)
{
    // A rectangle hatched with horizontal lines on the raster: a spacing of
    // an eighth of a pixel draws every line, one of a thousandth draws one
    // line for each pixel row. The pixels are the same, from about an eighth
    // of the strokes.
    const ChildResult r = run_in_tempdir_child([] {
        metafl("VIRT");
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        const int x[4] = {503, 1709, 1709, 503}, y[4] = {401, 401, 1293, 1293};
        std::vector<uint8_t> pictures[2];
        int strokes[2];
        const double per_pixel[2] = {8, 1000};
        for (int i = 0; i < 2; ++i) {
            erase();
            // The kind 1 pattern of density 0: 0.99999 plot units times
            // the factor.
            shdfac(1.0 / (s->dev_resolution * per_pixel[i] * 0.99999));
            mypat(0, 1, 0, 0);
            const int before = s->dev_vector_count;
            areaf(x, y, 4);
            strokes[i] = s->dev_vector_count - before;
            pictures[i] = raster_pixels(s);
        }
        std::printf("strokes %d %d\n", strokes[0], strokes[1]);
        if (pictures[0] != pictures[1]) return 1;
        return strokes[1] * 7 <= strokes[0] ? 0 : 2;
    });
    EXPECT_EQ(r.signal, 0) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
