// The window procedure of the plot windows and the waits of screen plots:
// the end-of-plot wait (qqwfin), the new-page wait (qqwnnp) and the
// buffer update (qqwsbf). Every wait runs the calling thread's own event
// queue, and VxlProc answers what arrives there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gui/screen/screen.h"
#include "gui/screen/screen_gl.h"
#include "gui/screen/screen_windows.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

namespace {

constexpr int kModeFull = 0, kModeNoer = 1, kModeNone = 2, kModeNoho = 3, kModeDela = 4, kModeNomb = 5;
constexpr int kPhaseIdle = 10;

const char *title_prefix(const WindowRecord *r) { return r->win_opengl ? "VEXLAR GL" : "VEXLAR"; }

WindowSet *screen_set(const PlotState *s)
{
    return s != nullptr && s->win_record != nullptr ? s->win_record->win_set : nullptr;
}

// The first open slot showing window w; -1 when none does.
int slot_of(const WindowSet *set, const VxWindow *w)
{
    for (int k = 0; k < kWindowSlots; ++k)
        if (set->win_slots[k].slot_open != 0 && set->win_slots[k].slot_hwnd == w) return k;
    return -1;
}

bool current_hidden(const WindowSet *set)
{
    const WindowSlot &slot = set->win_slots[set->win_current_slot];
    return slot.slot_hidden != 0 || slot.slot_hwnd == nullptr || slot.slot_hwnd->shown == 0;
}

// A picture larger than its window (a scrolled draw widget's) shows in the
// window's surface from the scroll offset on.
void copy_scrolled(const VxSurface *picture, VxWindow *w)
{
    VxSurface &to = w->surface;
    if (picture == nullptr || picture == &to || picture->pixels == nullptr || to.pixels == nullptr ||
        picture->bytes_per_pixel != to.bytes_per_pixel)
        return;
    const int dx = vx_scroll_offset(w->scroll_h.position, w->scroll_h.minimum, w->scroll_h.maximum, picture->width,
                                    to.width);
    const int dy = vx_scroll_offset(w->scroll_v.position, w->scroll_v.minimum, w->scroll_v.maximum, picture->height,
                                    to.height);
    const int bpp = to.bytes_per_pixel == 1 ? 1 : 4;
    const int cols = std::max(0, std::min(to.width, picture->width - dx));
    for (int y = 0; y < to.height; ++y) {
        uint8_t *row = to.pixels + static_cast<std::size_t>(y) * to.bytes_per_row;
        std::fill(row, row + static_cast<std::size_t>(to.width) * bpp, uint8_t{0});
        if (y + dy >= picture->height || cols == 0) continue;
        const uint8_t *from = picture->pixels + static_cast<std::size_t>(y + dy) * picture->bytes_per_row +
                              static_cast<std::size_t>(dx) * bpp;
        std::copy(from, from + static_cast<std::size_t>(cols) * bpp, row);
    }
}

// An outside pixmap (setxid "PIXM") receives the current window's picture.
void write_outside_pixmap(WindowRecord *r)
{
    const WindowSet *set = r->win_set;
    const WindowSlot &current = set->win_slots[set->win_current_slot];
    if (set->win_external_pixmap_on != 0 && current.slot_dc != nullptr)
        (void)vx_ws_write_pixmap(set->win_external_pixmap, current.slot_dc);
}

// Show every open slot's picture and every widget picture in its window
// (only those of one window when only is given).
void present_all(WindowRecord *r, const VxWindow *only = nullptr)
{
    // OpenGL windows show their back buffers.
    vx_gl_present(r, only);
    for (int i = 0; i < r->widget_pixmap_count; ++i) {
        const WidgetPixmap *p = r->widget_pixmaps[i];
        if (p != nullptr && p->pixmap_hwnd != nullptr && (only == nullptr || p->pixmap_hwnd == only)) {
            if (p->pixmap_scrolled != 0) copy_scrolled(p->pixmap_bitmap, p->pixmap_hwnd);
            vx_ws_present(p->pixmap_hwnd);
        }
    }
    // A GL window's surface stays unused: OpenGL shows its picture.
    for (WindowSlot &slot : r->win_set->win_slots)
        if (slot.slot_open != 0 && slot.slot_hwnd != nullptr && (only == nullptr || slot.slot_hwnd == only) &&
            slot.slot_gl_context == nullptr) {
            if (slot.slot_external != 0 && slot.slot_scrolled != 0) copy_scrolled(slot.slot_bitmap, slot.slot_hwnd);
            vx_ws_present(slot.slot_hwnd);
        }
    if (only == nullptr) write_outside_pixmap(r);
}

// The scroll bar's new position for a scroll code (thumb: the thumb's
// position); false for the codes that only clamp the position and show
// nothing anew.
bool scroll_position(const VxScrollBar &bar, int code, int thumb, int *position)
{
    int64_t p = bar.position;
    bool show = vx_scroll_step(code, bar.position, bar.maximum, &p);
    if (code == VX_SCROLL_THUMB_POSITION || code == VX_SCROLL_THUMB_TRACK) {
        p = thumb;
        show = true;
    }
    *position = static_cast<int>(std::clamp<int64_t>(p, 0, std::max(bar.maximum, 0)));
    return show;
}

// An outside window's pictures stay with their windows after the plot, as
// widget pictures, so that those windows can repaint them; the slots let
// go of them, and closing the plot's windows leaves them alone.
void hand_over_outside_pictures(WindowRecord *r)
{
    WindowSet *set = r->win_set;
    for (WindowSlot &slot : set->win_slots) {
        if (slot.slot_open == 0 || slot.slot_external == 0) continue;
        slot.slot_open = 0;
        auto *p = static_cast<WidgetPixmap *>(std::calloc(1, sizeof(WidgetPixmap)));
        if (p == nullptr) continue;
        *p = WidgetPixmap{slot.slot_hwnd,        slot.slot_dc,           slot.slot_bitmap,
                          slot.slot_client_width, slot.slot_client_height, slot.slot_pixmap_width,
                          slot.slot_pixmap_height, slot.slot_scrolled};
        int at = 0;
        while (at < r->widget_pixmap_count && r->widget_pixmaps[at] != nullptr) ++at;
        if (at == r->widget_pixmap_count) {
            void *grown = std::realloc(r->widget_pixmaps, sizeof(WidgetPixmap *) * (r->widget_pixmap_count + 1));
            if (grown == nullptr) {
                std::free(p);
                continue;
            }
            r->widget_pixmaps = static_cast<WidgetPixmap **>(grown);
            ++r->widget_pixmap_count;
        }
        r->widget_pixmaps[at] = p;
        // The picture is the widget picture's now: the slot lets go of it,
        // so that reopening or closing the slot leaves it alone.
        vx_screen_forget_picture(r, slot.slot_dc);
        if (set->win_draw_dc == slot.slot_dc) set->win_draw_dc = nullptr;
        if (set->win_image_bitmap == slot.slot_bitmap) set->win_image_bitmap = nullptr;
        slot.slot_dc = nullptr;
        slot.slot_bitmap = nullptr;
    }
}

// The layer of the plot's last transparency (closed by now) is not needed
// on the screen any more.
void free_alpha_layer(WindowRecord *r)
{
    if (r->dev_alpha_layer == nullptr || r->dev_alpha_layer == r->dev_image) return;
    if (r->dev_pixels == r->dev_alpha_layer) r->dev_pixels = r->dev_image;
    std::free(r->dev_alpha_layer);
    r->dev_alpha_layer = nullptr;
}

// The right button released on the current window (or the end key, which
// acts as it).
void right_button(PlotState *s, bool from_key)
{
    WindowRecord *r = s->win_record;
    WindowSet *set = r->win_set;
    if (set->win_page_wait != 0) {
        vx_ws_post_quit();
        return;
    }
    const bool outside = set->win_external_window_on != 0;
    switch (set->win_end_phase) {
    case kModeFull:
        if (outside) return;
        qqCloseWindows(r);
        if (set->win_end_wait != 0) vx_ws_post_quit();
        break;
    case kModeNoer:
        if (set->win_end_wait != 0 && !outside) vx_ws_post_quit();
        break;
    case kModeNomb:
        if (set->win_end_wait != 0 && !outside && from_key) vx_ws_post_quit();
        break;
    default: // NONE, NOHO, DELA and the idle phase ignore the button.
        break;
    }
}

int arrow_code(int key)
{
    switch (key) {
    case VX_KEY_LEFT: return 1;
    case VX_KEY_UP: return 2;
    case VX_KEY_RIGHT: return 3;
    case VX_KEY_DOWN: return 4;
    case VX_KEY_ESCAPE: return 27;
    default: return 0;
    }
}

// Run the thread's queue until the quit flag. When the headless back end
// has no input left, the wait ends as the right button ends it; if even
// that does not end it (NOMB), it ends anyway.
void run_loop(PlotState *s, const char *wait)
{
    if (vx_run_events(wait) == 0) return;
    WindowSet *set = screen_set(s);
    if (set == nullptr || set->win_hwnd == nullptr) return;
    vx_ws_send(set->win_hwnd, VxEventKind::RButtonUp);
    vx_run_events(wait);
}

void set_generated_title(WindowRecord *r, int k, const char *hint)
{
    WindowSlot &slot = r->win_set->win_slots[k];
    if (slot.slot_hwnd == nullptr) return;
    char title[160];
    if (slot.slot_title != nullptr)
        std::snprintf(title, sizeof title, "%s", slot.slot_title);
    else
        std::snprintf(title, sizeof title, "%s %d%s", title_prefix(r), k + 1, hint);
    vx_ws_set_title(slot.slot_hwnd, title);
}

// A window's client area changed size: the window callback gets it at the
// end of the resize (or the wait's end). A minimise or an empty client area
// is no size change.
void size_changed(WindowRecord *r, VxWindow *w, const VxEvent &e)
{
    WindowSet *set = r->win_set;
    if (e.c != 0 || e.a <= 0 || e.b <= 0) return;
    const int k = slot_of(set, w);
    if (k < 0) return;
    WindowSlot &slot = set->win_slots[k];
    if (slot.slot_cb_width == e.a && slot.slot_cb_height == e.b) return;
    slot.slot_cb_width = e.a;
    slot.slot_cb_height = e.b;
    if (r->cb_window != nullptr || r->cb_window_by_address != nullptr) {
        int fx, fy, c;
        qqGetWindowFrame(r, &fx, &fy, &c);
        slot.slot_cb_x = w->x + fx;
        slot.slot_cb_y = w->y + c + fy - 1;
        r->cb_window_pending = k + 1;
        if (set->win_end_wait != 0) set->win_resized_in_wait = 1;
    }
}

// The close box of window w.
void close_box(PlotState *s, WindowRecord *r, VxWindow *w)
{
    WindowSet *set = r->win_set;
    const WindowSlot &main = set->win_slots[set->win_main_slot];
    if (main.slot_open != 0 && main.slot_hwnd == w) {
        qqCloseWindows(r);
        if (set->win_end_wait != 0) vx_ws_post_quit();
        return;
    }
    // As clswin: the main window takes the output with its own scaling
    // again.
    const int k = slot_of(set, w);
    if (k >= 0) vx_close_window_id(s, k + 1);
}

// A key pressed on a window (current: the current one): an arrow or
// Escape is kept for csrkey; a key ends a wait for any key, the end key
// the final wait.
void key_down(PlotState *s, const VxEvent &e, bool current)
{
    WindowSet *set = s->win_record->win_set;
    const int code = arrow_code(e.a);
    if (code != 0) set->win_key_code = code;
    if (set->win_input_mode == 4) {
        vx_ws_post_quit();
        return;
    }
    const bool end_key =
        (e.a == VX_KEY_RETURN && set->win_end_key == 1) || (e.a == VX_KEY_ESCAPE && set->win_end_key == 2);
    if (set->win_input_mode == 0 && end_key && current) {
        set->win_key_code = 6;
        right_button(s, true);
    }
}

// The right button released on the current window: it ends the input
// loops that wait for it, else acts as the end of the plot's wait.
void right_button_up(PlotState *s)
{
    WindowSet *set = s->win_record->win_set;
    set->win_key_code = 6;
    if (set->win_input_mode != 0) {
        const int m = set->win_input_mode;
        if (m == 1 || m == 4 || m == 7) vx_ws_post_quit();
        return;
    }
    right_button(s, false);
}

// A scroll bar of w worked. Only windows with scroll bars (draw widgets)
// have a range to move in.
void scrolled(WindowRecord *r, VxWindow *w, const VxEvent &e)
{
    VxScrollBar &bar = e.kind == VxEventKind::HScroll ? w->scroll_h : w->scroll_v;
    int position;
    const bool show = scroll_position(bar, e.a, e.b, &position);
    bar.position = position;
    if (show) {
        vx_screen_flush(r, 1);
        present_all(r);
    }
}

} // namespace

long VxlProc(VxWindow *w, const VxEvent &e, void *)
{
    PlotState *s = qqgglb();
    if (s == nullptr) return 0;
    if (s->win_record == nullptr) s->win_record = qqInitGlobalVar(nullptr, 0);
    if (s->win_record == nullptr) return 0;
    WindowRecord *r = s->win_record;
    if (r->win_set == nullptr) qqInitGlobalVar(r, 2);
    WindowSet *set = r->win_set;
    if (set == nullptr) return 0;
    const bool outside = set->win_external_window_on != 0;
    const bool current = w == set->win_hwnd;
    if (set->win_input_mode != 0 && vx_cursor_event(s, w, e)) return 0;
    switch (e.kind) {
    case VxEventKind::Create:
        if (!outside && set->win_pixmap_on_create != 0) qqCreatePixmap(s, w);
        return 0;
    case VxEventKind::Destroy:
        // Whoever destroys the window (the user, its owner or the library),
        // nothing may reach it afterwards.
        vx_screen_forget_window(r, w);
        // The page's wait ends as well: no input can reach a window that
        // is gone.
        if (current && (set->win_end_wait != 0 || set->win_page_wait != 0)) vx_ws_post_quit();
        return 0;
    case VxEventKind::Size:
        size_changed(r, w, e);
        return 0;
    case VxEventKind::ExitSizeMove:
        if (set->win_resized_in_wait != 0) {
            set->win_resized_in_wait = 0;
            vx_ws_send(w, VxEventKind::RButtonUp);
        }
        return 0;
    case VxEventKind::Paint:
        // The surface is the picture: a kept window still shows its last one.
        present_all(r, w);
        return 0;
    case VxEventKind::Close:
        close_box(s, r, w);
        return 0;
    case VxEventKind::KeyDown:
        key_down(s, e, current);
        return 0;
    case VxEventKind::Char:
        if (!current) return 0;
        set->win_key_code = e.a;
        if (set->win_input_mode == 4) vx_ws_post_quit();
        return 0;
    case VxEventKind::RButtonUp:
        if (current) right_button_up(s);
        return 0;
    case VxEventKind::HScroll:
    case VxEventKind::VScroll:
        scrolled(r, w, e);
        return 0;
    default:
        return 0;
    }
}

int vx_scroll_offset(int position, int minimum, int maximum, int picture, int client)
{
    // An empty range scrolls nothing.
    if (maximum <= minimum) return 0;
    const long long off = static_cast<long long>(position - minimum) * (picture - client) / (maximum - minimum);
    return off < 0 ? 0 : static_cast<int>(off);
}

bool vx_scroll_step(int code, int32_t p, int32_t top, int64_t *n)
{
    switch (code) {
    case VX_SCROLL_LINE_BACK: *n = int64_t{p} - 1; return true;
    case VX_SCROLL_LINE_ON: *n = int64_t{p} + 1; return true;
    case VX_SCROLL_PAGE_BACK: *n = int64_t{p} - 10; return true;
    case VX_SCROLL_PAGE_ON: *n = int64_t{p} + 10; return true;
    case VX_SCROLL_START: *n = 0; return true;
    case VX_SCROLL_END: *n = top; return true;
    default: return false;
    }
}

int vx_run_events(const char *wait)
{
    for (;;) {
        VxEvent e;
        const int got = vx_ws_get_event(&e, wait);
        if (got != 1) return got;
        vx_ws_dispatch(e);
    }
}

void qqwfin(PlotState *s, int code, int delay_ms)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    WindowRecord *r = s->win_record;
    const int mode = code % 10;
    set->win_end_phase = static_cast<uint8_t>(mode);
    if (mode != kModeDela) set->win_end_key = static_cast<uint8_t>(code / 10);
    qqwdrw(s, 0, 0, 3);
    vx_screen_flush(r, 1);
    present_all(r);

    const bool outside = set->win_external_window_on != 0;
    const int main = set->win_main_slot;
    if (set->win_current_slot != main && set->win_slots[main].slot_open != 0) {
        set->win_current_slot = main;
        set->win_hwnd = set->win_slots[main].slot_hwnd;
        vx_screen_select(r);
        if (set->win_hwnd != nullptr) vx_ws_raise(set->win_hwnd);
    }
    if (set->win_hwnd != nullptr) vx_ws_set_close_enabled(set->win_hwnd, true);

    // The windows drop their " / Working"; the main window shows how the
    // wait ends.
    for (int k = 0; k < kWindowSlots; ++k)
        if (set->win_slots[k].slot_open != 0 && !outside) set_generated_title(r, k, "");
    if (!outside && set->win_slots[main].slot_open != 0) {
        char hint[64] = "";
        const int key = set->win_end_key;
        if (mode == kModeNone) {
        } else if (mode == kModeDela) {
            std::snprintf(hint, sizeof hint, " / Delay time %d seconds", delay_ms / 1000);
        } else if (key == 0) {
            if (mode != kModeNomb) std::snprintf(hint, sizeof hint, " / Click MB2 to continue ...");
        } else {
            const char *name = key == 1 ? "RETURN" : "ESC";
            if (mode == kModeNomb)
                std::snprintf(hint, sizeof hint, " / Press %s to continue ...", name);
            else
                std::snprintf(hint, sizeof hint, " / Click MB2 or %s to continue ...", name);
        }
        set_generated_title(r, main, hint);
    }
    if (outside && set->win_double_buffer != 0) hand_over_outside_pictures(r);
    free_alpha_layer(r);
    set->win_pixmap_on_create = 0;

    if (mode == kModeNone || outside) {
        for (WindowSlot &slot : set->win_slots)
            if (slot.slot_open != 0 && slot.slot_external == 0) slot.slot_kept = 1;
        set->win_end_phase = kPhaseIdle;
        return;
    }
    set->win_end_wait = 1;
    if (mode == kModeNoho || mode == kModeDela || set->win_show == 0 || current_hidden(set)) {
        if (mode == kModeDela && set->win_show != 0 && !current_hidden(set)) vx_ws_sleep(delay_ms);
        qqCloseWindows(r);
        // What was queued until now is dispatched; the closed windows'
        // input went with them.
        vx_ws_post_quit();
    }
    run_loop(s, "the final wait");
    set->win_end_wait = 0;
    // What the wait left open stays on the screen, taking no more output.
    for (WindowSlot &slot : set->win_slots)
        if (slot.slot_open != 0 && slot.slot_external == 0) slot.slot_kept = 1;
    set->win_end_phase = kPhaseIdle;
}

void qqwnnp(PlotState *s)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    WindowRecord *r = s->win_record;
    const int k = set->win_current_slot;
    // The key chosen for this plot ends the page as it ends the plot.
    set->win_end_key = s->win_close_key;
    set_generated_title(r, k, " / Click MB2 for next page ...");
    vx_screen_flush(r, 1);
    if (set->win_show != 0 && !current_hidden(set)) {
        vx_ws_update(set->win_hwnd);
        set->win_page_wait = 1;
        run_loop(s, "the new-page wait");
        set->win_page_wait = 0;
    }
    if (set->win_slots[k].slot_open != 0) set_generated_title(r, k, "");
}

void qqwsbf(PlotState *s)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    bool any = s->win_record->widget_pixmap_count > 0;
    for (const WindowSlot &slot : set->win_slots) any = any || slot.slot_open != 0;
    if (!any) return;
    vx_screen_flush(s->win_record, 1);
    // A paint among the pending events showed the windows; the outside
    // pixmap, which no window shows, is written all the same.
    if (vx_ws_has_input() && vx_ws_dispatch_pending()) {
        write_outside_pixmap(s->win_record);
        return;
    }
    present_all(s->win_record);
}

void qqwmb2(PlotState *s)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr || set->win_gdi_ready == 0) return;
    if (set->win_slots[set->win_current_slot].slot_open == 0 || set->win_hwnd == nullptr) return;
    vx_ws_send(set->win_hwnd, VxEventKind::RButtonUp);
}

void qqSetCloseButton(WindowRecord *r, int enable)
{
    if (r == nullptr || r->win_set == nullptr || r->win_set->win_hwnd == nullptr) return;
    vx_ws_set_close_enabled(r->win_set->win_hwnd, enable != 0);
}

extern "C" VXL_API void winfin(void)
{
    PlotState *s = qqgglb();
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    set->win_end_wait = 0;
    qqCloseWindows(s->win_record);
}
