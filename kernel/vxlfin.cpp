// Ending a plot: vxlfin finishes pending work, lets the device write its
// trailer, closes the plot file and prints the end-of-run protocol.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/screen.h"
#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/truetype.h"
#include "output/memory_raster.h"
#include "output/postscript.h"
#include "output/raster_files.h"

namespace {

// The text formats and CGM keep an unfinished output line in the line
// buffer: CGM pads it with blanks to its full length, text ends it with a
// newline.
void write_pending_line(PlotState *s)
{
    if (s->file_line_fill <= 0 || s->file_line_buffer == nullptr || s->file_plot_stream == nullptr) return;
    const int len = s->file_line_len > 0 && s->file_line_len <= 80 ? s->file_line_len : 80;
    if (is_cgm_device(s->dev_code)) {
        for (int i = s->file_line_fill; i < len; ++i) s->file_line_buffer[i] = ' ';
        std::fwrite(s->file_line_buffer, 1, static_cast<std::size_t>(len), s->file_plot_stream);
    } else {
        const int n = s->file_line_fill < len ? s->file_line_fill : len;
        std::fwrite(s->file_line_buffer, 1, static_cast<std::size_t>(n), s->file_plot_stream);
        std::fputc('\n', s->file_plot_stream);
    }
    s->file_line_fill = 0;
}

// Writes to the plot stream are checked once, here: a full disk or any
// other write error shows as warning 36 rather than as a finished plot.
void close_plot_stream(PlotState *s)
{
    FILE *f = s->file_plot_stream;
    if (f == nullptr) return;
    s->file_plot_stream = nullptr;
    const bool failed_before = std::ferror(f) != 0;
    const bool failed_close = std::fclose(f) != 0;
    if (failed_before || failed_close) warnin(s, 36);
}

// The screen driver's wait code: DELA waits for the delay, the other modes
// combine the end mode with the closing key.
int screen_wait_code(const PlotState *s)
{
    if (s->win_end_mode == 4) return 10 * s->win_delay + 4;
    return s->win_end_mode + 10 * s->win_close_key;
}

// Each device family writes its trailer here; returns the protocol's file
// flag (1 names the plot file, 0 names none).
int finish_device(PlotState *s)
{
    const int code = s->dev_code;
    if (is_screen_device(code)) {
        qqwfin(s, screen_wait_code(s));
        return 0;
    }
    if (is_vxmeta_device(code) || is_cgm_device(code) || is_wmf_family(code)) {
        // Vector metafiles: a move to 0, 0 first (the line pipeline's
        // qqmove); then CGM ends picture and metafile (drwcgm flush, bytes
        // 00 A0 00 40), WMF/EMF finish through their writer (qqwmf2), and the
        // text metafile writes its end record.
        if (is_vxmeta_device(code)) vxmeta_trailer(s);
        return 1;
    }
    if (is_hpgl_device(code)) {
        hpgl_trailer(s);
        return 1;
    }
    if (is_pdf_device(code)) {
        // The writer finishes the document (page operation 1) and reports a
        // file that could not be written. A PDF kept in memory has no file
        // to name.
        qqpdf2(s, 0, 0, 1);
        return (s->pdf_mode_bits == 2 || s->pdf_mode_bits == 3) ? 0 : 1;
    }
    if (is_postscript_family(code)) {
        inipsc(s, s->file_plot_stream, 1);
        return 1;
    }
    if (is_raster_device(code)) {
        int flag = 1;
        if (is_virtual_raster(code)) {
            flag = 0;  // VIRT keeps its picture in memory only
        } else {
            // The writer reports its own failure; the close adds no second
            // warning for it.
            FILE *f = s->file_plot_stream;
            if (f != nullptr && qqrfil(s, f, s->file_plot_name, code - 600) != 0) std::clearerr(f);
            close_plot_stream(s);
        }
        qqvfin(s);
        return flag;
    }
    // The applet source ends with its closing lines; SVG and IPE with
    // their trailers (qqsvg2 and qqipe2 with 999).
    if (is_java_device(code)) applet_trailer(s);
    close_plot_stream(s);
    return 1;
}

} // namespace

extern "C" {

VXL_API void vxlfin(void)
{
    PlotState *s = jqqlev(1, 3, "vxlfin");
    if (s == nullptr) return;
    qqstrk(s);
    // Here pending 3D and image work is finished: a depth sort (qqzdbf 1),
    // z-buffer output (qqzzbf 1) and image mode (imgfin).
    // An open transparency group is blended before the picture is written.
    if (s->colour_alpha_depth != 0) qqalpha(s, 2);
    // Here a PLY collection still active is discarded without a file
    // (qqply2 1).
    const int code = s->dev_code;
    const int flag = finish_device(s);
    // The text formats and CGM end their last line.
    if (is_vxmeta_device(code) || is_cgm_device(code) || is_hpgl_device(code) ||
        (is_postscript_family(code) && !is_pdf_device(code))) {
        write_pending_line(s);
    }
    close_plot_stream(s);
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    // A TrueType font serves one plot.
    qqttf3(s);
    s->plot_level = 0;
    s->file_plot_state = 1;
    vx_end_protocol(s, flag);
    if (is_screen_device(code)) qqwwincb(s);
}

} // extern "C"
