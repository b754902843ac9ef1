// Opening and ending screen output: the screen read once per run of
// windows, the palette, the placement of a window on the screen, its
// creation and its picture. A window has no pixels of its own: its picture
// is the surface the window system gave it, with or without double
// buffering, and the drawing entries (gui/screen/screen_draw.cpp) paint into it.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/screen/screen.h"
#include "gui/screen/screen_gl.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/user_code.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

namespace {

// Palette entries that the system may not merge with its own.
constexpr uint8_t kPaletteNoCollapse = 0x04;

WindowRecord *record_with_set(PlotState *s)
{
    if (s->win_record == nullptr)
        s->win_record = qqInitGlobalVar(nullptr, 0);
    else if (s->win_record->win_set == nullptr)
        qqInitGlobalVar(s->win_record, 2);
    return s->win_record;
}

const char *title_prefix(const WindowRecord *r) { return r->win_opengl ? "VEXLAR GL" : "VEXLAR"; }

// A surface that is no window's own: the picture of a slot whose window
// could not be made.
bool owns_bitmap(const WindowSlot &slot)
{
    return slot.slot_bitmap != nullptr && (slot.slot_hwnd == nullptr || slot.slot_bitmap != &slot.slot_hwnd->surface);
}

void release_slot(WindowRecord *r, WindowSlot &slot)
{
    WindowSet *set = r->win_set;
    // The OpenGL context goes before its window.
    vx_gl_release_slot(r, slot);
    VxSurface *picture = slot.slot_dc;
    vx_screen_forget_picture(r, picture);
    if (owns_bitmap(slot)) vx_ws_free_surface(slot.slot_bitmap);
    if (slot.slot_hwnd != nullptr && slot.slot_external == 0) vx_ws_close_window(slot.slot_hwnd);
    if (slot.slot_hwnd != nullptr && slot.slot_external != 0) vx_ws_release_window(slot.slot_hwnd);
    if (set->win_draw_dc == picture) set->win_draw_dc = nullptr;
    if (set->win_image_bitmap == picture) set->win_image_bitmap = nullptr;
    if (set->win_hwnd == slot.slot_hwnd) set->win_hwnd = nullptr;
    slot.slot_hwnd = nullptr;
    slot.slot_dc = nullptr;
    slot.slot_bitmap = nullptr;
    slot.slot_open = 0;
    slot.slot_kept = 0;
}

// Step 6 of the set-up: the palette of a palette screen, once per run of
// windows. Its entries start black; qqwvlt fills them.
void create_palette(WindowRecord *r)
{
    WindowSet *set = r->win_set;
    const int bits = r->win_bits_per_pixel;
    if (bits == 4) {
        set->win_palette_size = 16;
        set->win_palette_mode = 2;
    } else if (bits == 8) {
        set->win_palette_size = 129;
        set->win_palette_mode = 1;
    } else if (bits > 8) {
        set->win_palette_size = 256;
        set->win_palette_mode = 3;
    } else {
        set->win_palette_size = 0;
        set->win_palette_mode = 0;
    }
    if (set->win_palette_mode == 1 || set->win_palette_mode == 2) {
        for (int i = 0; i < set->win_palette_size; ++i)
            set->win_palette_entries[i] = VxPaletteEntry{0, 0, 0, kPaletteNoCollapse};
    }
}

// The outer corner of a window of client size w x h by its justification
// (0: by device), on a screen of sw x sh with frames fx, fy and caption c.
void justify(int code, int j, int sw, int sh, int fx, int fy, int c, int w, int h, int *x, int *y)
{
    const bool cascade = j == 0 && code >= 77 && code <= 79;
    if (j == 1 || j == 2 || (j == 0 && (code == 72 || code == 73 || code == 80 || code == 81)))
        *x = sw - w - 2 * fx;
    else if (j == 5 || (j == 0 && code == 76))
        *x = (sw - w) / 2 - fx;
    else if (cascade)
        *x = (code - 76) * sw / 16 + fx;
    else
        *x = 0;
    if (j == 1 || j == 4 || (j == 0 && (code == 72 || code == 75 || code == 80 || code == 81)))
        *y = sh - h - 2 * fy - c;
    else if (j == 5 || (j == 0 && code == 76))
        *y = (sh - h) / 2 - fy - c / 2;
    else if (cascade)
        *y = fy + c + (code - 76) * sh / 16 - 1;
    else
        *y = 0;
    *x = std::max(*x, 0);
    *y = std::max(*y, 0);
}

// Once per process, the first screen plot that goes into memory only,
// though nobody asked for that, says why: no window appears, and the
// plot's picture is still there for rimage and rpixel.
void tell_off_screen(PlotState *s)
{
    vx_ws_choose();
    const char *why = vx_ws_take_fallback_reason();
    if (*why == '\0') return;
    // The reason on a line of its own: it may name a long plug-in path.
    vx_detailed_warning(s, Warning::WindowOffScreen, "Drawn off screen", why);
}

// The picture of the current slot: its window's surface, or an off-screen
// one when the window could not be made (the plot then goes on unseen).
void give_picture(PlotState *s, WindowSlot &slot, int width, int height)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = r->win_set;
    // A scrolled outside window (a draw widget with scroll bars) shows a
    // larger picture of its own at its scroll offset.
    if (slot.slot_hwnd != nullptr && slot.slot_external != 0 && slot.slot_scrolled != 0) {
        slot.slot_bitmap = vx_ws_new_surface(width, height, vx_screen_pixel_bytes(r));
        if (slot.slot_bitmap != nullptr) {
            slot.slot_dc = slot.slot_bitmap;
            set->win_draw_dc = slot.slot_dc;
            set->win_image_bitmap = slot.slot_bitmap;
            set->win_client_size = VxPoint{slot.slot_hwnd->width, slot.slot_hwnd->height};
            slot.slot_pixmap_width = width;
            slot.slot_pixmap_height = height;
            slot.slot_client_width = slot.slot_hwnd->width;
            slot.slot_client_height = slot.slot_hwnd->height;
            return;
        }
    }
    if (slot.slot_hwnd != nullptr) {
        qqCreatePixmap(s, slot.slot_hwnd);
        return;
    }
    slot.slot_hidden = 1;
    slot.slot_bitmap = vx_ws_new_surface(width, height, vx_screen_pixel_bytes(r));
    slot.slot_dc = slot.slot_bitmap;
    set->win_draw_dc = slot.slot_dc;
    set->win_image_bitmap = set->win_double_buffer ? slot.slot_bitmap : nullptr;
    if (slot.slot_bitmap != nullptr) {
        slot.slot_pixmap_width = width;
        slot.slot_pixmap_height = height;
    }
    slot.slot_client_width = width;
    slot.slot_client_height = height;
}

} // namespace

void qqGetScreenSize(const WindowRecord *, int *width, int *height)
{
    const VxScreenInfo info = vx_ws_screen_info();
    *width = info.width;
    *height = info.height;
}

void qqGetWindowFrame(const WindowRecord *r, int *frame_x, int *frame_y, int *caption)
{
    if (r->win_set != nullptr && r->win_set->win_popup != 0) {
        *frame_x = *frame_y = *caption = 0;
        return;
    }
    const VxScreenInfo info = vx_ws_screen_info();
    *frame_x = info.frame_x;
    *frame_y = info.frame_y;
    *caption = info.caption;
}

void vx_place_window(int code, int justification, int place_mode, int page_w, int page_h, int sw, int sh, int fx,
                     int fy, int c, int *x, int *y, int *width, int *height)
{
    int w = *width, h = *height;
    if (place_mode != 0) {
        if (fx + w + fx > sw) w = sw - 2 * fx;
        if (fy + h + fy + c > sh) h = sh - 2 * fy - c;
    } else {
        const double ratio = static_cast<double>(page_w) / page_h;
        const int max_w = sw - 2 * fx, max_h = sh - 2 * fy - c;
        if (page_w > page_h) {
            w = code == 80 ? max_w : (2 * sw) / 3;
            h = static_cast<int>(w / ratio + 0.5);
        } else {
            h = code == 80 ? max_h : (2 * sh) / 3;
            w = static_cast<int>(ratio * h + 0.5);
        }
        // A page shaped unlike the screen would give a window beyond it:
        // both sides shrink by the page's ratio until the framed window
        // fits.
        if (h > max_h) {
            h = max_h;
            w = static_cast<int>(ratio * h + 0.5);
        }
        if (w > max_w) {
            w = max_w;
            h = static_cast<int>(w / ratio + 0.5);
        }
    }
    *width = std::max(w, 1);
    *height = std::max(h, 1);
    if (place_mode != 1) justify(code, justification, sw, sh, fx, fy, c, *width, *height, x, y);
}

void qqwini(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *bits, int colour_mode, int buffer_mode, int options, int *sx, int *sy)
{
    WindowRecord *r = record_with_set(s);
    WindowSet *set = r->win_set;
    r->win_screen_mode = 1;
    set->win_show = 1;
    // STOR, NOST, AUTO and PIXM draw alike into the window's surface; PIXM
    // keeps the window unshown.
    set->win_double_buffer = buffer_mode == 1 ? 0 : 1;
    if (buffer_mode == 3) set->win_show = 0;
    r->dev_white_background = options % 10 == 2 ? 1 : 0;
    set->win_justify = static_cast<uint8_t>((options / 10) % 10);
    set->win_popup = static_cast<uint8_t>((options / 100) % 10);
    if (set->win_class_registered == 0) {
        vx_ws_screen(&r->win_screen_width, &r->win_screen_height, &r->win_bits_per_pixel);
        set->win_class_registered = 1;
    }
    tell_off_screen(s);
    set->win_colour_mode = static_cast<uint8_t>(colour_mode);
    set->win_main_slot = (code == 80 || code == 81) ? 0 : code - 72;
    r->win_opengl = code == 81 ? 1 : 0;
    if (set->win_gdi_ready == 0) create_palette(r);
    // A palette screen's surface holds palette slots, as an indexed
    // picture does: the z-buffer's pixels and the painter's agree.
    set->win_pixel_copy_indexed = r->win_bits_per_pixel <= 8 ? 1 : 0;
    if (set->win_palette_mode == 3) {
        const uint8_t v = r->dev_white_background ? 255 : 0;
        set->win_palette_entries[0] = VxPaletteEntry{v, v, v, 0};
    }
    *bits = r->win_bits_per_pixel;
    qqwopn(s, code, page_w, page_h, place_mode, x, y, width, height, sx, sy);
    set->win_gdi_ready = 1;
}

namespace {

// Slot k becomes the current one, afresh; the window that was current
// drops its " / Working".
WindowSlot &take_slot(WindowRecord *r, int k, bool outside)
{
    WindowSet *set = r->win_set;
    set->win_current_slot = k;
    WindowSlot &slot = set->win_slots[k];
    if (slot.slot_open != 0 || slot.slot_hwnd != nullptr || slot.slot_bitmap != nullptr) release_slot(r, slot);
    slot.slot_open = 1;
    slot.slot_kept = 0;
    slot.slot_scrolled = set->win_external_scrolled;
    slot.slot_hidden = 0;
    std::free(slot.slot_title);
    slot.slot_title = nullptr;
    const int previous = set->win_previous_slot;
    if (previous >= 0 && previous < kWindowSlots && previous != k && !outside) {
        WindowSlot &old = set->win_slots[previous];
        if (old.slot_open != 0 && old.slot_title == nullptr && old.slot_hwnd != nullptr) {
            char title[64];
            std::snprintf(title, sizeof title, "%s %d", title_prefix(r), previous + 1);
            vx_ws_set_title(old.slot_hwnd, title);
        }
    }
    set->win_previous_slot = k;
    set->win_pixmap_on_create = 1;
    return slot;
}

// The driver's own window of slot k at x, y, width x height; null after
// the box "Window cannot be created".
VxWindow *open_own_window(WindowRecord *r, int k, int x, int y, int width, int height)
{
    WindowSet *set = r->win_set;
    char title[64];
    std::snprintf(title, sizeof title, "%s %d / Working", title_prefix(r), k + 1);
    // The background brush of the window class: white or black.
    const VxWindowSpec spec{x,
                            y,
                            width,
                            height,
                            set->win_popup ? " " : title,
                            set->win_show != 0,
                            set->win_popup != 0,
                            VxlProc,
                            nullptr,
                            r->dev_white_background != 0 ? 0xFFFFFFu : 0u};
    VxWindow *w = vx_ws_open(spec, vx_screen_pixel_bytes(r));
    if (w == nullptr) {
        char text[80];
        std::snprintf(text, sizeof text, "Window cannot be created: %d", errno);
        vx_ws_message_box(text, "vxlini");
    }
    return w;
}

// The driver's window w of slot k shown with the icon and cursor in force,
// on top.
void dress_own_window(WindowRecord *r, int k, VxWindow *w)
{
    WindowSet *set = r->win_set;
    // The main window cannot be closed while its plot runs.
    if (k == set->win_main_slot) vx_ws_set_close_enabled(w, false);
    if (set->win_icons != nullptr) vx_ws_set_icon(w, set->win_icons, set->win_icon_count, set->win_icon_chosen);
    vx_ws_raise(w);
    qqSetCursor(w, set->win_class_cursor);
}

} // namespace

void qqwopn(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *sx, int *sy)
{
    WindowRecord *r = record_with_set(s);
    WindowSet *set = r->win_set;
    const bool outside = set->win_external_window_on != 0;
    // The windows of a GL plot draw with OpenGL (qqwini decides it for the
    // plot, and a failed set-up ends it for the plot's later windows).
    const bool opengl = r->win_opengl != 0;
    if (!outside || set->win_external_scrolled != 0) {
        int sw, sh, fx, fy, c;
        qqGetScreenSize(r, &sw, &sh);
        qqGetWindowFrame(r, &fx, &fy, &c);
        vx_place_window(code, set->win_justify, place_mode, page_w, page_h, sw, sh, fx, fy, c, x, y, width, height);
    }

    const int k = (code == 80 || code == 81) ? 0 : code - 72;
    WindowSlot &slot = take_slot(r, k, outside);
    if (outside) {
        // The handle was checked by setxid; a window gone since gives an
        // unseen picture.
        set->win_hwnd = vx_ws_adopt_window(set->win_external_handle);
        slot.slot_external = 1;
    } else {
        set->win_hwnd = open_own_window(r, k, *x, *y, *width, *height);
        slot.slot_external = 0;
        if (set->win_hwnd != nullptr) dress_own_window(r, k, set->win_hwnd);
    }
    slot.slot_hwnd = set->win_hwnd;
    if (slot.slot_hwnd != nullptr && !(outside && set->win_external_scrolled != 0)) {
        *width = slot.slot_hwnd->width;
        *height = slot.slot_hwnd->height;
    }
    r->dev_pixel_width = *width;
    r->dev_pixel_height = *height;
    *sx = *width;
    *sy = *height;
    slot.slot_picture_width = slot.slot_cb_width = *width;
    slot.slot_picture_height = slot.slot_cb_height = *height;
    slot.slot_cb_x = *x;
    slot.slot_cb_y = *y;
    if (outside) qqDeleteWidgetPixmap(r, slot.slot_hwnd);
    give_picture(s, slot, *width, *height);
    const int clip[4] = {0, 0, *width - 1, *height - 1};
    for (int i = 0; i < 4; ++i) r->dev_clip_rect[i] = slot.slot_clip_rect[i] = clip[i];
    vx_screen_select(r);
    // The GL window draws with its context; without one (none to be had,
    // or its set-up failed) it draws through its surface.
    r->win_opengl = opengl ? static_cast<uint8_t>(qqCreateViewGL(r, *width, *height, k)) : 0;
    // A fresh picture of the driver's own window starts in the background.
    if ((!outside || owns_bitmap(slot)) && slot.slot_dc != nullptr) qqwers(s);
}

void qqCreatePixmap(PlotState *s, VxWindow *w)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = r->win_set;
    WindowSlot &slot = set->win_slots[set->win_current_slot];
    set->win_client_size = VxPoint{w->width, w->height};
    slot.slot_client_width = w->width;
    slot.slot_client_height = w->height;
    slot.slot_dc = &w->surface;
    set->win_draw_dc = slot.slot_dc;
    if (set->win_double_buffer != 0) {
        slot.slot_bitmap = slot.slot_dc;
        set->win_image_bitmap = slot.slot_bitmap;
        slot.slot_pixmap_width = w->surface.width;
        slot.slot_pixmap_height = w->surface.height;
    }
}

void vx_screen_close_slot(WindowRecord *r, int k)
{
    WindowSet *set = r->win_set;
    if (set == nullptr || k < 0 || k >= kWindowSlots) return;
    release_slot(r, set->win_slots[k]);
}

void vx_screen_forget_window(WindowRecord *r, const VxWindow *w)
{
    WindowSet *set = r != nullptr ? r->win_set : nullptr;
    if (set == nullptr || w == nullptr) return;
    const VxSurface *surface = &w->surface;
    for (WindowSlot &slot : set->win_slots) {
        if (slot.slot_hwnd != w) continue;
        // Only references go: the window's surface goes with the window,
        // and whoever is closing it frees the rest.
        vx_screen_forget_picture(r, surface);
        if (slot.slot_dc == surface) slot.slot_dc = nullptr;
        if (slot.slot_bitmap == surface) slot.slot_bitmap = nullptr;
        slot.slot_hwnd = nullptr;
        slot.slot_open = 0;
        slot.slot_kept = 0;
    }
    if (set->win_draw_dc == surface) set->win_draw_dc = nullptr;
    if (set->win_image_bitmap == surface) set->win_image_bitmap = nullptr;
    if (set->win_hwnd == w) set->win_hwnd = nullptr;
    qqDeleteWidgetPixmap(r, const_cast<VxWindow *>(w));
}

void qqwwincb(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) return;
    if (r->cb_window == nullptr && r->cb_window_by_address == nullptr) return;
    const int id = r->cb_window_pending;
    if (id < 1 || id > kWindowSlots) return;
    r->cb_window_pending = 0;
    const WindowSlot &slot = r->win_set->win_slots[id - 1];
    int a[5] = {id, slot.slot_cb_x, slot.slot_cb_y, slot.slot_cb_width, slot.slot_cb_height};
    const UserCodeScope in_user_code(s);
    // Each form through its own type.
    if (r->cb_window_by_address != nullptr)
        r->cb_window_by_address(&a[0], &a[1], &a[2], &a[3], &a[4]);
    else
        r->cb_window(a[0], a[1], a[2], a[3], a[4]);
}
