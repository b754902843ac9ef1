// Opening a plot: vxlini with its page, window, file and device steps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/screen.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/paths.h"
#include "kernel/threads.h"
#include "output/memory_raster.h"
#include "output/pdf.h"
#include "output/postscript.h"

namespace {

// Length of a plot unit's page on the paper: the longer side of the
// default page, which DOWN scaling refers the window size to.
constexpr double kPageLong = 2969.0;
// Default paper sides of the PostScript family in plot units.
constexpr double kPaperLong = 5600.0, kPaperShort = 3900.0;
// Points per plot unit at unit factor 1.
constexpr double kPointsPerUnit = 72.0 / 254.0;
constexpr int kWmfMaxExtent = 32700;

bool scale_down(const PlotState *s) { return s->page_scale_mode == 0; }
double scale(const PlotState *s) { return s->page_scale_factor * s->page_unit_factor; }

// W' and H': the page as a device with its own orientation sees it.
void oriented_page(const PlotState *s, double *w, double *h)
{
    *w = s->page_width;
    *h = s->page_height;
    if (s->page_orientation == 1) std::swap(*w, *h);
}

// Pixel devices (EMF, rasters, applet, SVG): the page fits the picture.
double pixel_resolution(const PlotState *s)
{
    double w, h;
    oriented_page(s, &w, &h);
    const double sx = s->win_width - 1, sy = s->win_height - 1;
    double res = std::min(sx / w, sy / h);
    if (scale_down(s)) res = std::min(res, scale(s) * (w > h ? sx : sy) / kPageLong);
    return res;
}

// Paper sides P (long) and Q (short) of the PostScript family.
void paper(const PlotState *s, double *p, double *q)
{
    *p = kPaperLong;
    *q = kPaperShort;
    if (s->page_hardware_size_set != 0) {
        *p = 2.0 * s->page_hardware_size[1];
        *q = 2.0 * s->page_hardware_size[0];
    }
}

double postscript_resolution(const PlotState *s, double p, double q, double limit)
{
    const double w = s->page_width, h = s->page_height;
    double res = (w > h && s->page_orientation != 2) ? std::min(p / w, q / h) : std::min(q / w, p / h);
    if (scale_down(s)) res = std::min(res, limit);
    return res;
}

double hpgl_resolution(const PlotState *s)
{
    // Plotter steps of the long and short paper side, A4 to A1.
    static const double sides[4][2] = {{10870, 7600}, {15970, 10870}, {21360, 13440}, {30280, 21360}};
    const double lng = std::max(s->page_width, s->page_height);
    const double shrt = std::min(s->page_width, s->page_height);
    const double plain = 4.0 * scale(s);
    double res = plain;
    if (s->dev_code >= DEV_HPA4 && s->dev_code <= DEV_HPA1) {
        const double *side = sides[s->dev_code - DEV_HPA4];
        res = std::min(side[0] / lng, side[1] / shrt);
    }
    if (scale_down(s)) res = std::min(res, plain);
    return res;
}

// vxli02 made the line buffer and perhaps created the plot file; when a
// later step fails they go again, so that a failed vxlini leaves nothing.
void abandon_plot(PlotState *s, bool created)
{
    if (s->file_plot_stream != nullptr) {
        std::fclose(s->file_plot_stream);
        s->file_plot_stream = nullptr;
    }
    if (created) vx_remove_file(s->file_plot_name);
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    s->plot_level = 0;
}

void fail(PlotState *s, int warning, bool created)
{
    warnin(s, warning);
    abandon_plot(s, created);
}

// A free name for the writers that open their own files (WMF, EMF, PDF).
// On success the file-creation lock is held: the writer creates the file
// and then leaves it (qqmutex(1)). After a refusal: the warning, level 0,
// the lock left, false.
bool lock_free_name_for_writer(PlotState *s)
{
    qqmutex(0);
    const int n = gfilnn(s, s->file_plot_name);
    if (n == 0) return true;
    qqmutex(1);
    warnin(s, n);
    s->plot_level = 0;
    return false;
}

// PDF: the writer creates the document with the page size in points. A
// document kept in memory has no file, so no file name is looked for: a
// file of that name is neither deleted nor a reason to refuse the plot.
void open_pdf(PlotState *s, double res, bool created)
{
    int width, height, rotated;
    vx_pdf_page_size(s, res, &width, &height, &rotated);
    const bool memory = (s->pdf_mode_bits & 2) != 0;
    if (!memory && !lock_free_name_for_writer(s)) return;
    int status = 0;
    qqpdf1(s, s->file_plot_name, width, height, s->pdf_mode_bits, rotated, &status);
    if (!memory) qqmutex(1);
    if (status != 0) {
        fail(s, status == -2 ? 53 : 36, created);
        return;
    }
    if (s->dev_background_mode != 2) {
        const double w = rotated ? s->page_height : s->page_width;
        const double h = rotated ? s->page_width : s->page_height;
        qqpdf3(s, 0, 0, 0, 1);
        qqpdf4(s, 0, 0, w * res + 1.0, h * res + 1.0);
    }
}

// A record freed while its plot is open (thrfin) takes the plot's file and
// line buffer with it, and an error file still open.
void release_plot_files(PlotState *s)
{
    if (s->file_plot_stream != nullptr) std::fclose(s->file_plot_stream);
    s->file_plot_stream = nullptr;
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    if (s->msg_error_file != nullptr) std::fclose(s->msg_error_file);
    s->msg_error_file = nullptr;
    s->msg_output_stream = nullptr;
}

const bool g_release_registered = vx_register_release_hook(release_plot_files);

} // namespace

void defvar(PlotState *s)
{
    const double uf = s->page_unit_factor;
    s->page_width = static_cast<int32_t>(s->page_width_units / uf + 0.5);
    s->page_height = static_cast<int32_t>(s->page_height_units / uf + 0.5);
    s->axis_length_default[0] = static_cast<int32_t>((s->page_width + 1) * 2.0 / 3.0 + 0.5);
    s->axis_length_default[1] = static_cast<int32_t>((s->page_height + 1) * 2.0 / 3.0 + 0.5);
    s->axis_default_pos[0] = (s->page_width - s->axis_length_default[0]) / 2;
    s->axis_default_pos[1] = s->page_height - static_cast<int32_t>(300.0 / uf + 0.5);
    s->page_number = 1;
}

double vx_screen_resolution(const PlotState *s, int page_w, int page_h, int sx, int sy)
{
    double res = std::min((sx - 1.0) / page_w, (sy - 1.0) / page_h);
    if (scale_down(s)) res = std::min(res, scale(s) * (page_w > page_h ? sx - 1.0 : sy - 1.0) / kPageLong);
    return res;
}

double vx_file_resolution(const PlotState *s)
{
    const int code = s->dev_code;
    if (is_vxmeta_device(code)) return 1.0 / std::max(s->page_width, s->page_height);
    if (is_cgm_device(code)) return 2.0 * scale(s);
    if (code == DEV_WMF) return scale(s) * 5.6692914962768555;
    if (is_hpgl_device(code)) return hpgl_resolution(s);
    double p, q;
    paper(s, &p, &q);
    if (is_pdf_device(code)) return postscript_resolution(s, p * 0.5 * kPointsPerUnit, q * 0.5 * kPointsPerUnit,
                                                  scale(s) * kPointsPerUnit);
    if (is_postscript_family(code)) return postscript_resolution(s, p, q, 2.0 * scale(s));
    if (is_ipe_device(code)) return scale(s) * kPointsPerUnit;
    return pixel_resolution(s);
}

void vx_pdf_page_size(const PlotState *s, double res, int *width, int *height, int *rotated)
{
    const double w = s->page_width, h = s->page_height;
    *rotated = (w > h && s->page_orientation != 2) ? 1 : 0;
    *width = static_cast<int>((*rotated ? h : w) * res + 1.0);
    *height = static_cast<int>((*rotated ? w : h) * res + 1.0);
}

void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled)
{
    double w, h;
    oriented_page(s, &w, &h);
    *rescaled = 0;
    *nx = static_cast<int>(w * *res + 0.5);
    *ny = static_cast<int>(h * *res + 0.5);
    if (s->dev_code == DEV_WMF && (*nx > kWmfMaxExtent || *ny > kWmfMaxExtent)) {
        *res = scale(s);
        *nx = static_cast<int>(w * *res + 0.5);
        *ny = static_cast<int>(h * *res + 0.5);
        *rescaled = 1;
    }
}

void vxli01(PlotState *s)
{
    const int code = s->dev_code;
    s->win_current_id = (code == DEV_XWND || code == DEV_GL) ? 1 : code - DEV_XWIN + 1;
    int pw = s->page_width, ph = s->page_height;
    if (s->page_orientation == 1) std::swap(pw, ph);
    const int options = s->win_type * 100 + s->win_justification * 10 + s->dev_background_mode;
    int bits = s->dev_bits_per_pixel, sx = 0, sy = 0;
    qqwini(s, code, pw, ph, s->win_place_mode, &s->win_pos_x, &s->win_pos_y, &s->win_width, &s->win_height, &bits,
           s->colour_mode, s->win_x11_mode, options, &sx, &sy);
    s->dev_bits_per_pixel = bits;
    s->dev_resolution = vx_screen_resolution(s, pw, ph, sx, sy);
    const int k = s->win_current_id - 1;
    if (k < 0 || k >= 8) return;
    s->win_saved_resolution[k] = s->dev_resolution;
    s->win_saved_pos_x[k] = static_cast<int16_t>(s->win_pos_x);
    s->win_saved_pos_y[k] = static_cast<int16_t>(s->win_pos_y);
    s->win_saved_width[k] = static_cast<int16_t>(s->win_width);
    s->win_saved_height[k] = static_cast<int16_t>(s->win_height);
    s->win_saved_page_width[k] = s->page_width;
    s->win_saved_page_height[k] = s->page_height;
}

bool vxli02(PlotState *s)
{
    const int code = s->dev_code;
    vx_plot_file_name(s);
    // The applet's file is named after its public class.
    if (is_java_device(code)) applet_file_name(s->file_plot_name);
    s->file_line_len = 80;
    s->file_line_fill = 0;
    // These writers open their files themselves in vxli03; VIRT has none.
    if (is_wmf_family(code) || is_pdf_device(code) || is_virtual_raster(code)) return false;
    if (!is_raster_device(code)) {
        s->file_line_buffer = static_cast<char *>(std::calloc(82, 1));
        if (s->file_line_buffer == nullptr) {
            fail(s, 53, false);
            return false;
        }
    }
    // A free name under the file-creation lock, and a file created there
    // that never replaces one which appeared meanwhile.
    int status = 0;
    const bool binary = is_raster_device(code) || is_cgm_device(code);
    // A versioned applet file must still name a valid class: a hyphen
    // separator would not.
    const uint8_t separator = s->file_version_separator;
    if (is_java_device(code) && separator == 1) s->file_version_separator = 0;
    s->file_plot_stream = vx_open_new_file(s, s->file_plot_name, binary ? "wb" : "w", &status);
    s->file_version_separator = separator;
    if (s->file_plot_stream == nullptr) {
        fail(s, status != 0 ? status : 36, false);
        return false;
    }
    return true;
}

void vxli03(PlotState *s, bool created)
{
    const int code = s->dev_code;
    if (!is_vxmeta_device(code) && !is_hpgl_device(code)) s->dev_bits_per_pixel = 24;
    if (is_raster_device(code)) {
        s->dev_bits_per_pixel = (s->image_format == 1 || code == DEV_PPM) ? 24 : 8;
        int failure = 0;
        qqvini(s, s->page_width, s->page_height, &s->win_width, &s->win_height, s->win_place_mode,
               s->dev_background_mode, code == DEV_PPM ? 1 : s->image_format, &failure);
        if (failure != 0) {
            fail(s, 53, created);
            return;
        }
    }
    double res = vx_file_resolution(s);
    s->dev_resolution = res;

    // Each device family writes its header here, in the place of its
    // family; the writers add their calls as they are built.
    if (is_vxmeta_device(code)) {
        vxmeta_header(s);
    } else if (is_cgm_device(code)) {
        // CGM: the metafile header (inicgm mode 1).
    } else if (is_wmf_family(code)) {
        int nx, ny, rescaled;
        vx_wmf_extent(s, &res, &nx, &ny, &rescaled);
        s->dev_resolution = res;
        if (!lock_free_name_for_writer(s)) return;
        // WMF/EMF: the writer creates the file here (qqwmf1 with nx, ny,
        // wmf_format and rescaled; status -1 warning 36, -2 warning 53, both
        // level 0), and fills a non-white EMF page after the lock.
        qqmutex(1);
    } else if (is_hpgl_device(code)) {
        hpgl_header(s);
    } else if (is_pdf_device(code)) {
        open_pdf(s, res, created);
    } else if (is_postscript_family(code)) {
        const int status = inipsc(s, s->file_plot_stream, 0);
        if (status != 0) fail(s, status == -2 ? 53 : 36, created);
    } else if (is_raster_device(code)) {
        // The raster is ready (qqvini above).
    } else if (is_java_device(code)) {
        applet_header(s);
    } else if (is_svg_device(code)) {
        // SVG: the header (qqsvg2 mode 1) and a non-white page.
    } else if (is_ipe_device(code)) {
        // IPE: the header (qqipe2 mode 1).
    }
}

extern "C" {

VXL_API void vxlini(void)
{
    PlotState *s = jqqlev(0, 0, "vxlini");
    if (s == nullptr) return;
    s->plot_level = 1;
    // Counters, the plot-file state and the other values vxlini restarts.
    vx_state_vxlini(s);

    int background = s->screen_mode_request;
    if (background == 4) {
        const int code = s->dev_code;
        const bool white = code == DEV_EMF || code == DEV_PDF || code == DEV_EPS || code == DEV_PS || code == DEV_SVG ||
                           code == DEV_IPE;
        background = white ? 2 : 0;
    }
    s->dev_background_mode = background;
    if (s->dev_code == DEV_NONE) {
        s->dev_code = DEV_VXMF;
        qqscpy(s->file_format_name, "VXMF", 4);
    }
    s->file_little_endian = 1;
    s->dev_window_system = 1;
    defvar(s);
    s->file_plot_stream = nullptr;

    s->win_pos_x = 0;
    s->win_pos_y = 0;
    if (s->win_place_mode == 0) {
        const bool landscape = s->page_width > s->page_height;
        s->win_width = landscape ? 853 : 603;
        s->win_height = landscape ? 603 : 853;
    } else {
        if (s->win_place_mode == 1) {
            s->win_pos_x = s->win_user_pos_x;
            s->win_pos_y = s->win_user_pos_y;
        }
        s->win_width = s->win_user_width;
        s->win_height = s->win_user_height;
    }
    s->dev_bits_per_pixel = 8;

    if (is_screen_device(s->dev_code)) {
        vxli01(s);
    } else {
        const bool created = vxli02(s);
        if (s->plot_level == 1) vxli03(s, created);
    }
    if (s->plot_level == 0) return;

    if (s->msg_windows_app != 1 && s->msg_file_mode == 0 && s->msg_error_file != nullptr) {
        // Messages are on the console: an error file left open from level 0
        // is closed rather than lost.
        if (s->msg_output_stream == s->msg_error_file) s->msg_output_stream = nullptr;
        std::fclose(s->msg_error_file);
        s->msg_error_file = nullptr;
        s->msg_file_open = 0;
    }
    resall(s);
    if (s->dev_background_mode_first == -1) s->dev_background_mode_first = s->dev_background_mode;
    if (s->dev_bits_per_pixel > 8 && is_screen_device(s->dev_code) && s->win_external == 0 &&
        s->dev_background_mode != s->dev_background_mode_first) {
        // The page is cleared in the new background here (erase) once the
        // device seam exists.
    }
    qqwext(s, 31, 1);
}

} // extern "C"
