// Reset keys whose groups reach the text engine and the devices: the
// character height and angle, and the clipping keys CLPB and CLPM on
// PostScript, PDF and the memory raster.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "support/capture.h"
#include "vexlar.h"

namespace {

TEST(ResetText, HeightAndAngleReturnToThePlotDefaults)
{
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    units("INCH");
    vxlini();
    height(80);
    angle(30);
    reset("HEIG");
    reset("ANGL");
    // 36 tenths of a millimetre in plot units of an inch.
    EXPECT_EQ(gethgt(), 14);
    EXPECT_EQ(getang(), 0);
    height(80);
    angle(30);
    reset("heig"); // any case
    reset("angle");
    EXPECT_EQ(gethgt(), 14);
    EXPECT_EQ(getang(), 0);
    errmod("PROT", "OFF");
    vxlfin();
}

// A plot with an axis system whose clipping a key changes; the device
// shows its clipping switched by what follows the key.
struct ClipPlot {
    const char *device;
    const char *file;
};

void open_with_axes(const ClipPlot &p)
{
    metafl(p.device);
    setfil(p.file);
    if (std::string(p.device) == "PDF") pdfmod("OFF", "COMP");
    vxlini();
    errmod("PROT", "OFF");
    graf(0., 10., 0., 2., 0., 10., 0., 2.);
}

const ClipPlot kFiles[] = {{"PS", "clip.ps"}, {"PDF", "clip.pdf"}};

// PostScript words broken over lines read as one line.
std::string one_line(std::string text)
{
    for (char &c : text)
        if (c == '\n') c = ' ';
    return text;
}

TEST(ResetClipping, ClpbTurnsTheDevicesClippingOff)
{
    for (const ClipPlot &p : kFiles) {
        const bool ps = std::string(p.device) == "PS";
        // The device's clip of the axis system is ended right after it,
        // before the line that follows the key; without the key the line
        // is drawn inside it.
        const char *ended = ps ? " clp initclip 255 0 0 f " : "h W n\nQ\n";
        for (const bool with_reset : {false, true}) {
            const std::string dir = make_temp_dir();
            ASSERT_EQ(::chdir(dir.c_str()), 0);
            open_with_axes(p);
            clpbor("AXIS");
            PlotState *s = qqgglb();
            if (with_reset) {
                reset("CLPB");
                EXPECT_EQ(s->clip_window_kind, 0) << p.device;
                EXPECT_EQ(s->clip_window[2], s->page_width) << p.device;
            }
            color("RED");
            line(100, 100, 2000, 1500);
            endgrf();
            vxlfin();
            const std::string out = ps ? one_line(read_file(p.file)) : read_file(p.file);
            EXPECT_EQ(out.find(ended) != std::string::npos, with_reset) << p.device << " reset " << with_reset;
        }
    }
}

TEST(ResetClipping, ClpmClipsAtOnceWithTheDefaultMode)
{
    for (const ClipPlot &p : kFiles) {
        const char *clip = std::string(p.device) == "PS" ? " clp " : "h W n";
        // Without the key the mode NONE keeps the device from clipping.
        for (const bool with_reset : {false, true}) {
            const std::string dir = make_temp_dir();
            ASSERT_EQ(::chdir(dir.c_str()), 0);
            open_with_axes(p);
            clpmod("NONE");
            clpbor("AXIS");
            if (with_reset) {
                reset("CLPM");
                PlotState *s = qqgglb();
                EXPECT_EQ(s->clip_mode, 0) << p.device;
                EXPECT_EQ(s->clip_window_kind, 2) << p.device;
                EXPECT_EQ(s->clip_window[0], s->clip_axis_window[0]) << p.device;
                EXPECT_EQ(s->clip_window[3], s->clip_axis_window[3]) << p.device;
            }
            endgrf();
            vxlfin();
            const std::string out = read_file(p.file);
            EXPECT_EQ(out.find(clip) != std::string::npos, with_reset) << p.device << " reset " << with_reset;
        }
    }
}

TEST(ResetClipping, RasterClipFollowsBothKeys)
{
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    open_with_axes({"VIRT", "unused"});
    PlotState *s = qqgglb();
    const WindowRecord *r = s->win_record;
    ASSERT_NE(r, nullptr);
    clpmod("NONE");
    clpbor("AXIS");
    EXPECT_EQ(r->dev_clip_active, 0);
    reset("CLPM");
    EXPECT_EQ(r->dev_clip_active, 1);
    // The axis rectangle in pixels, inside the raster.
    EXPECT_GT(r->dev_clip_rect[0], 0);
    EXPECT_LT(r->dev_clip_rect[2], r->dev_pixel_width - 1);
    reset("CLPB");
    EXPECT_EQ(r->dev_clip_active, 0);
    EXPECT_EQ(r->dev_clip_rect[0], 0);
    EXPECT_EQ(r->dev_clip_rect[1], 0);
    endgrf();
    vxlfin();
}

} // namespace
