// Several screen windows: the public routines that open, select, close,
// hide and title the plot windows 1..8 (opnwin, selwin, clswin, hidwin,
// winid, wintit, winico, pagwin) and the driver routines below them
// (qqwsel, qqwcls, qqwtit, qqwico, qqwhid).
//
// Each window keeps its page, resolution, position and size in the per-id
// arrays of the state record; selecting a window restores them, so that
// drawing goes on in that window's own coordinate system.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "gui/screen/screen.h"
#include "gui/screen/screen_windows.h"
#include "gui/screen/screen_gl.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/codecs/ico_read.h"
#include "platform/window_system.h"

namespace {

constexpr int kTitleBytes = 63; // what a window keeps of a title, without the NUL

// The prefix comes from the record, not from a slot, so one value serves the titles of all
// windows. The texts built from it must keep the form that opening a window gives them.
const char *title_prefix(const WindowRecord *r) { return r->win_opengl ? "VEXLAR GL" : "VEXLAR"; }

// Null before a record or its window set exists. The driver routines below then return without a
// warning.
WindowSet *screen_set(const PlotState *s)
{
    return s != nullptr && s->win_record != nullptr ? s->win_record->win_set : nullptr;
}

// The common checks: a screen device (warning 56 off screens) and an id
// 1..8 (warning 2 with the id).
bool screen_and_id(PlotState *s, int id)
{
    if (!vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        return false;
    }
    return jqqval(s, id, 1, kWindowSlots) == 0;
}

// Puts the id between head and tail, as in "Window 3 is not open"; a text beyond 95 characters is
// cut.
void window_error(PlotState *s, Warning w, const char *head, int id, const char *tail)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %d%s", head, id, tail);
    qqerror(s, w, text);
}

// Store the current window's values in the arrays at id.
void save_window(PlotState *s, int id)
{
    // Ids count from 1 and the arrays from 0. Positions and sizes are narrowed to 16 bits here, so
    // a value above 32767 would not come back intact from restore_window.
    const int k = id - 1;
    s->win_saved_resolution[k] = s->dev_resolution;
    s->win_saved_pos_x[k] = static_cast<int16_t>(s->win_pos_x);
    s->win_saved_pos_y[k] = static_cast<int16_t>(s->win_pos_y);
    s->win_saved_width[k] = static_cast<int16_t>(s->win_width);
    s->win_saved_height[k] = static_cast<int16_t>(s->win_height);
    s->win_saved_page_width[k] = s->page_width;
    s->win_saved_page_height[k] = s->page_height;
    // The clip window's far corner follows the page, as in restore_window, so a newly opened
    // window is not clipped to the page of the one before it.
    s->clip_window[2] = s->page_width;
    s->clip_window[3] = s->page_height;
}

// Window id becomes the record's current window again: its resolution,
// position, size and page, and a clip window of its page.
void restore_window(PlotState *s, int id)
{
    // Only the plot state changes here. The surface, the device clip rectangle and the pixel size
    // are switched by qqwsel, so a caller needs both to move the output to another window.
    const int k = id - 1;
    s->win_current_id = id;
    s->dev_resolution = s->win_saved_resolution[k];
    s->win_pos_x = s->win_saved_pos_x[k];
    s->win_pos_y = s->win_saved_pos_y[k];
    s->win_width = s->win_saved_width[k];
    s->win_height = s->win_saved_height[k];
    s->page_width = s->win_saved_page_width[k];
    s->page_height = s->win_saved_page_height[k];
    s->clip_window[2] = s->page_width;
    s->clip_window[3] = s->page_height;
}

// The line pipeline's pending points and the buffered picture reach the
// old window before another one takes the output.
int flush_and_show(PlotState *s)
{
    // The colour is handed back because callers set it again with qqsclr once the other window has
    // taken the output.
    const int colour = s->colour_current;
    qqstrk(s);
    qqwsbf(s);
    return colour;
}

} // namespace

// Writes title to out as UTF-8, cut to capacity - 1 bytes plus the NUL, so capacity must be at
// least 1. Null counts as an empty title.
void vx_window_title_text(const char *title, char *out, int capacity)
{
    const auto *p = reinterpret_cast<const unsigned char *>(title != nullptr ? title : "");
    const std::size_t n = std::strlen(reinterpret_cast<const char *>(p));
    // The first pass decides for the whole string: one bad sequence makes every byte Latin-1, even
    // those that would form valid UTF-8. The second pass can therefore rely on a length above 0
    // from vx_utf8_sequence.
    bool utf8 = true;
    for (std::size_t i = 0; i < n;) {
        const int len = vx_utf8_sequence(p + i, n - i);
        if (len == 0) {
            utf8 = false;
            break;
        }
        i += static_cast<std::size_t>(len);
    }
    int used = 0;
    for (std::size_t i = 0; i < n;) {
        unsigned char piece[4];
        int len;
        if (utf8) {
            len = vx_utf8_sequence(p + i, n - i);
            std::memcpy(piece, p + i, static_cast<std::size_t>(len));
            i += static_cast<std::size_t>(len);
        } else {
            // Not UTF-8: each byte is a Latin-1 character.
            const unsigned c = p[i++];
            if (c < 0x80) {
                piece[0] = static_cast<unsigned char>(c);
                len = 1;
            } else {
                // Latin-1 codes from 0x80 up take two UTF-8 bytes. For 0xE9, c >> 6 is 3, giving
                // 0xC3, and the low six bits 0x29 give 0xA9.
                piece[0] = static_cast<unsigned char>(0xC0 | c >> 6);
                piece[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                len = 2;
            }
        }
        // Whole characters only.
        if (used + len > capacity - 1) break;
        // With capacity 64 and 62 bytes used, a two-byte character would need 64 of the 63 places,
        // so the loop has ended before this copy and the title stays at 62 bytes.
        std::memcpy(out + used, piece, static_cast<std::size_t>(len));
        used += len;
    }
    out[used] = '\0';
}

// Makes slot id - 1 the current one for the driver by copying its handles, sizes and clip
// rectangle into the shared set and record. The page and resolution are left to restore_window.
void qqwsel(PlotState *s, int id)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr || id < 1 || id > kWindowSlots) return;
    WindowRecord *r = s->win_record;
    const int k = id - 1;
    // Both the slot number and the window must match for the call to be skipped. qqwcls sets the
    // number to -1 to get past this test.
    if (k == set->win_current_slot && set->win_hwnd == set->win_slots[k].slot_hwnd) return;
    // This comes before the current slot changes, so that pending output still belongs to the old
    // picture.
    vx_screen_flush(r, 1);
    const int previous = set->win_current_slot;
    set->win_previous_slot = previous;
    set->win_current_slot = k;
    WindowSlot &slot = set->win_slots[k];
    set->win_hwnd = slot.slot_hwnd;
    // Without double buffering there is no separate image, and drawing goes through win_draw_dc
    // alone, as qqCreatePixmap sets it up.
    set->win_image_bitmap = set->win_double_buffer ? slot.slot_bitmap : nullptr;
    set->win_draw_dc = slot.slot_dc;
    set->win_client_size = VxPoint{slot.slot_client_width, slot.slot_client_height};
    for (int i = 0; i < 4; ++i) r->dev_clip_rect[i] = slot.slot_clip_rect[i];
    vx_screen_select(r);
    r->dev_pixel_width = slot.slot_picture_width;
    r->dev_pixel_height = slot.slot_picture_height;
    // The titles follow: the old window drops " / Working", the new one
    // shows it, unless a window has a title of its own.
    char title[64];
    // previous is -1 when qqwcls has just closed a window, and then there is no old title to
    // rewrite. Windows adopted from outside keep their titles.
    if (previous >= 0 && previous < kWindowSlots && previous != k) {
        const WindowSlot &old = set->win_slots[previous];
        if (old.slot_open != 0 && old.slot_external == 0 && old.slot_title == nullptr && old.slot_hwnd != nullptr) {
            std::snprintf(title, sizeof title, "%s %d", title_prefix(r), previous + 1);
            vx_ws_set_title(old.slot_hwnd, title);
        }
    }
    if (slot.slot_title == nullptr && slot.slot_external == 0 && slot.slot_hwnd != nullptr) {
        std::snprintf(title, sizeof title, "%s %d / Working", title_prefix(r), id);
        vx_ws_set_title(slot.slot_hwnd, title);
    }
    if (slot.slot_hwnd != nullptr) vx_ws_raise(slot.slot_hwnd);
    // The slot's OpenGL context takes the drawing.
    vx_gl_select(r, k);
}

// Closes the window of id and gives the output to the main window, even when some other window was
// current.
void qqwcls(PlotState *s, int id)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr || id < 1 || id > kWindowSlots) return;
    WindowRecord *r = s->win_record;
    vx_screen_flush(r, 1);
    WindowSlot &slot = set->win_slots[id - 1];
    // Releasing the slot does not free its title, so that is done here. Setting the pointer to
    // null prevents a second free when take_slot reuses the slot.
    std::free(slot.slot_title);
    slot.slot_title = nullptr;
    vx_screen_close_slot(r, id - 1);
    // The main window takes the output again.
    set->win_current_slot = -1;
    // Slots count from 0 and qqwsel takes an id, hence the + 1.
    qqwsel(s, set->win_main_slot + 1);
}

void qqwtit(PlotState *s, const char *title)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    WindowSlot &slot = set->win_slots[set->win_current_slot];
    char text[kTitleBytes + 1];
    vx_window_title_text(title, text, sizeof text);
    // The copy is made before the old title is freed, so when memory runs out the window keeps the
    // title it had. An empty title is stored as a non-null string and still suppresses the default
    // one.
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy == nullptr) return;
    std::strcpy(copy, text);
    std::free(slot.slot_title);
    slot.slot_title = copy;
    if (slot.slot_hwnd != nullptr) vx_ws_set_title(slot.slot_hwnd, copy);
}

void qqwico(PlotState *s, const char *path, int *error)
{
    *error = 1;
    WindowSet *set = screen_set(s);
    if (set == nullptr) return;
    VxIcon *icons = nullptr;
    int count = 0;
    if (vx_ico_read_file(path, &icons, &count) != CODEC_OK) return;
    // The old icons go only after the new file has been read, so a failed load leaves them in
    // force. The set keeps the new ones, and dress_own_window gives them to windows opened later.
    vx_free_window_icons(set);
    set->win_icons = icons;
    set->win_icon_count = count;
    set->win_icon_chosen = vx_ico_nearest(icons, count, 32);
    // The icon of every plot window, as a class icon would be.
    for (const WindowSlot &slot : set->win_slots)
        if (slot.slot_open != 0 && slot.slot_external == 0 && slot.slot_hwnd != nullptr)
            vx_ws_set_icon(slot.slot_hwnd, icons, count, set->win_icon_chosen);
    *error = 0;
}

void qqwhid(PlotState *s, int id, int hide)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr || id < 1 || id > kWindowSlots) return;
    WindowSlot &slot = set->win_slots[id - 1];
    // The state is compared and stored as given, so hide must be 0 or 1. It is recorded even for a
    // slot without a window.
    if (slot.slot_hidden == hide) return;
    slot.slot_hidden = static_cast<uint8_t>(hide);
    if (slot.slot_hwnd == nullptr) return;
    if (hide != 0)
        vx_ws_hide_window(slot.slot_hwnd);
    else
        vx_ws_show_window(slot.slot_hwnd);
}

int vx_main_window_id(const PlotState *s)
{
    const int code = s->dev_code;
    // Codes from DEV_XWIN to DEV_XWI8 name their window directly, so DEV_XWIN + 2 gives 3. The two
    // special codes and codes outside that run give 1.
    return (code == DEV_XWND || code == DEV_GL || code < DEV_XWIN || code > DEV_XWI8) ? 1 : code - DEV_XWIN + 1;
}

void vx_close_window_id(PlotState *s, int id)
{
    // The driver moves to the main window first, then the plot state follows. This relies on the
    // arrays already holding the main window's values.
    qqwcls(s, id);
    restore_window(s, vx_main_window_id(s));
}

extern "C" {

VXL_API void opnwin(int id)
{
    PlotState *s = jqqlev(1, 3, "opnwin");
    if (s == nullptr || !screen_and_id(s, id)) return;
    if (qqwsta(s, id) == 1) {
        window_error(s, Warning::WindowAlreadyOpen, "Window", id, " is already open");
        return;
    }
    // A page set by pagwin replaces the current one here, before the window's shape is worked out
    // from it.
    if (s->win_page_set != 0) {
        s->page_width = s->win_page_width;
        s->page_height = s->win_page_height;
    }
    int ex = s->page_width, ey = s->page_height;
    // Only the local extents are swapped; save_window stores the page unswapped.
    if (s->page_orientation == 1) std::swap(ex, ey);
    const int colour = flush_and_show(s);
    if (s->win_place_mode == 1) {
        s->win_pos_x = s->win_user_pos_x;
        s->win_pos_y = s->win_user_pos_y;
    }
    // Mode 1 takes both position and size from the user, mode 2 only the size. In other modes
    // vx_place_window works out the position, and in mode 0 the size as well.
    if (s->win_place_mode == 1 || s->win_place_mode == 2) {
        s->win_width = s->win_user_width;
        s->win_height = s->win_user_height;
    }
    int pw = 0, ph = 0;
    // The position and size are passed by address and may come back changed, so save_window has to
    // run after this call. pw and ph receive the picture's size in pixels.
    qqwopn(s, id + DEV_XWIN - 1, ex, ey, s->win_place_mode, &s->win_pos_x, &s->win_pos_y, &s->win_width,
           &s->win_height, &pw, &ph);
    qqsclr(s, colour);
    // Pixels per plot unit, the smaller ratio so that both sides fit; n pixels span n - 1 steps. A
    // 1000 x 700 page in an 800 x 560 picture gives min(0.799, 0.7986) = 0.7986.
    double res = std::min((pw - 1.0) / ex, (ph - 1.0) / ey);
    // In mode 0 a small page is not enlarged to fill the window: with factor 1 that same page is
    // held to 799 / 2969, about 0.269.
    if (s->page_scale_mode == 0) res = std::min(res, (ex > ey ? pw - 1.0 : ph - 1.0) * s->page_scale_factor / 2969.0);
    s->dev_resolution = res;
    s->win_current_id = id;
    save_window(s, id);
}

VXL_API void selwin(int id)
{
    PlotState *s = jqqlev(1, 3, "selwin");
    if (s == nullptr || !screen_and_id(s, id)) return;
    if (qqwsta(s, id) != 1) {
        window_error(s, Warning::WindowNotOpen, "Window", id, " is not open");
        return;
    }
    const int colour = flush_and_show(s);
    qqwsel(s, id);
    qqsclr(s, colour);
    restore_window(s, id);
}

VXL_API void clswin(int id)
{
    PlotState *s = jqqlev(1, 3, "clswin");
    if (s == nullptr || !screen_and_id(s, id)) return;
    // Tested before the open check, so the main window's id gets this message whatever its state.
    if (id == vx_main_window_id(s)) {
        window_error(s, Warning::MainWindowNotClosable, "The Main Window", id, " cannot be closed");
        return;
    }
    if (qqwsta(s, id) != 1) {
        window_error(s, Warning::WindowNotOpen, "Window", id, " is not open");
        return;
    }
    const int colour = flush_and_show(s);
    vx_close_window_id(s, id);
    qqsclr(s, colour);
}

VXL_API void hidwin(int id, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "hidwin");
    if (s == nullptr || !screen_and_id(s, id)) return;
    const int i = jqqind(s, "NO  +YES ", 2, keyword);
    if (i == 0) return;
    if (qqwsta(s, id) != 1) {
        window_error(s, Warning::WindowNotOpen, "Window", id, " is not open");
        return;
    }
    // jqqind counts keywords from 1, so NO passes 0 and YES passes 1.
    qqwhid(s, id, i - 1);
}

VXL_API int winid(void)
{
    PlotState *s = jqqlev(1, 3, "winid");
    if (s == nullptr) return 0;
    if (!vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        // 0 lies outside the ids 1 to 8, so a caller can tell it from a window.
        return 0;
    }
    return s->win_current_id;
}

VXL_API void wintit(const char *title)
{
    PlotState *s = jqqlev(1, 3, "wintit");
    if (s == nullptr) return;
    if (!vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        return;
    }
    qqwtit(s, title);
}

VXL_API void winico(const char *path)
{
    PlotState *s = jqqlev(1, 3, "winico");
    if (s == nullptr) return;
    if (!vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        return;
    }
    int error = 0;
    qqwico(s, path != nullptr ? path : "", &error);
    if (error != 0) qqerror(s, Warning::IconNotLoaded, "Icon file could not be loaded");
}

VXL_API void pagwin(int width, int height)
{
    PlotState *s = chkini("pagwin");
    // Before a device is chosen the page waits for a screen plot.
    if (s->dev_code != DEV_NONE && !vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        return;
    }
    if (width <= 0 || height <= 0) {
        // The smaller value is reported because it is certain to be an offending one: for -5 and
        // 10 the warning carries -5.
        warni1(s, Warning::BadParameter, std::min(width, height));
        return;
    }
    // The page is kept as its highest coordinate, so a width of 2970 is stored as 2969. Windows
    // already open keep their saved page.
    s->win_page_width = width - 1;
    s->win_page_height = height - 1;
    s->win_page_set = 1;
}

} // extern "C"
