// Opening a plot: vxlini with its page, window, file and device steps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/new_files.h"
#include "platform/paths.h"

namespace {

// Length of a plot unit's page on the paper: the longer side of the
// default page, which DOWN scaling refers the window size to.
constexpr double kPageLong = 2969.0;
// The output line buffer of the text formats (80 characters, a line feed
// and a NUL) carries the plot file's stdio buffer behind it, so that the
// lines leave in large writes. It is freed only after the file is closed
// (vxlfin, abandon_plot, release_plot_files).
constexpr std::size_t kLineBufferBytes = 82;
constexpr std::size_t kFileBufferBytes = 1 << 16;

// Default paper sides of the PostScript family in plot units.
constexpr double kPaperLong = 5600.0, kPaperShort = 3900.0;

bool scale_down(const PlotState *s) { return s->page_scale_mode == 0; }

// vxli02 made the line buffer and perhaps the plot file; when a later step
// fails they go again, so that a failed vxlini leaves nothing (the plot
// file was only a temporary file yet).
void abandon_plot(PlotState *s)
{
    vx_drop_new_file(s->file_plot_output, s->file_plot_stream);
    s->file_plot_output = nullptr;
    s->file_plot_stream = nullptr;
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    s->plot_level = 0;
}

void fail(PlotState *s, Warning warning)
{
    warnin(s, warning);
    abandon_plot(s);
}

// A record freed while its plot is open (thrfin) takes the plot's file
// (never given its name: the plot did not end) and line buffer with it,
// and an error file still open.
void release_plot_files(PlotState *s)
{
    vx_drop_new_file(s->file_plot_output, s->file_plot_stream);
    s->file_plot_output = nullptr;
    s->file_plot_stream = nullptr;
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    if (s->msg_error_file != nullptr) std::fclose(s->msg_error_file);
    s->msg_error_file = nullptr;
    s->msg_output_stream = nullptr;
}

const bool g_release_registered = vx_register_release_hook(release_plot_files);

} // namespace

double vx_page_scale(const PlotState *s) { return s->page_scale_factor * s->page_unit_factor; }

void vx_oriented_page(const PlotState *s, double *w, double *h)
{
    *w = s->page_width;
    *h = s->page_height;
    if (s->page_orientation == 1) std::swap(*w, *h);
}

double vx_pixel_resolution(const PlotState *s)
{
    double w, h;
    vx_oriented_page(s, &w, &h);
    const double sx = s->win_width - 1, sy = s->win_height - 1;
    double res = std::min(sx / w, sy / h);
    if (scale_down(s)) res = std::min(res, vx_page_scale(s) * (w > h ? sx : sy) / kPageLong);
    return res;
}

void vx_paper_sides(const PlotState *s, double *p, double *q)
{
    *p = kPaperLong;
    *q = kPaperShort;
    if (s->page_hardware_size_set != 0) {
        *p = 2.0 * s->page_hardware_size[1];
        *q = 2.0 * s->page_hardware_size[0];
    }
}

double vx_paper_resolution(const PlotState *s, double p, double q, double limit)
{
    const double w = s->page_width, h = s->page_height;
    double res = (w > h && s->page_orientation != 2) ? std::min(p / w, q / h) : std::min(q / w, p / h);
    if (scale_down(s)) res = std::min(res, limit);
    return res;
}

namespace {

// The process ends normally (main returned, exit was called) with the plot
// still open: its file is not written, and the earlier file of its name
// stays. Said on the plot's message route; a killed process cannot say it.
void note_unended_plot(void *context, const char *name)
{
    auto *s = static_cast<PlotState *>(context);
    if (s->msg_output_on == 0) return;
    const std::string line =
        std::string(" <<<< Plot file ") + name + " is not written: the plot was not ended with vxlfin!\n";
    qqerrfil(s);
    qqprint(s, line.c_str());
}

} // namespace

bool vx_open_plot_file(PlotState *s, const char *mode)
{
    const uint8_t separator = s->file_version_separator;
    if (vx_ops(s)->no_hyphen_versions && separator == 1) s->file_version_separator = 0;
    int status = 0;
    s->file_plot_stream = vx_open_new_file(s, s->file_plot_name, mode, &s->file_plot_output, &status);
    s->file_version_separator = separator;
    vx_new_file_note_at_exit(s->file_plot_output, note_unended_plot, s);
    return s->file_plot_stream != nullptr;
}

void vx_plot_file_failed(PlotState *s) { vx_new_file_refuse(s->file_plot_output); }

bool vx_close_plot_stream(PlotState *s)
{
    FILE *f = s->file_plot_stream;
    VxNewFile *file = s->file_plot_output;
    s->file_plot_stream = nullptr;
    s->file_plot_output = nullptr;
    if (file != nullptr) return vx_finish_new_file(s, file, f);
    // A stream that is no file of the library's naming.
    if (f == nullptr) return true;
    const bool failed_before = std::ferror(f) != 0;
    const bool failed_close = std::fclose(f) != 0;
    if (failed_before || failed_close) warnin(s, Warning::FileError);
    return !(failed_before || failed_close);
}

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
    if (scale_down(s)) res = std::min(res, vx_page_scale(s) * (page_w > page_h ? sx - 1.0 : sy - 1.0) / kPageLong);
    return res;
}

double vx_file_resolution(const PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    return ops->resolution != nullptr ? ops->resolution(s) : vx_pixel_resolution(s);
}

void vxli01(PlotState *s)
{
    const int code = s->dev_code;
    s->win_current_id = (code == DEV_XWND || code == DEV_GL) ? 1 : code - DEV_XWIN + 1;
    int pw = s->page_width, ph = s->page_height;
    if (s->page_orientation == 1) std::swap(pw, ph);
    const int options = s->win_type * 100 + s->win_justification * 10 + s->dev_background_mode;
    int bits = s->dev_bits_per_pixel, sx = 0, sy = 0;
    const DeviceOps *ops = vx_ops(s);
    if (ops->open_window != nullptr)
        ops->open_window(s, code, pw, ph, s->win_place_mode, &s->win_pos_x, &s->win_pos_y, &s->win_width,
                         &s->win_height, &bits, s->colour_mode, s->win_x11_mode, options, &sx, &sy);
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

void vxli02(PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    vx_plot_file_name(s);
    if (ops->name_file != nullptr) ops->name_file(s);
    s->file_line_len = 80;
    s->file_line_fill = 0;
    // Writers with files of their own open them in vxli03; VIRT has none.
    if (ops->plot_file == PlotFile::Own || ops->plot_file == PlotFile::None) return;
    if (ops->line_buffer != LineBuffer::None) {
        s->file_line_buffer = static_cast<char *>(std::calloc(kLineBufferBytes + kFileBufferBytes, 1));
        if (s->file_line_buffer == nullptr) {
            fail(s, Warning::NoMemory);
            return;
        }
    }
    // A free name under the file-creation lock, and the file written under
    // a temporary name until vxlfin gives it that name.
    if (!vx_open_plot_file(s, ops->plot_file == PlotFile::Binary ? "wb" : "w")) {
        abandon_plot(s);
        return;
    }
    if (s->file_line_buffer != nullptr)
        std::setvbuf(s->file_plot_stream, s->file_line_buffer + kLineBufferBytes, _IOFBF, kFileBufferBytes);
}

void vxli03(PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    if (ops->bits_per_pixel != 0) s->dev_bits_per_pixel = ops->bits_per_pixel;
    s->dev_resolution = vx_file_resolution(s);
    if (ops->begin_plot == nullptr) return;
    const int warning = ops->begin_plot(s);
    if (warning > 0) fail(s, static_cast<Warning>(warning));
    if (warning < 0) abandon_plot(s);
}

extern "C" {

VXL_API void vxlini(void)
{
    PlotState *s = jqqlev(0, 0, "vxlini");
    if (s == nullptr) return;
    s->plot_level = 1;
    // Counters, the plot-file state and the other values vxlini restarts.
    vx_state_vxlini(s);
    // The warnings of opening the plot already go where this plot's
    // messages go: a stream that unit() gave earlier may be closed by now.
    vx_route_messages(s);

    if (s->dev_code == DEV_NONE) {
        s->dev_code = DEV_VXMF;
        qqscpy(s->file_format_name, "VXMF", 4);
    }
    const DeviceOps *ops = vx_ops(s);
    int background = s->screen_mode_request;
    if (background == 4) background = ops->white_by_default ? 2 : 0;
    s->dev_background_mode = background;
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

    if (ops->open_window != nullptr) {
        vxli01(s);
    } else {
        vxli02(s);
        if (s->plot_level == 1) vxli03(s);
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
    if (s->dev_bits_per_pixel > 8 && ops->screen && s->win_external == 0 &&
        s->dev_background_mode != s->dev_background_mode_first) {
        // The window was made for the first plot's background: the page is
        // cleared in the new one.
        if (ops->erase != nullptr) ops->erase(s);
    }
    qqwext(s, WIN_ATTR_CALLBACK_BY_VALUE, 1);
}

} // extern "C"
