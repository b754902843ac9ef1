// Files included into a page: incfil replays VXMETA and CGM metafiles
// stroke by stroke through the device seam, scaled into a box, and hands
// images to the image inclusion (qqincfil); filbox, filwin and filclr steer
// it. hpgmod, the HPGL writer's option, lives here with the other settings
// of files.
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/files.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "output/images/image_place.h"
#include "output/images/metafile_read.h"
#include "platform/paths.h"

namespace {


// The replayed strokes and colours go to the seam.
struct SeamSink final : ReplaySink {
    PlotState *s;
    bool colours;
    SeamSink(PlotState *state, bool keep_colours) : s(state), colours(keep_colours) {}

    void point(double x, double y, int op) override { xjdraw(s, x, y, op); }
    void index_colour(int index) override
    {
        // The reversed tables of a true-colour device keep black and white
        // where the file had them.
        const int table = s->colour_table_id;
        if ((table == 4 || table == 5 || table == 6) && s->dev_bits_per_pixel > 8) {
            if (index == 0) {
                index = 255;
            } else if (index == 255) {
                index = 0;
            }
        }
        if (colours) qqsclr(s, index);
    }
    void rgb_colour(int red, int green, int blue) override
    {
        if (!colours) return;
        if (red == 0 && green == 0 && blue == 0) {
            color("FORE");
        } else if (red == 255 && green == 255 && blue == 255) {
            color("BACK");
        } else {
            setrgb(red / 255.0, green / 255.0, blue / 255.0);
        }
    }
};

bool image_kind(int kind)
{
    return kind == PROBE_BMP || kind == PROBE_GIF || kind == PROBE_PNG || kind == PROBE_TIFF || kind == PROBE_TIFF_RAW5;
}

// Devices that hold pixels: screens, rasters and the pages of the
// PostScript family.
bool image_device(const PlotState *s) { return vx_ops(s)->pixel_pictures; }

// Replay a metafile into the box; true when it was drawn to its end (the
// frame follows then).
bool replay(PlotState *s, const char *name, int kind, const ReplayBox &box)
{
    FILE *f = vx_fopen(name, kind == PROBE_CGM ? "rb" : "r");
    if (f == nullptr) {
        const int error = errno;
        vx_file_warning(s, Warning::FileError, name, error);
        return false;
    }
    qqstrk(s);
    SeamSink sink(s, s->file_include_colour_mode != 1);
    const int st = kind == PROBE_CGM ? vx_replay_cgm(f, box, sink) : vx_replay_vxmeta(f, box, sink);
    std::fclose(f);
    if (st == REPLAY_BAD_FORMAT) {
        warnin(s, Warning::BadFileFormat);
        return false;
    }
    if (st == REPLAY_INCOMPLETE) {
        if (kind == PROBE_CGM) {
            qqerror(s, Warning::CgmIncomplete, "Unexpected end of CGM file");
        } else {
            qqerror(s, Warning::MetafileIncomplete, "The VXMETA file is not complete!");
        }
        return false;
    }
    return true;
}

// A box given by the caller: negative corners give warning 1, sizes below
// 1 warning 2, each with the smaller offending value.
bool box_valid(PlotState *s, int x, int y, int width, int height)
{
    if (x < 0 || y < 0) {
        warni1(s, Warning::NegativeParameter, x < y ? x : y);
        return false;
    }
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, width < height ? width : height);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

VXL_API void incfil(const char *file)
{
    PlotState *s = jqqlev(1, 3, "incfil");
    if (s == nullptr) return;
    const char *name = file != nullptr ? file : "";
    int iw = 0, ih = 0;
    const int kind = qqchkfil(s, name, &iw, &ih);
    if (kind == PROBE_CANNOT_OPEN) {
        vx_file_warning(s, Warning::FileError, name, vx_read_refused(name));
        return;
    }
    if (kind != PROBE_VXMETA && kind != PROBE_CGM && !image_kind(kind)) {
        warnin(s, Warning::BadFileFormat);
        return;
    }
    if (image_kind(kind) && !image_device(s)) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    int bx = 0, by = 0, bw = static_cast<int>(s->page_width) + 1, bh = static_cast<int>(s->page_height) + 1;
    if (s->file_include_box_set != 0) {
        bx = s->file_include_box[0];
        by = s->file_include_box[1];
        bw = s->file_include_box[2];
        bh = s->file_include_box[3];
    }
    bool frame = true;
    if (image_kind(kind)) {
        qqincfil(s, name, kind, bx, by, bw, bh, iw, ih);
        frame = !(s->file_include_scaling == 2 && vx_ops(s)->image == nullptr);
    } else {
        frame = replay(s, name, kind, ReplayBox{double(bx), double(by), double(bw), double(bh)});
    }
    if (frame && s->axis_frame_width != 0) dframe(s, bx, by, bw, bh, s->axis_frame_width, 0.0);
}

VXL_API void filbox(int x, int y, int width, int height)
{
    PlotState *s = chkini("filbox");
    if (!box_valid(s, x, y, width, height)) return;
    const int top = jqqyvl(s, y);
    // In 64 bits: a box near the int limit must be refused, not wrap.
    if (int64_t{x} + width - 1 > s->page_width || int64_t{top} + height - 1 > s->page_height) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->file_include_box[0] = x;
    s->file_include_box[1] = top;
    s->file_include_box[2] = width;
    s->file_include_box[3] = height;
    s->file_include_box_set = 1;
}

VXL_API void filwin(int x, int y, int width, int height)
{
    PlotState *s = chkini("filwin");
    if (!box_valid(s, x, y, width, height)) return;
    s->file_include_window[0] = x;
    s->file_include_window[1] = y;
    s->file_include_window[2] = width;
    s->file_include_window[3] = height;
    s->file_include_window_set = 1;
}

VXL_API void filclr(const char *mode)
{
    PlotState *s = chkini("filclr");
    const int i = jqqind(s, "ALL +NONE", 2, mode);
    if (i > 0) s->file_include_colour_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void hpgmod(const char *value, const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "hpgmod");
    if (s == nullptr) return;
    if (!vx_option_key(s, keyword, "PLOT")) return;
    const int i = jqqind(s, "STAN+ARIS", 2, value);
    if (i > 0) s->hpgl_plot_mode = i - 1;
}

} // extern "C"
