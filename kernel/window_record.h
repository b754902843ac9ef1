// The device record of the screen windows and the memory raster.
//
// Each thread that draws on a screen window or into a memory raster owns one
// WindowRecord (PlotState::win_record). It holds what the screen driver, the
// raster, the z-buffer and the kernel's projection callback share: picture
// size, clip rectangle, pen, colour table, transparency, the device
// polyline, z-buffer and bitmap-font pointers and the user callbacks.
// Screen and metafile output add a WindowSet with the (at most eight) plot
// windows. The record lives beside PlotState so that every layer can reach
// it; its numbered attribute switch (qqwwid) is the one way settings reach
// it from the kernel.
#ifndef VEXLAR_KERNEL_WINDOW_RECORD_H
#define VEXLAR_KERNEL_WINDOW_RECORD_H

#include <cstdint>

#include "platform/window_system.h"

struct PlotState;
struct BdfFont;
// Objects of the screen driver that only it creates and reads.
struct VxGlContext;
struct VxPen;
struct VxPalette;
struct VxFont;

// User callbacks of the window family.
using ProjectionCallback = void (*)(double *x, double *y);
using PieCallback = void (*)(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx,
                             int *nvy, int *idrw, int *iann);
using WindowCallback = void (*)(int id, int x, int y, int width, int height);
// The same callbacks of callers that pass every argument by address
// (qqlang(0)): registered under the common types above, kept and called in
// their own.
using PieCallbackByAddress = void (*)(int *iseg, double *xdat, double *xper, int *nrad, int *noff, double *angle,
                                      int *nvx, int *nvy, int *idrw, int *iann);
using WindowCallbackByAddress = void (*)(int *id, int *x, int *y, int *width, int *height);

struct VxPoint {
    int32_t x, y;
};

// Description of a window bitmap.
struct VxBitmapInfo {
    int32_t width, height, bytes_per_row;
    int32_t planes, bits_per_pixel;
};

struct VxPaletteEntry {
    uint8_t red, green, blue, flags;
};

// Pen style bits for widths above one pixel: a geometric pen with its end
// cap and line join.
constexpr uint32_t kPenGeometric = 0x10;
constexpr uint32_t kPenCapFlat = 0x0, kPenCapRound = 0x1, kPenCapSquare = 0x2;
constexpr uint32_t kPenJoinMiter = 0x0, kPenJoinRound = 0x4, kPenJoinBevel = 0x8;

constexpr int kBdfSlots = 12;
constexpr int kWindowSlots = 8;
constexpr int kDevicePolylineMax = 100;

struct WindowSlot {
    char *slot_title;             // title given by wintit; null: generated title
    VxWindow *slot_hwnd;
    VxSurface *slot_bitmap;       // pixmap (double buffering)
    VxSurface *slot_dc;           // drawing target of the window
    VxSurface *slot_gl_dc;
    VxGlContext *slot_gl_context;
    int32_t slot_client_width, slot_client_height;
    int32_t slot_pixmap_width, slot_pixmap_height;
    int32_t slot_picture_width, slot_picture_height;
    int32_t slot_cb_x, slot_cb_y;
    int32_t slot_cb_width, slot_cb_height;
    int32_t slot_clip_rect[4];
    uint8_t slot_open;
    uint8_t slot_external;        // supplied from outside; never destroyed here
    uint8_t slot_kept;            // left open by vxlfin, takes no more output
    uint8_t slot_scrolled;
    uint8_t slot_hidden;
};

struct WindowSet {
    uint8_t *win_pixel_copy;
    int32_t *win_cursor_x_buffer;
    int32_t *win_cursor_y_buffer;
    VxWindow *win_hwnd;
    int64_t win_external_handle;
    VxSurface *win_draw_dc;
    WindowSlot win_slots[kWindowSlots];
    VxSurface *win_image_dc;
    VxSurface *win_gl_dc;
    VxGlContext *win_gl_context;
    VxSurface *win_image_bitmap;
    VxSurface *win_image_old_bitmap;
    int64_t win_external_pixmap;
    VxPen *win_pen;
    VxPalette *win_palette;
    VxPaletteEntry win_palette_entries[256];
    uint32_t win_colour;
    VxPoint win_polyline[kDevicePolylineMax];
    VxPoint win_client_size;
    int32_t win_pixel_copy_size;
    uint32_t win_pen_style;
    VxFont *font_win_previous;
    VxFont *font_win_handle;
    VxBitmapInfo win_bitmap_info;
    int32_t win_polyline_count;
    int32_t win_current_slot;
    int32_t win_main_slot;
    int32_t win_previous_slot;
    int32_t win_saved_dc;
    int32_t win_class_cursor;
    int32_t win_input_cursor;
    int32_t win_key_code;
    int32_t win_band_x1, win_band_y1, win_band_x2, win_band_y2;
    int32_t win_point_count;
    int32_t win_point_max;
    int32_t win_palette_size;
    int32_t font_win_metrics[4];
    uint8_t win_show;
    uint8_t win_gdi_ready;
    uint8_t win_end_phase;
    uint8_t win_polyline_single;
    uint8_t win_external_window_on;
    uint8_t win_external_pixmap_on;
    uint8_t win_input_mode;
    uint8_t win_band_state;
    uint8_t win_point_overflow;
    uint8_t win_palette_mode;
    uint8_t win_colour_mode;
    uint8_t win_double_buffer;
    uint8_t win_end_key;
    uint8_t win_pixmap_on_create;
    uint8_t win_class_registered;
    uint8_t win_end_wait;
    uint8_t win_pixel_copy_indexed;
    uint8_t font_win_selected;
    uint8_t win_page_wait;
    uint8_t win_popup;
    uint8_t win_justify;
    uint8_t win_external_scrolled;
    uint8_t win_resized_in_wait;
    // The icon of the plot windows (winico): every entry of its file and
    // the one a window shows; new windows take it too.
    VxIcon *win_icons;
    int32_t win_icon_count;
    int32_t win_icon_chosen;
};

// A draw widget's picture kept after vxlfin so that the dialog can repaint.
struct WidgetPixmap {
    VxWindow *pixmap_hwnd;        // the draw widget's window: the key
    VxSurface *pixmap_dc;
    VxSurface *pixmap_bitmap;
    int32_t pixmap_client_width, pixmap_client_height;
    int32_t pixmap_width, pixmap_height;
    uint8_t pixmap_scrolled;
};

struct WindowRecord {
    WindowSet *win_set;
    WidgetPixmap **widget_pixmaps;
    float *zbuf_depth_values;
    BdfFont *font_bdf_current;
    BdfFont *font_bdf_cache[kBdfSlots];
    uint8_t *dev_pixels;          // dev_image, or dev_alpha_layer while a layer is open
    uint8_t *dev_image;
    uint8_t *dev_alpha_layer;
    uint8_t *gl_row_buffer;
    ProjectionCallback cb_projection;
    PieCallback cb_pie;
    WindowCallback cb_window;
    int32_t win_screen_width;
    int32_t win_screen_height;
    int32_t dev_pixel_width;
    int32_t dev_pixel_height;
    int32_t dev_clip_rect[4];     // x1, y1, x2, y2 inclusive
    int32_t win_bits_per_pixel;
    int32_t dev_font_kind;
    int32_t dev_pixel_colour_index;
    int32_t dev_line_width;
    int32_t dev_line_cap;         // 0 flat, 1 round, 2 square
    int32_t dev_line_join;        // 0 miter, 1 round, 2 bevel
    int32_t dev_polyline_x[kDevicePolylineMax];
    int32_t dev_polyline_y[kDevicePolylineMax];
    int32_t dev_polyline_count;
    float zbuf_tolerance;
    int32_t widget_pixmap_count;
    int32_t dev_bytes_per_row;
    int32_t cb_window_pending;
    int32_t dev_colour_value;
    uint8_t dev_pixel_rgb[3];
    uint8_t dev_white_background;
    uint8_t dev_colour_table_kind;
    uint8_t dev_colour_table_red[256];
    uint8_t dev_colour_table_green[256];
    uint8_t dev_colour_table_blue[256];
    uint8_t win_screen_mode;      // 1 screen windows; 0 memory raster or metafile
    uint8_t win_image_mode;
    uint8_t dev_colour_index;
    uint8_t dev_colour_rgb[3];
    uint8_t win_colour_pixel;
    uint8_t dev_alpha;
    uint8_t dev_buffer_state;     // 0 no raster, 1 raster, 2 transparency layer open
    uint8_t dev_saved_buffer_state;
    uint8_t dev_alpha_opaque_background;
    uint8_t dev_polyline_pending;
    uint8_t cb_by_address;
    uint8_t dev_clip_active;
    uint8_t win_opengl;
    uint8_t zbuf_span_option;
    uint8_t zbuf_allocated;
    uint8_t dev_alpha_active;
    uint8_t dev_line_smooth;
    uint8_t dev_true_colour;
    uint8_t font_bdf_loaded[kBdfSlots];
    // The pie and window callbacks registered while cb_by_address was set:
    // each callback is kept in the form it was registered in (cb_pie and
    // cb_window by value, these by address; one of the two is null) and
    // called through that form's own type.
    PieCallbackByAddress cb_pie_by_address;
    WindowCallbackByAddress cb_window_by_address;
};

// Mode 0: a new record with a window set (the argument is ignored); 1: a new
// record without one; 2: a window set for the given record, which is
// returned. Every mode then stores the common drawing defaults. Running out
// of memory shows "Not enough memory for windows output" and ends the
// process with a failure status.
WindowRecord *qqInitGlobalVar(WindowRecord *r, int mode);
// Store the common drawing defaults (also the attribute reset 99).
void vx_window_defaults(WindowRecord *r);
// The thread's record, created without a window set when it has none.
WindowRecord *vx_window_record(PlotState *s);
// Free the thread's record with its windows and kept widget pictures;
// nothing when there is none.
void qqwfree(PlotState *s);
// Delete the kept picture of the given draw widget window, if any.
void qqDeleteWidgetPixmap(WindowRecord *r, VxWindow *key);
// Close every window of the set (outside windows are only forgotten).
void qqCloseWindows(WindowRecord *r);
// Forget the window icon of the set (its pictures are freed).
void vx_free_window_icons(WindowSet *set);
// Store the pie or window callback in the form the record asks for now
// (cb_by_address); null removes it.
void vx_store_pie_callback(WindowRecord *r, PieCallback fn);
void vx_store_window_callback(WindowRecord *r, WindowCallback fn);

// Nearest index of the record's colour table to the colour r, g, b: black
// and white first try entry 0 and the last entry; otherwise the smallest
// sum of absolute differences, searching downwards from the last entry
// when blue is 0 (ties go to the highest index), else upwards (lowest).
// The last entry is 8 for table kind 0, 15 for kind 7, else 255.
int qqGetIndex(const WindowRecord *r, int red, int green, int blue);

// ---- Attribute switch and queries ----------------------------------------

// The codes of the attribute switch (qqwwid, and qqwext of the kernel).
enum WindowAttribute : int {
    WIN_ATTR_NO_EXTERNAL = 0,        // no outside window or pixmap
    WIN_ATTR_EXTERNAL_WINDOW = 1,    // draw into an outside window (handle)
    WIN_ATTR_EXTERNAL_PIXMAP = 2,    // draw into an outside pixmap (handle)
    WIN_ATTR_ZBUF_SPAN = 3,          // z-buffer span option
    WIN_ATTR_EXTERNAL_SCROLLED = 5,  // the outside window scrolls
    WIN_ATTR_CLIP_X1 = 11,           // clip rectangle in pixels: x1, y1, x2, y2
    WIN_ATTR_CLIP_Y1 = 12,
    WIN_ATTR_CLIP_X2 = 13,
    WIN_ATTR_CLIP_Y2 = 14,
    WIN_ATTR_ZBUF_FINE = 17,         // z-buffer tolerance 1e-5
    WIN_ATTR_ZBUF_COARSE = 18,       // z-buffer tolerance 0.001
    WIN_ATTR_ALPHA = 19,             // opacity of drawn pixels
    WIN_ATTR_INPUT_CURSOR = 20,      // cursor shape of input
    WIN_ATTR_ALPHA_BACKGROUND = 21,  // 1: transparent background of layers
    WIN_ATTR_LINE_WIDTH = 26,        // pen width in pixels
    WIN_ATTR_LINE_CAP = 27,          // 0 flat, 1 round, 2 square
    WIN_ATTR_LINE_JOIN = 28,         // 0 miter, 1 round, 2 bevel
    WIN_ATTR_SCREEN_29 = 29,         // needs the window set; no setting yet
    WIN_ATTR_CLASS_CURSOR = 30,      // cursor shape of the window class
    WIN_ATTR_CALLBACK_BY_VALUE = 31, // 1: callbacks take their arguments by value
    WIN_ATTR_TRANSPARENT = 32,       // transparent colour of image writes (-1 none)
    WIN_ATTR_CLIP_SWITCH = 33,       // 1: clipping off, else on
    WIN_ATTR_LINE_SMOOTH = 34,       // 2: smoothed lines
    WIN_ATTR_DEFAULTS = 99,          // the drawing defaults again
};

// Device attribute switch: set = 1 applies code to *value, set = 0 writes
// the answer of a query into *value (-1 for codes without an answer).
// Creates the thread's WindowRecord, and its WindowSet for the codes that
// need windows. Unknown codes change nothing.
void qqwwid(PlotState *s, int code, int *value, int set);
// Window 0: 1 when windows can draw with OpenGL; 1..8: 1 when that window
// is open and not kept from an earlier plot.
int qqwsta(PlotState *s, int window);
// Screen (kind 0) or current window size (kind 1) and position (kind 2).
void qqwscr(PlotState *s, int *a, int *b, int *bits, int kind);
// A modal message box with an OK button.
void qqwmsg(const char *text, const char *caption);

// Pending points of the device polyline reach the picture before an
// attribute changes: the drawing side of the record (the memory raster)
// registers the routine that draws them, from a static initialiser: the
// record's routine draws the raster's polyline (mode 0), the screen's the
// screen windows' (mode 1). Returns true.
using VxRecordFlush = void (*)(WindowRecord *r, int mode);
bool vx_register_record_flush(VxRecordFlush flush);
bool vx_register_screen_flush(VxRecordFlush flush);
// Draw the record's pending device points (nothing without a registered
// routine or record).
void vx_flush_record(WindowRecord *r, int mode);

#endif
