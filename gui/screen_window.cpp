// Opening and ending screen output in its least form: a window of the
// placed size with a drawable of that size, and no wait at the end of the
// plot. Placement on the screen, palettes, pens, the window procedure and
// the end-of-plot wait belong to the screen driver proper.
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "gui/screen.h"
#include "kernel/state.h"
#include "kernel/user_code.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

namespace {

// A state without a record gets a new one, while a record that lacks only its window set keeps its
// other fields and has the set added. qqwini uses win_set unchecked after this call.
WindowRecord *record_with_set(PlotState *s)
{
    if (s->win_record == nullptr)
        s->win_record = qqInitGlobalVar(nullptr, 0);
    else if (s->win_record->win_set == nullptr)
        qqInitGlobalVar(s->win_record, 2);
    return s->win_record;
}

// The window is closed only when slot_external is 0; an external one is merely forgotten. An empty
// slot passes through unharmed. The title is not freed here, so open_window does that itself.
void release_slot(WindowSlot &slot)
{
    if (slot.slot_hwnd != nullptr && slot.slot_external == 0) vx_ws_close_window(slot.slot_hwnd);
    slot.slot_hwnd = nullptr;
    slot.slot_dc = nullptr;
    slot.slot_bitmap = nullptr;
    slot.slot_open = 0;
    slot.slot_kept = 0;
}

// Open (or reopen) the window of the slot for device code.
void open_window(WindowRecord *r, int code, int *x, int *y, int *width, int *height)
{
    WindowSet *set = r->win_set;
    // Codes 80 and 81 share slot 0 with code 72; code 75 gives slot 3. The result is not range
    // checked, so the caller must pass a code that has a slot.
    const int k = (code == 80 || code == 81) ? 0 : code - 72;
    set->win_current_slot = k;
    WindowSlot &slot = set->win_slots[k];
    // This comes before the new values because it closes the window still held by the slot and
    // also resets slot_open, which is set again below.
    release_slot(slot);
    std::free(slot.slot_title);
    slot.slot_title = nullptr;
    slot.slot_open = 1;
    slot.slot_scrolled = set->win_external_scrolled;
    slot.slot_hidden = 0;
    set->win_previous_slot = k;

    char title[64];
    std::snprintf(title, sizeof title, "%s %d / Working", r->win_opengl ? "VEXLAR GL" : "VEXLAR", k + 1);
    VxWindow *w = vx_ws_open_window(*x, *y, *width, *height, set->win_popup ? " " : title);
    // A failed open shows a message and carries on: the slot stays open with a null window and
    // drawable, and the sizes are recorded all the same.
    if (w == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "Window cannot be created: %d", errno);
        vx_ws_message_box(text, "vxlini");
    }
    set->win_hwnd = w;
    slot.slot_hwnd = w;
    slot.slot_external = 0;
    // The drawable is part of the window object, so this pointer and win_draw_dc are valid only as
    // long as the window is.
    slot.slot_dc = w ? &w->surface : nullptr;
    set->win_draw_dc = slot.slot_dc;
    set->win_image_bitmap = nullptr;
    r->dev_pixel_width = *width;
    r->dev_pixel_height = *height;
    slot.slot_picture_width = slot.slot_cb_width = slot.slot_client_width = *width;
    slot.slot_picture_height = slot.slot_cb_height = slot.slot_client_height = *height;
    slot.slot_cb_x = *x;
    slot.slot_cb_y = *y;
    // Both corners are inclusive: 800 x 600 gives 0, 0, 799, 599.
    const int clip[4] = {0, 0, *width - 1, *height - 1};
    for (int i = 0; i < 4; ++i) r->dev_clip_rect[i] = slot.slot_clip_rect[i] = clip[i];
}

} // namespace

void qqwini(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width, int *height,
            int *bits, int colour_mode, int buffer_mode, int options, int *sx, int *sy)
{
    WindowRecord *r = record_with_set(s);
    WindowSet *set = r->win_set;
    r->win_screen_mode = 1;
    set->win_show = buffer_mode == 3 ? 0 : 1;
    set->win_double_buffer = buffer_mode == 1 ? 0 : 1;
    // The options are packed in decimal digits: 132 sets a white background (units 2),
    // justification 3 (tens) and popup 1 (hundreds).
    r->dev_white_background = options % 10 == 2 ? 1 : 0;
    set->win_justify = static_cast<uint8_t>((options / 10) % 10);
    set->win_popup = static_cast<uint8_t>((options / 100) % 10);
    // The screen is queried once per window set; later calls return the depth stored then.
    if (set->win_class_registered == 0) {
        vx_ws_screen(&r->win_screen_width, &r->win_screen_height, &r->win_bits_per_pixel);
        set->win_class_registered = 1;
    }
    set->win_colour_mode = static_cast<uint8_t>(colour_mode);
    set->win_main_slot = (code == 80 || code == 81) ? 0 : code - 72;
    // Must be set before open_window, which picks the title by it. Code 81 without OpenGL falls
    // back to an ordinary window in slot 0.
    r->win_opengl = (code == 81 && vx_ws_has_opengl()) ? 1 : 0;
    set->win_palette_mode = 3;
    set->win_palette_size = 256;
    *bits = r->win_bits_per_pixel;
    open_window(r, code, x, y, width, height);
    *sx = *width;
    *sy = *height;
    set->win_gdi_ready = 1;
    (void)page_w;
    (void)page_h;
    (void)place_mode;
}

void qqwfin(PlotState *s, int code)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) return;
    WindowSet *set = r->win_set;
    // Only the last digit counts: 12 and 2 both keep the windows.
    const int mode = code % 10;
    // NOER, NONE and NOMB leave the windows on the screen; the others
    // close them. Nothing here waits for the user.
    const bool keep = mode == 1 || mode == 2 || mode == 5;
    for (WindowSlot &slot : set->win_slots) {
        if (slot.slot_open == 0) continue;
        if (keep) {
            slot.slot_kept = 1;
            if (slot.slot_hwnd != nullptr) {
                char title[64];
                // The distance from the start of the array gives the 1-based number, so the loop
                // has to run over references, not copies.
                const int id = static_cast<int>(&slot - set->win_slots) + 1;
                std::snprintf(title, sizeof title, "%s %d", r->win_opengl ? "VEXLAR GL" : "VEXLAR", id);
                vx_ws_set_title(slot.slot_hwnd, title);
            }
        } else {
            release_slot(slot);
        }
    }
    if (!keep) {
        // The drawable went with its window, so the current pointers must not outlive the loop
        // above.
        set->win_hwnd = nullptr;
        set->win_draw_dc = nullptr;
    }
}

void qqwwincb(PlotState *s)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->cb_window == nullptr || r->win_set == nullptr) return;
    const int id = r->cb_window_pending;
    if (id < 1 || id > kWindowSlots) return;
    // Cleared before the callback runs, so that a nested call from user code does not report the
    // same change again.
    r->cb_window_pending = 0;
    const WindowSlot &slot = r->win_set->win_slots[id - 1];
    // The callback gets copies: a function that writes through its addresses leaves the slot
    // unchanged.
    int a[5] = {id, slot.slot_cb_x, slot.slot_cb_y, slot.slot_cb_width, slot.slot_cb_height};
    const UserCodeScope in_user_code(s);
    if (r->cb_by_address != 0) {
        // Callers that pass every argument by address registered a function
        // of that shape under the common type.
        using ByAddress = void (*)(int *, int *, int *, int *, int *);
        reinterpret_cast<ByAddress>(reinterpret_cast<void (*)()>(r->cb_window))(&a[0], &a[1], &a[2], &a[3], &a[4]);
    } else {
        r->cb_window(a[0], a[1], a[2], a[3], a[4]);
    }
}
