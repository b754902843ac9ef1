// Creation, defaults and release of the window device record.
#include "kernel/window_record.h"

#include <cstdlib>

#include "kernel/device_ops.h"
#include "kernel/hardware_fonts.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "platform/font_backend.h"

namespace {

// The process cannot draw without its device record; as with the state
// record itself, running out of memory here ends the process, but with a
// failure status so that scripts and shells see it.
[[noreturn]] void out_of_memory()
{
    vx_ws_message_box("Not enough memory for windows output", "vxlini");
    std::exit(1);
}

void add_window_set(WindowRecord *r)
{
    auto *set = static_cast<WindowSet *>(std::calloc(1, sizeof(WindowSet)));
    if (set == nullptr) out_of_memory();
    // Everything not named here starts as zero or null.
    set->win_end_phase = 10;
    set->win_previous_slot = -1;
    set->win_input_cursor = 1;
    set->win_class_cursor = 2;
    r->win_set = set;
}

void free_widget_pixmap(WidgetPixmap *p)
{
    // The pictures are surfaces of the window system; the driver that makes
    // them owns their pixels through the same surface type. A picture of an
    // outside window holds the window system's stand-in for it (back ends
    // let go only of their stand-ins).
    if (p == nullptr) return;
    // A picture of its own (a scrolled one, larger than its window) goes
    // with the entry; the window's own surface goes with the window.
    if (p->pixmap_bitmap != nullptr && (p->pixmap_hwnd == nullptr || p->pixmap_bitmap != &p->pixmap_hwnd->surface))
        vx_ws_free_surface(p->pixmap_bitmap);
    if (p->pixmap_hwnd != nullptr) vx_ws_release_window(p->pixmap_hwnd);
    std::free(p);
}

void release_window_record(PlotState *s) { qqwfree(s); }

int last_entry(const WindowRecord *r)
{
    if (r->dev_colour_table_kind == 0) return 8;
    if (r->dev_colour_table_kind == 7) return 15;
    return 255;
}

bool entry_is(const WindowRecord *r, int i, int v)
{
    return r->dev_colour_table_red[i] == v && r->dev_colour_table_green[i] == v && r->dev_colour_table_blue[i] == v;
}

int distance(const WindowRecord *r, int i, int red, int green, int blue)
{
    return std::abs(r->dev_colour_table_red[i] - red) + std::abs(r->dev_colour_table_green[i] - green) +
           std::abs(r->dev_colour_table_blue[i] - blue);
}

VxRecordFlush g_record_flush = nullptr;
VxRecordFlush g_screen_flush = nullptr;

const bool g_registered = vx_register_release_hook(release_window_record);

} // namespace

void vx_window_defaults(WindowRecord *r)
{
    if (r == nullptr) return;
    r->zbuf_span_option = 0;
    r->dev_font_kind = 0;
    r->zbuf_tolerance = 0.001f;
    r->cb_window_pending = 0;
    r->dev_alpha_opaque_background = 1;
    r->dev_pixel_colour_index = -1;
    r->dev_alpha = 255;
    r->cb_projection = nullptr;
    r->cb_pie = nullptr;
    r->cb_window = nullptr;
    r->cb_pie_by_address = nullptr;
    r->cb_window_by_address = nullptr;
    r->dev_line_width = 1;
    r->dev_line_cap = 2;
    r->dev_line_join = 2;
    if (r->win_set != nullptr) r->win_set->win_pen_style = kPenGeometric | kPenCapSquare | kPenJoinBevel;
}

WindowRecord *qqInitGlobalVar(WindowRecord *r, int mode)
{
    if (mode == 0 || mode == 1) {
        // Allocated zeroed: flags, counts, pointers and the polyline start
        // empty; callbacks receive their arguments by address until vxlini.
        r = static_cast<WindowRecord *>(std::calloc(1, sizeof(WindowRecord)));
        if (r == nullptr) out_of_memory();
        r->cb_by_address = 1;
    }
    if (r == nullptr) return nullptr;
    if ((mode == 0 || mode == 2) && r->win_set == nullptr) add_window_set(r);
    vx_window_defaults(r);
    return r;
}

WindowRecord *vx_window_record(PlotState *s)
{
    if (s->win_record == nullptr) s->win_record = qqInitGlobalVar(nullptr, 1);
    return s->win_record;
}

void qqCloseWindows(WindowRecord *r)
{
    if (r == nullptr || r->win_set == nullptr) return;
    WindowSet *set = r->win_set;
    // OpenGL contexts go first, none current, then the windows they drew in.
    bool contexts = false;
    for (const WindowSlot &slot : set->win_slots) contexts = contexts || slot.slot_gl_context != nullptr;
    if (contexts) vx_ws_gl_make_current(nullptr);
    for (WindowSlot &slot : set->win_slots) {
        vx_ws_gl_destroy(slot.slot_gl_context);
        slot.slot_gl_context = nullptr;
        slot.slot_gl_dc = nullptr;
    }
    set->win_gl_context = nullptr;
    set->win_gl_dc = nullptr;
    std::free(r->gl_row_buffer);
    r->gl_row_buffer = nullptr;
    r->win_opengl = 0;
    // The window font goes with the windows (its display lists went with
    // the contexts).
    vx_font_destroy(set->font_win_handle);
    set->font_win_handle = nullptr;
    set->font_win_selected = 0;
    set->font_win_metrics[3] = 0;
    for (WindowSlot &slot : set->win_slots) {
        const VxSurface *picture = slot.slot_dc;
        // Nothing draws into a picture that is gone.
        if (picture != nullptr && r->dev_pixels == picture->pixels && r->dev_pixels != r->dev_image &&
            r->dev_pixels != r->dev_alpha_layer)
            r->dev_pixels = nullptr;
        // A slot whose window could not be made holds an off-screen picture
        // of its own.
        if (slot.slot_bitmap != nullptr && (slot.slot_hwnd == nullptr || slot.slot_bitmap != &slot.slot_hwnd->surface))
            vx_ws_free_surface(slot.slot_bitmap);
        if (slot.slot_hwnd != nullptr && slot.slot_external == 0) vx_ws_close_window(slot.slot_hwnd);
        // An outside window stays; only the window system's stand-in goes
        // (unless the slot handed it over to a widget picture at the end
        // of the plot: then the picture keeps it).
        if (slot.slot_hwnd != nullptr && slot.slot_external != 0 && slot.slot_open != 0)
            vx_ws_release_window(slot.slot_hwnd);
        std::free(slot.slot_title);
        const WindowSlot closed = slot;
        slot = WindowSlot{};
        // A window callback still due (a resize that ended a FULL wait, which
        // closes the windows before vxlfin calls it) reports the placement
        // the user gave, not the emptied slot's.
        if (r->cb_window_pending == &slot - set->win_slots + 1) {
            slot.slot_cb_x = closed.slot_cb_x;
            slot.slot_cb_y = closed.slot_cb_y;
            slot.slot_cb_width = closed.slot_cb_width;
            slot.slot_cb_height = closed.slot_cb_height;
        }
    }
    // The icon belongs to the plot windows, which are gone.
    vx_free_window_icons(set);
    set->win_hwnd = nullptr;
    set->win_draw_dc = nullptr;
    set->win_image_bitmap = nullptr;
    set->win_previous_slot = -1;
    set->win_gdi_ready = 0;
    set->win_class_registered = 0;
    if (r->win_screen_mode == 1) {
        r->dev_pixel_width = 0;
        r->dev_pixel_height = 0;
    }
}

void vx_free_window_icons(WindowSet *set)
{
    if (set == nullptr || set->win_icons == nullptr) return;
    for (int i = 0; i < set->win_icon_count; ++i) std::free(set->win_icons[i].argb);
    std::free(set->win_icons);
    set->win_icons = nullptr;
    set->win_icon_count = 0;
    set->win_icon_chosen = 0;
}

void vx_store_pie_callback(WindowRecord *r, PieCallback fn)
{
    r->cb_pie = nullptr;
    r->cb_pie_by_address = nullptr;
    if (r->cb_by_address != 0)
        // The caller's function has the by-address shape; it came under the
        // common type and goes back to its own.
        r->cb_pie_by_address = reinterpret_cast<PieCallbackByAddress>(reinterpret_cast<void (*)()>(fn));
    else
        r->cb_pie = fn;
}

void vx_store_window_callback(WindowRecord *r, WindowCallback fn)
{
    r->cb_window = nullptr;
    r->cb_window_by_address = nullptr;
    if (r->cb_by_address != 0)
        r->cb_window_by_address = reinterpret_cast<WindowCallbackByAddress>(reinterpret_cast<void (*)()>(fn));
    else
        r->cb_window = fn;
}

void qqDeleteWidgetPixmap(WindowRecord *r, VxWindow *key)
{
    if (r == nullptr || r->widget_pixmaps == nullptr) return;
    for (int i = 0; i < r->widget_pixmap_count; ++i) {
        WidgetPixmap *p = r->widget_pixmaps[i];
        if (p != nullptr && p->pixmap_hwnd == key) {
            free_widget_pixmap(p);
            // The count stays: free elements are reused before the array grows.
            r->widget_pixmaps[i] = nullptr;
            return;
        }
    }
}

void qqwfree(PlotState *s)
{
    if (s == nullptr || s->win_record == nullptr) return;
    WindowRecord *r = s->win_record;
    if (r->widget_pixmap_count != 0) {
        for (int i = 0; i < r->widget_pixmap_count; ++i) free_widget_pixmap(r->widget_pixmaps[i]);
        std::free(r->widget_pixmaps);
        r->widget_pixmaps = nullptr;
        r->widget_pixmap_count = 0;
    }
    if (r->win_set != nullptr) {
        qqCloseWindows(r);
        vx_font_destroy(r->win_set->font_win_handle);
        std::free(r->win_set);
    }
    // Buffers that their owners free at the end of their use are still here
    // when a record goes while a plot is open, or when a screen's
    // transparency layer was kept: they go with the record.
    if (const HardwareFontOps *fonts = vx_font_kind(FONTS_BITMAP); fonts != nullptr && fonts->release != nullptr)
        fonts->release(r);
    if (r->dev_alpha_layer != r->dev_image) std::free(r->dev_alpha_layer);
    std::free(r->dev_image);
    std::free(r->gl_row_buffer);
    std::free(r->zbuf_depth_values);
    std::free(r);
    s->win_record = nullptr;
}

int qqGetIndex(const WindowRecord *r, int red, int green, int blue)
{
    const int last = last_entry(r);
    for (int v : {0, 255}) {
        if (red == v && green == v && blue == v) {
            if (entry_is(r, 0, v)) return 0;
            if (entry_is(r, last, v)) return last;
        }
    }
    int best = 1000, found = 0;
    const bool downwards = blue == 0;
    for (int k = 0; k <= last; ++k) {
        const int i = downwards ? last - k : k;
        const int d = distance(r, i, red, green, blue);
        if (d < best) {
            best = d;
            found = i;
            if (d == 0) break;
        }
    }
    return found;
}

bool vx_register_record_flush(VxRecordFlush flush)
{
    g_record_flush = flush;
    return true;
}

bool vx_register_screen_flush(VxRecordFlush flush)
{
    g_screen_flush = flush;
    return true;
}

void vx_flush_record(WindowRecord *r, int mode)
{
    if (r == nullptr) return;
    VxRecordFlush flush = mode == 1 ? g_screen_flush : g_record_flush;
    if (flush != nullptr) flush(r, mode);
}
