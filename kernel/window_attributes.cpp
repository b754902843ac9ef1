// The device attribute switch and the small queries of the device record.
//
// Setters all over the library pass line width, cap, join, clipping,
// transparency, cursor shapes, outside windows and the callback convention
// to the screen and raster devices through qqwwid, which keeps them in the
// thread's WindowRecord whether or not a window is open.
#include <cstdint>

#include "kernel/state.h"
#include "kernel/window_record.h"
#include "platform/gl_facade.h"
#include "platform/window_system.h"

namespace {

// Set codes that need the window set.
bool needs_window_set(int code)
{
    switch (code) {
    case WIN_ATTR_NO_EXTERNAL: case WIN_ATTR_EXTERNAL_WINDOW: case WIN_ATTR_EXTERNAL_PIXMAP:
    case WIN_ATTR_EXTERNAL_SCROLLED: case WIN_ATTR_INPUT_CURSOR: case WIN_ATTR_LINE_WIDTH: case WIN_ATTR_LINE_CAP:
    case WIN_ATTR_LINE_JOIN: case WIN_ATTR_SCREEN_29: case WIN_ATTR_CLASS_CURSOR: case WIN_ATTR_CLIP_SWITCH:
        return true;
    default:
        return false;
    }
}

bool screen_mode(const WindowRecord *r) { return r->win_screen_mode == 1; }
bool has_metafile(const PlotState *s) { return s->wmf_record != nullptr; }

// Pending lines reach the picture before an attribute changes.
void flush_for_attribute(WindowRecord *r) { vx_flush_record(r, screen_mode(r) ? 1 : 0); }

uint32_t pen_style(const WindowRecord *r)
{
    static const uint32_t caps[3] = {kPenCapFlat, kPenCapRound, kPenCapSquare};
    static const uint32_t joins[3] = {kPenJoinMiter, kPenJoinRound, kPenJoinBevel};
    const int cap = r->dev_line_cap >= 0 && r->dev_line_cap <= 2 ? r->dev_line_cap : 2;
    const int join = r->dev_line_join >= 0 && r->dev_line_join <= 2 ? r->dev_line_join : 2;
    return kPenGeometric | caps[cap] | joins[join];
}

void set_line_width(PlotState *s, WindowRecord *r, int width)
{
    if (!screen_mode(r)) vx_flush_record(r, 0);
    if (screen_mode(r) || has_metafile(s)) {
        vx_flush_record(r, 1);
        // The screen and metafile drivers make the new pen from
        // win_pen_style and dev_line_width when they next draw.
    }
    r->dev_line_width = width;
    if (const VxGlCalls *gl = vx_gl(); gl != nullptr && r->win_opengl != 0) gl->line_width(static_cast<float>(width));
}

void set_cap_or_join(PlotState *s, WindowRecord *r, int code, int value)
{
    flush_for_attribute(r);
    if (code == WIN_ATTR_LINE_CAP)
        r->dev_line_cap = value;
    else
        r->dev_line_join = value;
    if ((screen_mode(r) || has_metafile(s)) && r->win_opengl == 0) r->win_set->win_pen_style = pen_style(r);
}

void set_clip_corner(WindowRecord *r, int code, int value)
{
    if (code == WIN_ATTR_CLIP_X1 && !screen_mode(r)) vx_flush_record(r, 0);
    r->dev_clip_rect[code - WIN_ATTR_CLIP_X1] = value;
    if (screen_mode(r) && r->win_set != nullptr) {
        WindowSet *set = r->win_set;
        set->win_slots[set->win_current_slot].slot_clip_rect[code - WIN_ATTR_CLIP_X1] = value;
    }
}

void switch_clip(PlotState *s, WindowRecord *r, int value)
{
    if (!screen_mode(r)) vx_flush_record(r, 0);
    if (screen_mode(r)) vx_flush_record(r, 1);
    // Screen windows and metafiles take the clip region from dev_clip_rect
    // and dev_clip_active in their own drawing routines.
    (void)s;
    r->dev_clip_active = value != 1 ? 1 : 0;
    // The OpenGL window clips with its scissor box: the rectangle while
    // clipping is on, the whole window while it is off.
    if (const VxGlCalls *gl = vx_gl(); gl != nullptr && r->win_opengl != 0 && screen_mode(r)) {
        const int h = r->dev_pixel_height;
        if (r->dev_clip_active != 0) {
            const int *c = r->dev_clip_rect;
            gl->scissor_box(c[0], h - 1 - c[3], c[2] - c[0] + 1, c[3] - c[1] + 1);
        } else {
            gl->scissor_box(0, 0, r->dev_pixel_width, h);
        }
    }
}

// The transparent colour of image writes: an explicit colour keeps its
// components and the nearest index; an index is taken modulo 256.
void set_transparent_colour(WindowRecord *r, int value)
{
    r->dev_pixel_colour_index = value;
    if (value == -1) return;
    if (((static_cast<uint32_t>(value) >> 24) & 0xFF) == 1) {
        const int red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF;
        r->dev_pixel_rgb[0] = static_cast<uint8_t>(red);
        r->dev_pixel_rgb[1] = static_cast<uint8_t>(green);
        r->dev_pixel_rgb[2] = static_cast<uint8_t>(blue);
        r->dev_pixel_colour_index = qqGetIndex(r, red, green, blue);
        return;
    }
    const int i = ((value % 256) + 256) % 256;
    r->dev_pixel_colour_index = i;
    r->dev_pixel_rgb[0] = r->dev_colour_table_red[i];
    r->dev_pixel_rgb[1] = r->dev_colour_table_green[i];
    r->dev_pixel_rgb[2] = r->dev_colour_table_blue[i];
}

int32_t low_bits(int64_t handle) { return static_cast<int32_t>(static_cast<uint64_t>(handle) & 0xFFFFFFFFu); }

// The current window by the window system's handle (0 for none); the
// pixmap the plot goes to, by its handle: an outside pixmap, or the
// picture of the current window, which is its window's surface.
void query(const WindowRecord *r, int code, int *value)
{
    *value = -1;
    const WindowSet *set = r->win_set;
    if (code == 0) *value = low_bits(vx_ws_window_handle(set->win_hwnd));
    if (code == 2) {
        if (set->win_external_pixmap_on != 0)
            *value = low_bits(set->win_external_pixmap);
        else if (set->win_image_bitmap != nullptr && set->win_hwnd != nullptr &&
                 set->win_image_bitmap == &set->win_hwnd->surface)
            *value = low_bits(vx_ws_window_handle(set->win_hwnd));
    }
}

void apply(PlotState *s, WindowRecord *r, int code, int value)
{
    WindowSet *set = r->win_set;
    switch (code) {
    case WIN_ATTR_NO_EXTERNAL:
        set->win_external_window_on = 0;
        set->win_external_pixmap_on = 0;
        break;
    case WIN_ATTR_EXTERNAL_WINDOW:
        set->win_external_handle = static_cast<int64_t>(static_cast<int32_t>(value));
        set->win_external_window_on = 1;
        break;
    case WIN_ATTR_EXTERNAL_PIXMAP:
        set->win_external_pixmap = static_cast<int64_t>(static_cast<int32_t>(value));
        set->win_external_pixmap_on = 1;
        break;
    case WIN_ATTR_ZBUF_SPAN: r->zbuf_span_option = static_cast<uint8_t>(value); break;
    case WIN_ATTR_EXTERNAL_SCROLLED: set->win_external_scrolled = static_cast<uint8_t>(value); break;
    case WIN_ATTR_CLIP_X1: case WIN_ATTR_CLIP_Y1: case WIN_ATTR_CLIP_X2: case WIN_ATTR_CLIP_Y2:
        set_clip_corner(r, code, value); break;
    case WIN_ATTR_ZBUF_FINE: r->zbuf_tolerance = 1e-5f; break;
    case WIN_ATTR_ZBUF_COARSE: r->zbuf_tolerance = 0.001f; break;
    case WIN_ATTR_ALPHA: r->dev_alpha = static_cast<uint8_t>(value); break;
    case WIN_ATTR_INPUT_CURSOR: set->win_input_cursor = value; break;
    case WIN_ATTR_ALPHA_BACKGROUND: r->dev_alpha_opaque_background = static_cast<uint8_t>(1 - value); break;
    case WIN_ATTR_LINE_WIDTH: set_line_width(s, r, value); break;
    case WIN_ATTR_LINE_CAP: case WIN_ATTR_LINE_JOIN: set_cap_or_join(s, r, code, value); break;
    case WIN_ATTR_CLASS_CURSOR: {
        // Values other than 1, 2 and 3 leave the window's cursor as it is;
        // windows opened later take win_class_cursor. An outside window's
        // pointer belongs to its owner.
        set->win_class_cursor = value;
        const WindowSlot &slot = set->win_slots[set->win_current_slot];
        if (slot.slot_open != 0 && slot.slot_external == 0 && slot.slot_hwnd != nullptr)
            vx_ws_set_cursor(slot.slot_hwnd, value);
        break;
    }
    case WIN_ATTR_CALLBACK_BY_VALUE: r->cb_by_address = static_cast<uint8_t>(1 - value); break;
    case WIN_ATTR_TRANSPARENT: set_transparent_colour(r, value); break;
    case WIN_ATTR_CLIP_SWITCH: switch_clip(s, r, value); break;
    case WIN_ATTR_LINE_SMOOTH:
        r->dev_line_smooth = static_cast<uint8_t>(value - 1);
        if (const VxGlCalls *gl = vx_gl(); gl != nullptr && r->win_opengl != 0)
            gl->enable(VxGlSwitch::LineSmooth, r->dev_line_smooth != 0);
        break;
    case WIN_ATTR_DEFAULTS: vx_window_defaults(r); break;
    default: break;
    }
}

} // namespace

void qqwwid(PlotState *s, int code, int *value, int set)
{
    WindowRecord *r = vx_window_record(s);
    if (r->win_set == nullptr && (set == 0 || needs_window_set(code))) qqInitGlobalVar(r, 2);
    if (set == 0) {
        query(r, code, value);
        return;
    }
    apply(s, r, code, value ? *value : 0);
}

int qqwsta(PlotState *s, int window)
{
    if (window == 0) return vx_ws_has_opengl() ? 1 : 0;
    if (window < 1 || window > kWindowSlots) return 0;
    const WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_set == nullptr) return 0;
    const WindowSlot &slot = r->win_set->win_slots[window - 1];
    return slot.slot_open == 1 && slot.slot_kept == 0 ? 1 : 0;
}

void qqwscr(PlotState *s, int *a, int *b, int *bits, int kind)
{
    const WindowRecord *r = s->win_record;
    const bool opened = r != nullptr && r->win_set != nullptr && r->win_set->win_gdi_ready != 0;
    if (kind != 1 && kind != 2) {
        if (opened) {
            *a = r->win_screen_width;
            *b = r->win_screen_height;
            *bits = r->win_bits_per_pixel;
        } else {
            vx_ws_screen(a, b, bits);
        }
        return;
    }
    *a = 0;
    *b = 0;
    if (!opened) return;
    *bits = 0;
    const VxWindow *w = r->win_set->win_hwnd;
    if (w == nullptr) return;
    *a = kind == 1 ? w->width : w->x;
    *b = kind == 1 ? w->height : w->y;
}

void qqwmsg(const char *text, const char *caption) { vx_ws_message_box(text, caption); }
