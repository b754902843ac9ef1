// Cursor input on screen windows: the public routines that let the user
// point into the current plot window, the seven loops behind them and the
// part of the window procedure that feeds those loops.
//
// A loop marks its kind in win_input_mode, points the cursor buffers at
// the caller's arrays and runs the thread's event queue until VxlProc posts
// the quit flag. Rubber bands are inverted over the shown picture (never
// drawn into it), so every band is drawn exactly twice: once to show it
// and once to take it away.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gui/screen/screen.h"
#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

namespace {

enum InputMode : uint8_t {
    kPoints = 1,    // csrpts
    kPath = 2,      // csrmov
    kClick = 3,     // csrpt1
    kKey = 4,       // csrpos, csrkey
    kRectangle = 5, // csrrec
    kLine = 6,      // csrlin
    kPolygon = 7,   // csrpol
};

// win_band_state: no band; a band drawn at the press; a band dragged; a
// polygon vertex set and the next edge starts there.
enum BandState : uint8_t { kNoBand = 0, kPressed = 1, kDragged = 2, kVertexSet = 3 };

// Key codes of the buttons.
constexpr int kLeftButtonCode = 5, kRightButtonCode = 6;

// Position modes of csrmod "POS" (and the fifth, csrkey's). The third, READ
// (2), has no branch of its own in qqwcu4: like STAN after its warp it waits
// for a key and then reads the pointer.
constexpr int kPosStan = 0, kPosSet = 1, kPosGet = 3, kPosKey = 4;

WindowSet *screen_set(const PlotState *s)
{
    return s != nullptr && s->win_record != nullptr ? s->win_record->win_set : nullptr;
}

// The current slot's window when it is open; null otherwise.
VxWindow *input_window(const WindowSet *set)
{
    if (set == nullptr) return nullptr;
    const WindowSlot &slot = set->win_slots[set->win_current_slot];
    return slot.slot_open != 0 ? slot.slot_hwnd : nullptr;
}

// Whether pixel coordinate x (y) lies on the current slot's picture.
bool inside_x(const WindowSet *set, const VxWindow *w, int x)
{
    const WindowSlot &slot = set->win_slots[set->win_current_slot];
    return x >= 0 && x < std::min(slot.slot_picture_width, w->width);
}

bool inside_y(const WindowSet *set, const VxWindow *w, int y)
{
    const WindowSlot &slot = set->win_slots[set->win_current_slot];
    return y >= 0 && y < std::min(slot.slot_picture_height, w->height);
}

void store_point(WindowSet *set, int x, int y)
{
    if (set->win_point_count < set->win_point_max) {
        set->win_cursor_x_buffer[set->win_point_count] = x;
        set->win_cursor_y_buffer[set->win_point_count] = y;
        ++set->win_point_count;
    } else {
        set->win_point_overflow = 1;
    }
}

void draw_band(const WindowSet *set, VxWindow *w)
{
    qqDrawBox(w, set->win_band_x1, set->win_band_y1, set->win_band_x2, set->win_band_y2,
              set->win_input_mode == kRectangle ? 0 : 1);
}

// The band's end follows the pointer, each coordinate only while it is on
// the picture.
void drag_band(WindowSet *set, VxWindow *w, int x, int y)
{
    draw_band(set, w);
    if (inside_x(set, w, x)) set->win_band_x2 = x;
    if (inside_y(set, w, y)) set->win_band_y2 = y;
    draw_band(set, w);
    set->win_band_state = kDragged;
}

bool band_shown(const WindowSet *set)
{
    return set->win_band_state == kPressed || set->win_band_state == kDragged;
}

// Take away every band a loop shows: the pending one, and in a polygon the
// rubber lines between the stored vertices.
void erase_bands(WindowSet *set, VxWindow *w)
{
    const int mode = set->win_input_mode;
    if (mode != kRectangle && mode != kLine && mode != kPolygon) return;
    // A polygon shows lines from its first vertex on until they are
    // erased, and its band state is never kNoBand in between.
    if (mode == kPolygon && set->win_band_state != kNoBand) {
        for (int i = 0; i + 1 < set->win_point_count; ++i)
            qqDrawBox(w, set->win_cursor_x_buffer[i], set->win_cursor_y_buffer[i], set->win_cursor_x_buffer[i + 1],
                      set->win_cursor_y_buffer[i + 1], 1);
    }
    if (band_shown(set)) draw_band(set, w);
    set->win_band_state = kNoBand;
}

void left_down(WindowSet *set, VxWindow *w, int x, int y)
{
    switch (set->win_input_mode) {
    case kPoints: store_point(set, x, y); break;
    case kPath:
        // The path starts at the press: what came before is dropped.
        set->win_point_count = 0;
        set->win_point_overflow = 0;
        store_point(set, x, y);
        set->win_band_state = kPressed;
        break;
    case kClick:
        store_point(set, x, y);
        vx_ws_post_quit();
        break;
    case kKey:
        set->win_key_code = kLeftButtonCode;
        vx_ws_post_quit();
        break;
    case kRectangle:
    case kLine:
    case kPolygon:
        if (band_shown(set)) return;
        // The next edge of a polygon starts at its last vertex.
        if (set->win_band_state != kVertexSet) {
            set->win_band_x1 = x;
            set->win_band_y1 = y;
        }
        set->win_band_x2 = x;
        set->win_band_y2 = y;
        qqSetCursor(w, set->win_input_cursor);
        set->win_band_state = kPressed;
        draw_band(set, w);
        vx_ws_capture_pointer(w);
        break;
    default: break;
    }
}

void left_up(WindowSet *set, VxWindow *w, int x, int y)
{
    switch (set->win_input_mode) {
    case kPath:
        if (set->win_band_state == kPressed) vx_ws_post_quit();
        break;
    case kRectangle:
    case kLine:
        if (!band_shown(set)) return;
        draw_band(set, w);
        set->win_band_state = kNoBand;
        vx_ws_release_pointer(w);
        vx_ws_post_quit();
        break;
    case kPolygon: {
        if (!band_shown(set)) return;
        // The vertex is where the drawn edge ends.
        drag_band(set, w, x, y);
        if (set->win_point_count == 0 || set->win_point_count >= set->win_point_max) {
            // A lone click gives the first vertex and no edge; an edge
            // beyond nmax is not kept, and neither is its line.
            draw_band(set, w);
            if (set->win_point_count == 0) {
                set->win_band_x1 = set->win_band_x2;
                set->win_band_y1 = set->win_band_y2;
            }
        }
        store_point(set, set->win_band_x2, set->win_band_y2);
        // The edge's line stays on as the rubber line between two vertices.
        set->win_band_x1 = set->win_cursor_x_buffer[set->win_point_count - 1];
        set->win_band_y1 = set->win_cursor_y_buffer[set->win_point_count - 1];
        set->win_band_state = kVertexSet;
        vx_ws_release_pointer(w);
        break;
    }
    default: break;
    }
}

void mouse_move(WindowSet *set, VxWindow *w, int x, int y)
{
    qqSetCursor(w, set->win_input_cursor);
    switch (set->win_input_mode) {
    case kPath:
        if (set->win_band_state == kPressed) store_point(set, x, y);
        break;
    case kRectangle:
    case kLine:
    case kPolygon:
        if (!band_shown(set)) return;
        // The first move of the first edge makes its start the first vertex.
        if (set->win_input_mode == kPolygon && set->win_point_count == 0)
            store_point(set, set->win_band_x1, set->win_band_y1);
        drag_band(set, w, x, y);
        break;
    default: break;
    }
}

struct Loop {
    VxWindow *window;
    int slot;
    bool completed;  // the user ended the loop
    bool alive;      // its window is still open
};

// The common frame of the loops: mark the loop, run the queue until the
// quit flag, and clean up. A loop whose window went away answers zeros;
// one whose input ran out first (headless) is not completed, and answers
// what the input gave before that when it collects points, else zeros.
Loop run_input_loop(PlotState *s, int mode, int32_t *x, int32_t *y, int nmax, const char *wait)
{
    WindowSet *set = screen_set(s);
    VxWindow *w = input_window(set);
    if (w == nullptr) return Loop{nullptr, 0, false, false};
    const int k = set->win_current_slot;
    set->win_input_mode = static_cast<uint8_t>(mode);
    set->win_cursor_x_buffer = x;
    set->win_cursor_y_buffer = y;
    set->win_point_count = 0;
    set->win_point_overflow = 0;
    set->win_band_state = kNoBand;
    set->win_point_max = nmax;
    const bool secondary = k != set->win_main_slot;
    if (secondary) vx_ws_set_close_enabled(w, false);

    const bool completed = vx_run_events(wait) == 0;

    const WindowSlot &slot = set->win_slots[k];
    const bool alive = slot.slot_open != 0 && slot.slot_hwnd == w;
    if (alive) {
        erase_bands(set, w);
        vx_ws_release_pointer(w);
        if (secondary) vx_ws_set_close_enabled(w, true);
        if (set->win_input_cursor != 0) qqSetCursor(w, set->win_class_cursor);
    }
    set->win_input_mode = 0;
    set->win_band_state = kNoBand;
    set->win_cursor_x_buffer = nullptr;
    set->win_cursor_y_buffer = nullptr;
    return Loop{w, k, completed && alive, alive};
}

// The loops that collect a list of points.
int point_loop(PlotState *s, int mode, int32_t *x, int32_t *y, int nmax, int *count, int *overflow, const char *wait)
{
    *count = 0;
    *overflow = 0;
    if (nmax <= 0 || x == nullptr || y == nullptr) return 0;
    const Loop loop = run_input_loop(s, mode, x, y, nmax, wait);
    if (!loop.alive) return 0;
    const WindowSet *set = screen_set(s);
    *count = set->win_point_count;
    *overflow = set->win_point_overflow;
    qqGetScrollPosition(s->win_record, x, y, *count, 0);
    return *overflow;
}

void band_loop(PlotState *s, int mode, int *x1, int *y1, int *x2, int *y2, const char *wait)
{
    *x1 = *y1 = *x2 = *y2 = 0;
    WindowSet *set = screen_set(s);
    VxWindow *w = input_window(set);
    if (w == nullptr) return;
    vx_ws_raise(w);
    int32_t px, py;
    if (vx_ws_query_pointer(w, &px, &py) && inside_x(set, w, px) && inside_y(set, w, py))
        qqSetCursor(w, set->win_input_cursor);
    int32_t unused = 0;
    const Loop loop = run_input_loop(s, mode, &unused, &unused, 0, wait);
    if (!loop.completed) return;
    int32_t x[2] = {set->win_band_x1, set->win_band_x2};
    int32_t y[2] = {set->win_band_y1, set->win_band_y2};
    qqGetScrollPosition(s->win_record, x, y, 2, 0);
    *x1 = x[0];
    *y1 = y[0];
    *x2 = x[1];
    *y2 = y[1];
}

// ---- Units --------------------------------------------------------------------

int held_int(double v)
{
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

double resolution(const PlotState *s) { return s->dev_resolution > 0 ? s->dev_resolution : 1.0; }

// Pixel to plot units: the nearest plot unit.
int to_plot(const PlotState *s, int v) { return held_int(std::floor(v / resolution(s) + 0.5)); }
// Plot units to pixel, truncated after adding a half.
int to_pixel(const PlotState *s, int v) { return held_int(v * resolution(s) + 0.5); }

void to_plot_units(const PlotState *s, int *v, int n)
{
    if (s->win_cursor_units != 0) return;
    for (int i = 0; i < n; ++i) v[i] = to_plot(s, v[i]);
}

// The checks of the input routines: levels 1..3 under name and a screen
// device (else error 161).
PlotState *input_state(const char *name)
{
    PlotState *s = jqqlev(1, 3, name);
    if (s == nullptr) return nullptr;
    if (!vx_ops(s)->screen) {
        qqerror(s, Warning::BadOutputDevice, "Bad output device");
        return nullptr;
    }
    return s;
}

// Before a loop: the picture is flushed and shown, and the loop takes the
// shape of csrtyp as its input cursor.
void prepare(PlotState *s)
{
    sendbf();
    qqwext(s, WIN_ATTR_INPUT_CURSOR, s->win_cursor_shape);
}

void list_routine(int mode, const char *name, int *x, int *y, int nmax, int *n, int *overflow)
{
    int count = 0, over = 0;
    PlotState *s = input_state(name);
    if (s != nullptr && nmax > 0 && x != nullptr && y != nullptr) {
        prepare(s);
        const char *wait = mode == kPoints ? "the cursor input of csrpts"
                           : mode == kPath ? "the cursor input of csrmov"
                                           : "the cursor input of csrpol";
        point_loop(s, mode, x, y, nmax, &count, &over, wait);
        to_plot_units(s, x, count);
        to_plot_units(s, y, count);
    }
    if (n != nullptr) *n = count;
    if (overflow != nullptr) *overflow = over;
}

void band_routine(int mode, const char *name, int *x1, int *y1, int *x2, int *y2)
{
    int v[4] = {0, 0, 0, 0};
    PlotState *s = input_state(name);
    if (s != nullptr) {
        prepare(s);
        band_loop(s, mode, &v[0], &v[1], &v[2], &v[3],
                  mode == kRectangle ? "the cursor input of csrrec" : "the cursor input of csrlin");
        to_plot_units(s, v, 4);
    }
    if (x1 != nullptr) *x1 = v[0];
    if (y1 != nullptr) *y1 = v[1];
    if (x2 != nullptr) *x2 = v[2];
    if (y2 != nullptr) *y2 = v[3];
}

} // namespace

// ---- The window procedure's part ------------------------------------------------

bool vx_cursor_event(PlotState *s, VxWindow *w, const VxEvent &e)
{
    WindowSet *set = screen_set(s);
    if (set == nullptr || set->win_input_mode == 0) return false;
    const bool current = w == set->win_hwnd;
    switch (e.kind) {
    case VxEventKind::LButtonDown:
        if (current) left_down(set, w, e.a, e.b);
        return true;
    case VxEventKind::LButtonUp:
        if (current) left_up(set, w, e.a, e.b);
        return true;
    case VxEventKind::MouseMove:
        if (current) mouse_move(set, w, e.a, e.b);
        return true;
    case VxEventKind::RButtonUp:
        // The polygon's lines go before the window procedure ends it as
        // the list of points.
        if (current && set->win_input_mode == kPolygon) {
            erase_bands(set, w);
            vx_ws_release_pointer(w);
        }
        return false;
    case VxEventKind::Destroy:
        // The loop's window goes: the loop ends with nothing.
        if (w == input_window(set)) vx_ws_post_quit();
        return false;
    default: return false;
    }
}

// ---- The loops ---------------------------------------------------------------------

int qqwcu1(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow)
{
    return point_loop(s, kPoints, x, y, nmax, count, overflow, "the cursor input of csrpts");
}

int qqwcu2(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow)
{
    return point_loop(s, kPath, x, y, nmax, count, overflow, "the cursor input of csrmov");
}

int qqwcu7(PlotState *s, int32_t *x, int32_t *y, int nmax, int *count, int *overflow)
{
    return point_loop(s, kPolygon, x, y, nmax, count, overflow, "the cursor input of csrpol");
}

void qqwcu3(PlotState *s, int *x, int *y)
{
    int32_t px = 0, py = 0;
    int count = 0, overflow = 0;
    point_loop(s, kClick, &px, &py, 1, &count, &overflow, "the cursor input of csrpt1");
    *x = count == 1 ? px : 0;
    *y = count == 1 ? py : 0;
}

void qqwcu5(PlotState *s, int *x1, int *y1, int *x2, int *y2)
{
    band_loop(s, kRectangle, x1, y1, x2, y2, "the cursor input of csrrec");
}

void qqwcu6(PlotState *s, int *x1, int *y1, int *x2, int *y2)
{
    band_loop(s, kLine, x1, y1, x2, y2, "the cursor input of csrlin");
}

void qqwcu4(PlotState *s, int *x, int *y, int *key, const int *mode)
{
    *key = 0;
    WindowSet *set = screen_set(s);
    VxWindow *w = input_window(set);
    if (w == nullptr) return;
    const int m = *mode;
    WindowRecord *r = s->win_record;
    if (m == kPosStan || m == kPosSet) {
        int32_t px = *x, py = *y;
        qqGetScrollPosition(r, &px, &py, 1, 1);
        px = std::clamp(px, std::min(r->dev_clip_rect[0], r->dev_clip_rect[2]),
                        std::max(r->dev_clip_rect[0], r->dev_clip_rect[2]));
        py = std::clamp(py, std::min(r->dev_clip_rect[1], r->dev_clip_rect[3]),
                        std::max(r->dev_clip_rect[1], r->dev_clip_rect[3]));
        vx_ws_warp_pointer(w, px, py);
        if (m == kPosSet) return;
    }
    vx_ws_raise(w);
    const auto read_pointer = [&] {
        int32_t px, py;
        if (!vx_ws_query_pointer(w, &px, &py)) return;
        qqGetScrollPosition(r, &px, &py, 1, 0);
        *x = px;
        *y = py;
    };
    if (m == kPosGet || m == kPosKey) {
        if (m == kPosGet) read_pointer();
        *key = set->win_key_code;
        if (m == kPosKey && (*key == kLeftButtonCode || *key == kRightButtonCode)) *key = 0;
        set->win_key_code = 0;
        return;
    }
    set->win_key_code = -1;
    int32_t unused = 0;
    const Loop loop = run_input_loop(s, kKey, &unused, &unused, 0, "the cursor input of csrpos");
    *key = set->win_key_code;
    if (loop.completed) read_pointer();
}

// ---- Helpers of the driver ------------------------------------------------------------

void qqSetCursor(VxWindow *w, int shape)
{
    if (shape < VX_CURSOR_CROSS || shape > VX_CURSOR_UP_ARROW) return;
    vx_ws_set_cursor(w, shape);
}

void qqDrawBox(VxWindow *w, int x1, int y1, int x2, int y2, int line)
{
    vx_ws_invert_band(w, x1, y1, x2, y2, line != 0);
}

void qqGetScrollPosition(WindowRecord *r, int32_t *x, int32_t *y, int n, int subtract)
{
    if (r == nullptr || r->win_set == nullptr || n <= 0) return;
    const WindowSet *set = r->win_set;
    const WindowSlot &slot = set->win_slots[set->win_current_slot];
    // Only an outside window with scroll bars shows its picture scrolled.
    if (set->win_external_window_on == 0 || slot.slot_scrolled == 0 || slot.slot_hwnd == nullptr) return;
    const VxWindow *w = slot.slot_hwnd;
    int dx = vx_scroll_offset(w->scroll_h.position, w->scroll_h.minimum, w->scroll_h.maximum, slot.slot_pixmap_width,
                              slot.slot_client_width);
    int dy = vx_scroll_offset(w->scroll_v.position, w->scroll_v.minimum, w->scroll_v.maximum, slot.slot_pixmap_height,
                              slot.slot_client_height);
    if (subtract == 1) {
        dx = -dx;
        dy = -dy;
    }
    for (int i = 0; i < n; ++i) {
        x[i] += dx;
        y[i] += dy;
    }
}

// ---- Public routines ------------------------------------------------------------------

extern "C" {

VXL_API void csrpts(int *x, int *y, int nmax, int *n, int *overflow)
{
    list_routine(kPoints, "csrpts", x, y, nmax, n, overflow);
}

VXL_API void csrmov(int *x, int *y, int nmax, int *n, int *overflow)
{
    list_routine(kPath, "csrmov", x, y, nmax, n, overflow);
}

VXL_API void csrpol(int *x, int *y, int nmax, int *n, int *overflow)
{
    list_routine(kPolygon, "csrpol", x, y, nmax, n, overflow);
}

VXL_API void csrpt1(int *x, int *y)
{
    int v[2] = {0, 0};
    PlotState *s = input_state("csrpt1");
    if (s != nullptr) {
        prepare(s);
        qqwcu3(s, &v[0], &v[1]);
        to_plot_units(s, v, 2);
    }
    if (x != nullptr) *x = v[0];
    if (y != nullptr) *y = v[1];
}

VXL_API void csrlin(int *x1, int *y1, int *x2, int *y2) { band_routine(kLine, "csrlin", x1, y1, x2, y2); }

VXL_API void csrrec(int *x1, int *y1, int *x2, int *y2) { band_routine(kRectangle, "csrrec", x1, y1, x2, y2); }

VXL_API int csrpos(int *x, int *y)
{
    PlotState *s = input_state("csrpos");
    if (s == nullptr) return -1;
    if (x == nullptr || y == nullptr) return -1;
    prepare(s);
    const bool plot_units = s->win_cursor_units == 0;
    int px = plot_units ? to_pixel(s, *x) : *x;
    int py = plot_units ? to_pixel(s, *y) : *y;
    const int px0 = px, py0 = py;
    int key = 0;
    const int mode = s->win_cursor_pos_mode;
    qqwcu4(s, &px, &py, &key, &mode);
    // A pointer that stayed on its pixel gives back the caller's own
    // coordinates, not their rounded copies.
    if (plot_units && px != px0) *x = to_plot(s, px);
    if (plot_units && py != py0) *y = to_plot(s, py);
    if (!plot_units) {
        *x = px;
        *y = py;
    }
    return key;
}

VXL_API int csrkey(void)
{
    PlotState *s = input_state("csrpos");
    if (s == nullptr) return -1;
    int x = 0, y = 0, key = 0;
    const int mode = kPosKey;
    qqwcu4(s, &x, &y, &key, &mode);
    return key;
}

VXL_API void csruni(const char *keyword)
{
    PlotState *s = chkini("csruni");
    const int i = jqqind(s, "PLOT+PIXE", 2, keyword);
    if (i > 0) s->win_cursor_units = i - 1;
}

VXL_API void csrtyp(const char *keyword)
{
    PlotState *s = chkini("csrtyp");
    const int i = jqqind(s, "NONE+CROS+ARRO+VARR", 4, keyword);
    if (i > 0) s->win_cursor_shape = i - 1;
}

VXL_API void csrmod(const char *keyword, const char *option)
{
    PlotState *s = chkini("csrmod");
    if (!vx_option_key(s, option, "POS")) return;
    const int i = jqqind(s, "STAN+SET +READ+GET ", 4, keyword);
    if (i > 0) s->win_cursor_pos_mode = i - 1;
}

VXL_API void setcsr(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "setcsr");
    if (s == nullptr) return;
    const int i = jqqind(s, "CROS+ARRO+VARR", 3, keyword);
    if (i == 0 || !vx_ops(s)->screen) return;
    qqwext(s, WIN_ATTR_CLASS_CURSOR, i);
}

} // extern "C"
