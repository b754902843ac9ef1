// Windows fonts of the screen windows (font kind 2): the font of the
// current window, its measures and its characters, through the platform's
// font back end. WMF and EMF measure with the same fonts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gui/screen/window_fonts.h"
#include "kernel/window_record.h"
#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/hardware_fonts.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/font_backend.h"
#include "platform/gl_facade.h"
#include "platform/window_system.h"

namespace {

constexpr int kWidthEntries = 233;  // codes 32..264
constexpr int kFaceLength = 31;
constexpr int kGlLists = 256;       // characters 0..255 on OpenGL windows

bool contains(const char *text, const char *part) { return std::strstr(text, part) != nullptr; }

// The face a font name asks for.
void face_of(const char *name, char *face)
{
    if (contains(name, "Arial") && !contains(name, "Unicode"))
        qqscpy(face, "Arial", kFaceLength);
    else if (contains(name, "Courier"))
        qqscpy(face, "Courier", kFaceLength);
    else if (contains(name, "Times"))
        qqscpy(face, "Times", kFaceLength);
    else
        qqscpy(face, name, kFaceLength);
}

WindowSet *window_set(PlotState *s)
{
    WindowRecord *r = vx_window_record(s);
    if (r->win_set == nullptr) qqInitGlobalVar(r, 2);
    return r->win_set;
}

VxFont *current_font(const PlotState *s)
{
    const WindowRecord *r = s->win_record;
    return (r != nullptr && r->win_set != nullptr) ? r->win_set->font_win_handle : nullptr;
}

// The OpenGL contexts of the thread with the number of the font whose
// lists they hold. Fonts are numbered as they are made, so a number names
// one font for good; a context made anew at the address of a gone one is
// told apart by vx_gl_font_lists' new_context.
struct Built {
    VxGlContext *context;
    uint64_t font;
};
thread_local std::vector<Built> t_built;
thread_local uint64_t t_font_number = 0;

// A character of the window font on an OpenGL window: its list, with the
// base line where the other windows draw it, ascent below the top of the
// cell at (x, y) (the lists cover codes 0 to 255; others draw nothing).
void draw_gl_char(WindowRecord *r, VxFont *font, int code, int x, int y)
{
    const WindowSet *set = r->win_set;
    const int32_t base = set->font_win_metrics[3];
    const VxGlCalls *gl = vx_gl();
    if (gl == nullptr || base <= 0 || code < 0 || code >= kGlLists) return;
    VxFontMetrics m;
    vx_font_metrics(font, &m);
    const double degrees = set->font_win_metrics[1];
    const double a = degrees * 3.14159265358979323846 / 180.0;
    // Device pixels run downwards, OpenGL's upwards from the bottom edge.
    const double ox = x + m.ascent * std::sin(a), oy = r->dev_pixel_height - (y + m.ascent * std::cos(a));
    gl->call_list(static_cast<uint32_t>(base + code), static_cast<float>(ox), static_cast<float>(oy),
                  static_cast<float>(std::max(set->font_win_metrics[2], 1)), static_cast<float>(degrees));
}

} // namespace

void qqwfnt(PlotState *s, const char *name, int size, int angle, int16_t *widths, int coding, int *status)
{
    *status = 1;
    WindowSet *set = window_set(s);
    const bool gl = s->win_record->win_opengl != 0;
    char face[kFaceLength + 1];
    face_of(name, face);
    // Whole turns dropped first: tenths of any angle fit.
    VxFontRequest request{face, size, gl ? 0 : (angle % 360) * 10, contains(name, "Bold"), contains(name, "Italic")};
    // The same font asked for again stays, with the display lists an
    // OpenGL window built of it (a new angle there turns the lists).
    VxFont *font = set->font_win_handle;
    if (set->font_win_selected == 0 || !vx_font_serves(font, request)) {
        font = vx_font_create(request);
        if (font == nullptr) return;
        // The window's earlier font goes; the one it had before the
        // library's first font is the window's own and stays.
        vx_font_destroy(set->font_win_handle);
        set->font_win_handle = font;
        set->font_win_selected = 1;
        ++t_font_number;
    }
    VxFontMetrics m;
    vx_font_metrics(font, &m);
    set->font_win_metrics[0] = m.internal_leading + m.external_leading;
    set->font_win_metrics[1] = angle;
    set->font_win_metrics[2] = size;
    for (int i = 0; i < kWidthEntries; ++i) {
        const long w = 10L * vx_font_extent(font, qqGetCodingISO(32 + i, coding, 1));
        widths[i] = static_cast<int16_t>(w > 32767 ? 32767 : w);
    }
    if (gl) vx_gl_font_lists(s->win_record, false);
    *status = 0;
}

void vx_gl_font_lists(WindowRecord *r, bool new_context)
{
    WindowSet *set = r->win_set;
    VxFont *font = set != nullptr && set->font_win_selected != 0 ? set->font_win_handle : nullptr;
    const VxGlCalls *gl = vx_gl();
    if (font == nullptr || gl == nullptr) return;
    // A context that holds the lists of this font already keeps them: a
    // window selected again costs no new outlines.
    VxGlContext *context = vx_ws_gl_current();
    const auto built = std::find_if(t_built.begin(), t_built.end(), [&](const Built &b) { return b.context == context; });
    if (!new_context && built != t_built.end() && built->font == t_font_number) return;
    if (built != t_built.end())
        built->font = t_font_number;
    else {
        // Entries of contexts long gone drop out; a live context that lost
        // its entry only builds its lists once more.
        if (t_built.size() >= 64) t_built.erase(t_built.begin());
        t_built.push_back(Built{context, t_font_number});
    }
    // One set of list names serves every context: each context has lists
    // of its own under the same names.
    if (set->font_win_metrics[3] <= 0) set->font_win_metrics[3] = static_cast<int32_t>(gl->gen_lists(kGlLists));
    const int32_t base = set->font_win_metrics[3];
    if (base <= 0) return;
    // The lists hold the outlines in units of the font's size.
    const float unit = 1.0f / static_cast<float>(std::max(set->font_win_metrics[2], 1));
    std::vector<float> xy;
    std::vector<int32_t> counts;
    for (int code = 0; code < kGlLists; ++code) {
        if (!vx_font_outline(font, code, &xy, &counts)) counts.clear();
        for (float &v : xy) v *= unit;
        gl->outline_list(static_cast<uint32_t>(base + code), xy.data(), counts.data(),
                         static_cast<int32_t>(counts.size()));
    }
}

void qqwcha(PlotState *s, int code, int x, int y, int coding)
{
    VxFont *font = current_font(s);
    WindowRecord *r = s->win_record;
    if (font == nullptr) return;
    WindowSet *set = r->win_set;
    // A character is placed by the top of its cell: the leading above the
    // letters is moved out against the text direction.
    const double a = set->font_win_metrics[1] * 3.14159265358979323846 / 180.0;
    const int leading = set->font_win_metrics[0];
    const int gx = static_cast<int>(std::lround(x - leading * std::sin(a)));
    const int gy = static_cast<int>(std::lround(y - leading * std::cos(a)));
    if (r->win_opengl != 0) {
        draw_gl_char(r, font, qqGetCodingISO(code, coding, 1), gx, gy);
        return;
    }
    // A palette screen's pixels hold palette slots.
    const VxSurface *dc = set->win_draw_dc;
    const uint32_t colour = dc != nullptr && dc->bytes_per_pixel == 1 ? r->win_colour_pixel : set->win_colour;
    vx_font_draw(font, set->win_draw_dc, qqGetCodingISO(code, coding, 1), gx, gy, colour, r->dev_clip_rect);
}

void qqwcln(PlotState *s, int code, int coding, int *width)
{
    VxFont *font = current_font(s);
    *width = font != nullptr ? 10 * vx_font_extent(font, qqGetCodingISO(code, coding, 1)) : 0;
}

namespace {

// The kernel's font table reaches the Windows fonts here, in the text
// angle and coding of the state record.
void load_window_font(PlotState *s, const char *name, int, int size, int16_t *widths, int *status)
{
    qqwfnt(s, name, size, s->text_angle, widths, s->text_coding, status);
}

void draw_window_char(PlotState *s, int code, int x, int y, double) { qqwcha(s, code, x, y, s->text_coding); }

void window_char_width(PlotState *s, int code, int *width) { qqwcln(s, code, s->text_coding, width); }

constexpr HardwareFontOps kWindowFonts{
    .load = load_window_font,
    .draw = draw_window_char,
    .width = window_char_width,
};

const bool g_font_registered = vx_register_font_kind(FONTS_WINDOWS, &kWindowFonts);

} // namespace
