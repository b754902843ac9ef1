// The screen devices' tables: the windows 72..80 and 100 and the OpenGL
// window 81. The seam reaches the screen driver's drawing entries through
// them; vxlini opens the window (vxli01 with qqwini) and vxlfin ends the
// screen output (qqwfin) and calls the window callback.
#include "gui/screen/screen.h"

#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Ends the screen output and waits for the user; no file to name. The
// delay goes separately: packed with the mode it would overflow an int.
int screen_end(PlotState *s)
{
    qqwfin(s, s->win_end_mode + 10 * s->win_close_key, s->win_delay);
    return 0;
}

// Unless the windows end without waiting (winmod NONE or NOHO), the user
// sees the page before it is cleared.
void screen_new_page(PlotState *s)
{
    if (s->win_end_mode != 2 && s->win_end_mode != 3) qqwnnp(s);
    erase();
}

void screen_point(PlotState *s, double u, double v, int op) { qqwdrw(s, static_cast<int>(u), static_cast<int>(v), op); }

// The OpenGL window draws its lines itself from the last point.
void opengl_point(PlotState *s, double u, double v, int op)
{
    if (op == PATH_DRAW) qqgllin(s, s->dev_gl_last_x, s->dev_gl_last_y, u, v);
    s->dev_gl_last_x = u;
    s->dev_gl_last_y = v;
}

// The vertices as pixel-mapped doubles (origin added, not rounded); a
// failure of the window's polygon gives warning 53.
bool screen_polygon(PlotState *s, double *x, double *y, int n)
{
    vx_pixel_polygon(s, x, y, n);
    int failed = 0;
    qqwpol(s, x, y, n, &failed);
    if (failed != 0) warnin(s, Warning::NoMemory);
    return true;
}

void screen_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    int a[2], b[2];
    vx_pixel_box(s, x1, y1, x2, y2, a, b);
    qqstrk(s);
    qqwfll(s, a[0], a[1], b[0] - a[0] + 1, b[1] - a[1] + 1, colour);
}

// Cleared in colour 0, then the current colour again.
void screen_erase(PlotState *s)
{
    qqwclr(s, 0);
    qqwers(s);
    qqwclr(s, s->colour_current);
}

void screen_triangle(PlotState *s, const int *u, const int *v, int colour) { qqwftr(s, u, v, &colour); }

void screen_table(PlotState *s) { qqwvlt(s, s->colour_table_id, s->colour_table); }

// Symbols 15 and 21..23 (half circles, filled circles) are not the OpenGL
// window's own.
constexpr uint32_t kAllSymbols = 0xFFFFFFu;
constexpr uint32_t kOpenGlSymbols = kAllSymbols & ~((1u << 15) | (1u << 21) | (1u << 22) | (1u << 23));

constexpr DeviceOps screen_ops(DeviceFamily family, bool integer, uint32_t symbols, bool frames, uint8_t hardware_font,
                               bool (*polygon)(PlotState *, double *, double *, int),
                               void (*point)(PlotState *, double, double, int),
                               void (*path)(PlotState *, const int *, const int *, int, bool))
{
    return DeviceOps{
        .family = family,
        .mapping = DeviceMapping::Pixel,
        .integer_units = integer,
        .colour_traits = COLOUR_WHITE_PAGE,
        .screen = true,
        .pixel_pictures = true,
        .device_frames = frames,
        .own_pixels = true,
        .pixel_counts = true,
        .device_symbols = symbols,
        .font_kinds = FONTS_WINDOWS | FONTS_BITMAP,
        .hardware_font = hardware_font,
        .grain = 1.0, // a pixel of the window
        .stroke_pen = vx_window_stroke_pen,
        .open_window = qqwini,
        .end_plot = screen_end,
        .closed = qqwwincb,
        .new_page = screen_new_page,
        .point = point,
        .path = path,
        .colour = qqwclr,
        .polygon = polygon,
        .box = screen_box,
        .pixel_triangle = polygon != nullptr ? screen_triangle : nullptr,
        .pixel = qqwpix,
        .symbol = qqwsym,
        .erase = screen_erase,
        .show = qqwsbf,
        .colour_table = screen_table,
        .raster_target = &vx_screen_raster_target,
        .line_width = vx_window_line_width,
        .line_cap = vx_window_line_cap,
        .line_join = vx_window_line_join,
        .clip = vx_window_clip_plot,
        .clip_pixels = vx_window_clip,
    };
}

constexpr DeviceOps kScreenOps =
    screen_ops(DeviceFamily::Screen, true, kAllSymbols, true, FONTS_WINDOWS, screen_polygon, screen_point,
               vx_screen_path);
constexpr DeviceOps kOpenGlOps =
    screen_ops(DeviceFamily::OpenGL, false, kOpenGlSymbols, false, FONTS_WINDOWS, screen_polygon, opengl_point,
               nullptr);
// Code 100, the last of the screen range, leaves polygons, symbols, frames
// and the choice of hwfont to the kernel.
constexpr DeviceOps kScreenStrokesOps =
    screen_ops(DeviceFamily::Screen, true, 0, false, 0, nullptr, screen_point, vx_screen_path);

// XWIN and XWI1 both give window 1; CONS gives DEV_CONS, which metafl
// stores as the default window. Windows write no files.
constexpr DeviceFormat kFormats[] = {
    {"CONS", DEV_CONS, nullptr}, {"XWIN", 72, nullptr}, {"XWI1", 72, nullptr}, {"XWI2", 73, nullptr},
    {"XWI3", 74, nullptr},       {"XWI4", 75, nullptr}, {"XWI5", 76, nullptr}, {"XWI6", 77, nullptr},
    {"XWI7", 78, nullptr},       {"XWI8", 79, nullptr}, {"XWND", DEV_XWND, nullptr}, {"GL  ", DEV_GL, nullptr},
    {},
};

const bool g_registered = vx_register_device(DEV_XWIN, 100, &kScreenOps) &&
                          vx_register_device(DEV_GL, DEV_GL, &kOpenGlOps) &&
                          vx_register_device(100, 100, &kScreenStrokesOps) && vx_register_formats(kFormats);

} // namespace
