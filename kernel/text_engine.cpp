// The text road: decoding, layout of the codes along the pen, the character
// step with its choice of font kind, the text box (background, frame,
// blanking region) and measuring, which runs the same layout with drawing
// switched off.
#include "kernel/text_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/numfmt.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_features.h"
#include "kernel/units.h"
#include "kernel/utf8.h"
#include "kernel/vector_fonts.h"

namespace {

constexpr int kMaxCodes = 256;
constexpr int kAlphabets = 6;
constexpr int kWidthEntries = 233;  // font_char_widths: codes 32..264

// PostScript font modes (psmode) that substitute the Symbol font for the
// Greek alphabet and an italic font for the italic alphabet.
constexpr int kPsModeGreek = 1, kPsModeItalic = 2, kPsModeBoth = 3;

// ---- Drawing vector glyphs ---------------------------------------------------

void sink_move(PlotState *s, double x, double y) { qqmove(s, x, y); }
void sink_draw(PlotState *s, double x, double y) { qqdraw(s, x, y); }
void sink_fill(PlotState *s, const double *, const double *, int n) { shdfll(s, n); }
constexpr GlyphSink kDrawSink{sink_move, sink_draw, sink_fill};

// ---- Pen ---------------------------------------------------------------------------

void pen_along(PlotState *s, double d)
{
    s->text_pen_pos[0] += d * s->text_angle_cos;
    s->text_pen_pos[1] -= d * s->text_angle_sin;
}

// Moves the pen d plot units up from the base line (down for d < 0).
void pen_up(PlotState *s, double d)
{
    s->text_pen_pos[0] -= d * s->text_angle_sin;
    s->text_pen_pos[1] -= d * s->text_angle_cos;
}

// Distance from the start of the text to the end of the last character
// (the pen less the gap that follows it).
double pen_distance(const PlotState *s)
{
    const double g = s->text_advance;
    const double dx = s->text_pen_pos[0] - g * s->text_angle_cos - s->text_start_pos[0];
    const double dy = s->text_pen_pos[1] + g * s->text_angle_sin - s->text_start_pos[1];
    return std::sqrt(dx * dx + dy * dy);
}

// ---- Decoding and the per-string state --------------------------------------------

// The codes of one text, after the European shift conversion, for as long
// as the object lives: in text_codes while they fit its 256 codes, the room
// of every text a caller hands over. A text that the library made from a
// number while a WholeTexts scope is open may be longer: its codes then
// live on the heap, as many as the text has bytes at most, and
// text_long_codes points to them. The pointer of an enclosing text is put
// back at the end, so that a text measured while another is laid out (a
// background's box) leaves the other's codes alone.
class TextCodes {
public:
    TextCodes(PlotState *s, const char *text) : s_(s), enclosing_(s->text_long_codes)
    {
        s->text_long_codes = nullptr;
        if (text == nullptr) return;
        int32_t *codes = s->text_codes;
        int room = kMaxCodes;
        if (s->text_whole_depth > 0) {
            const size_t bytes = std::strlen(text);
            if (bytes > static_cast<size_t>(kMaxCodes) && bytes < static_cast<size_t>(INT_MAX)) {
                long_codes_.resize(bytes);
                codes = long_codes_.data();
                room = static_cast<int>(bytes);
                s->text_long_codes = codes;
            }
        }
        int n = jqqutf(s, text, codes, room, s->text_coding);
        if (n < 1) return;
        strsft(s, codes, &n);
        n_ = n;
    }
    ~TextCodes() { s_->text_long_codes = enclosing_; }
    TextCodes(const TextCodes &) = delete;
    TextCodes &operator=(const TextCodes &) = delete;

    // 0 when nothing is to be drawn.
    int count() const { return n_; }

private:
    PlotState *s_;
    int32_t *enclosing_;
    std::vector<int32_t> long_codes_;
    int n_ = 0;
};

const int32_t *current_codes(const PlotState *s)
{
    return s->text_long_codes != nullptr ? s->text_long_codes : s->text_codes;
}

} // namespace

void start_text(PlotState *s, int n, int measure)
{
    s->text_last_char_fallback = -1;
    s->text_code_n = n;
    s->text_measure_only = measure;
    s->font_params_alphabet = 0;
    s->text_start_height = s->text_height;
    if (s->font_kind == 1 && s->font_ps_mode != 0) {
        // The base font, without the suffix of its re-encoded form.
        qqscpy(s->font_ps_saved_name, s->font_name, sizeof s->font_ps_saved_name - 1);
        const size_t len = std::strlen(s->font_ps_saved_name);
        constexpr size_t kSuffix = 7;  // "-German"
        if (len >= kSuffix && std::strcmp(s->font_ps_saved_name + len - kSuffix, "-German") == 0)
            s->font_ps_saved_name[len - kSuffix] = '\0';
        s->font_ps_saved_index = static_cast<uint8_t>(s->font_ps_index);
    }
    s->text_alphabet = s->text_base_alphabet = s->text_default_alphabet;
    s->text_shift_active = 0;
    s->text_start_colour = s->colour_current;
    s->text_cur_fixed = s->text_fixed_on;
    // A character spacing or fixed pitch of any size is accepted. One
    // beyond the page's width plus height, counted in text heights, sets
    // the characters pages apart, and it is held there: the characters'
    // places and the widths measured from them are the same for every
    // larger one, an infinite one included, and none is infinite or NaN.
    s->text_cur_fixed_value = vx_held_spacing(s, s->text_fixed_value);
    s->text_cur_spacing = vx_held_spacing(s, s->text_spacing);
    s->text_cur_width_factor = s->text_width_factor;
    s->text_cur_slant = s->text_slant;
    s->text_script_offset = s->text_raise_offset = 0.0;
}

namespace {

void clear_marks(PlotState *s)
{
    if (s->text_mixed_alphabets_on == 0) return;
    for (double &m : s->text_marks) m = 0.0;
}

void restore_height_and_colour(PlotState *s)
{
    if (s->text_height != s->text_start_height) text_set_height(s, s->text_start_height);
    if (s->colour_current != s->text_start_colour) qqsclr(s, s->text_start_colour);
}

void restore_ps_font(PlotState *s)
{
    if (s->font_ps_substituted == 0) return;
    ps_font_restore(s);
    s->font_ps_substituted = 0;
}

// ---- Layout -----------------------------------------------------------------------

// Which kinds of script characters a text holds.
struct Scripts {
    bool exponent = false, index = false;
    int kinds() const { return (exponent ? 1 : 0) + (index ? 1 : 0); }
};

bool control_chars_on(const PlotState *s) { return s->tex_mode != 1 && s->text_mixed_alphabets == 1; }

int control_char(const PlotState *s, int i) { return static_cast<unsigned char>(s->text_control_chars[i]); }

Scripts scan_scripts(const PlotState *s)
{
    Scripts seen;
    if (!control_chars_on(s)) return seen;
    const int32_t *codes = current_codes(s);
    for (int i = 0; i < s->text_code_n; ++i) {
        if (codes[i] == control_char(s, 0)) seen.exponent = true;
        if (codes[i] == control_char(s, 1)) seen.index = true;
    }
    return seen;
}

// Lays out text_codes from the pen: every code through alfcha, with the
// exponent, index and reset characters when the control characters are on.
// Drawing moves the pen up and down for scripts; measuring only changes the
// height, so that the pen stays on the base line. Returns the largest
// distance of a character's end from the start of the text.
double lay_out(PlotState *s, bool shift, Scripts *seen)
{
    const bool control = control_chars_on(s);
    const int exponent = control_char(s, 0), index = control_char(s, 1), reset = control_char(s, 2);
    double longest = 0.0, up = 0.0;  // up: how far scripts have moved the pen
    const int32_t *codes = current_codes(s);
    for (int i = 0; i < s->text_code_n; ++i) {
        const int c = codes[i];
        if (control && c == exponent) {
            seen->exponent = true;
            const double d = s->text_height * s->text_script_shift;
            if (shift) {
                pen_up(s, d);
                up += d;
            }
            text_set_height(s, nintqq(s->text_height * s->text_script_size));
        } else if (control && c == index) {
            seen->index = true;
            text_set_height(s, nintqq(s->text_height * s->text_script_size));
            const double d = s->text_height * s->text_script_shift;
            if (shift) {
                pen_up(s, -d);
                up -= d;
            }
        } else if (control && c == reset) {
            text_set_height(s, s->text_start_height);
            pen_up(s, -up);
            up = 0.0;
        } else {
            alfcha(s, c);
            const double d = pen_distance(s);
            if (d > longest) longest = d;
        }
    }
    pen_up(s, -up);
    return longest;
}

// The formula notation: the check pass with drawing suppressed, then, when
// it found no error, the layout pass from the same pen (drawn unless
// measuring). Returns false after a syntax error.
bool lay_out_formula(PlotState *s, bool measuring)
{
    const int mixed = s->text_mixed_alphabets_on;
    s->text_mixed_alphabets_on = 0;
    s->text_measure_only = 1;
    s->tex_pos = 0;
    const double px = s->text_pen_pos[0], py = s->text_pen_pos[1];
    const int error = qqparse(s, 1);
    if (!measuring) s->text_measure_only = 0;
    s->font_params_alphabet = 0;
    restore_height_and_colour(s);
    if (error == 0) {
        s->tex_pos = 0;
        s->text_pen_pos[0] = px;
        s->text_pen_pos[1] = py;
        // The layout pass reads the text the measuring pass accepted.
        (void)qqparse(s, 0);
    }
    s->text_mixed_alphabets_on = mixed;
    return error == 0;
}

// Message 193 for a point outside the page: "Startpoint" or "Endpoint".
void check_on_page(PlotState *s, const char *which, int x, int y)
{
    if (s->contour_label_in_progress != 0 || s->plot3d_plane_state != 0) return;
    if (x >= 0 && x <= s->page_width && y >= 0 && y <= s->page_height) return;
    char line[64], num[16];
    qqscpy(line, which, 63);
    qqscat(line, " (", 63);
    qqicha(x, num, sizeof num, 5, 0);
    qqscat(line, num, 63);
    qqscat(line, "/", 63);
    qqicha(y, num, sizeof num, 5, 0);
    qqscat(line, num, 63);
    qqscat(line, ") out of page", 63);
    qqerror(s, Warning::PointOutOfPage, line);
}

// ---- The text box ---------------------------------------------------------------

// A box in the text direction: upper left corner, width and height.
struct TextBox {
    int x, y, w, h;
};

// The box around text placed at (x, y) (without origin) with `kinds`
// kinds of script characters: margins of m on every side, and the room of
// the script characters e on top.
TextBox text_box(PlotState *s, const char *text, int x, int y, int kinds)
{
    int up, down, length;
    qqgmsg(s, text, &up, &down, &length);
    const double h = s->text_height;
    // Any line spacing is accepted, so a margin may be of any size or
    // sign. One beyond the page's width and height plus the text's own
    // extent puts every edge off the page for text placed on it, so it is
    // held there: such a frame shows nothing either way (on a 3D plane seen
    // in perspective it is one frame of that size), and the box's corners
    // stay a page's size from the text, far inside the int range, instead
    // of saturating it. A margin that is not a number is none.
    const double reach = std::fabs(static_cast<double>(length)) + std::fabs(static_cast<double>(up)) +
                         std::fabs(static_cast<double>(down)) + h;
    const double m = vx_held_spacing(s, (s->text_line_spacing - 1.0) * h, reach);
    // The top edge's margin is m + e, held in the same way.
    const double limit = static_cast<double>(s->page_width) + s->page_height + reach;
    const double e = (s->text_script_size + s->text_script_shift - 1.0) * h * kinds;
    const double held_e = e == e ? std::clamp(e, -limit - m, limit - m) : 0.0;
    const double d = -m - (up - h) - held_e;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    TextBox b;
    b.x = sat_int(x - m * ca + d * sa);
    b.y = sat_int(y + m * sa + d * ca);
    b.w = sat_int(2.0 * m + length);
    b.h = sat_int(up + 2.0 * m + down + held_e);
    return b;
}

void fill_background(PlotState *s, const TextBox &b)
{
    double x[4] = {0.0, 0.0, b.w - 1.0, b.w - 1.0};
    double y[4] = {0.0, b.h - 1.0, b.h - 1.0, 0.0};
    trfro2(x, y, 4, -s->text_angle_sin, s->text_angle_cos);
    for (int i = 0; i < 4; ++i) {
        x[i] += b.x;
        y[i] += b.y;
    }
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    if (colour != s->text_background) qqsclr(s, s->text_background);
    if (pattern != 16) qqshdpat(s, 16);
    dareaf(s, x, y, 4);
    if (pattern != 16) qqshdpat(s, pattern);
    if (colour != s->text_background) qqsclr(s, colour);
}

void frame_and_shield(PlotState *s, const char *text, int x, int y, const Scripts &seen)
{
    const bool shield = s->shield_auto_on[0] != 0;
    if (!shield && s->text_box_frame == 0) return;
    const TextBox b = text_box(s, text, x, y, seen.kinds());
    if (s->text_box_frame != 0) dframe(s, b.x, b.y, b.w, b.h, s->text_box_frame, s->text_angle);
    if (shield) {
        s->shield_object_class = 1;
        text_shield_box(s, b.x, b.y, b.w, b.h, s->text_angle);
        s->shield_object_class = 0;
    }
}

// ---- The character step ----------------------------------------------------------

int font_kind_for(const PlotState *s)
{
    if (s->plot3d_plane_state != 0 || s->coord_transform_on != 0) return 0;
    if (s->font_kind == 2 && vx_ops(s)->screen) return s->image_mode_on != 0 ? 0 : 2;
    return s->font_kind;
}

// Whether a hardware font of kind `kind` draws alphabet k.
bool hardware_alphabet(const PlotState *s, int kind, int k)
{
    if (k == 1) return true;
    if (kind != 1) return false;
    const int mode = s->font_ps_mode;
    if (k == 2) return mode == kPsModeGreek || mode == kPsModeBoth;
    if (k == 4) return mode == kPsModeItalic || mode == kPsModeBoth;
    return false;
}

// The library's Greek letters C, U, c, u sit where the Symbol font has G, Y,
// g, y, and the other way round.
int symbol_font_code(int c)
{
    switch (c) {
    case 67: return 71;
    case 71: return 67;
    case 85: return 89;
    case 89: return 85;
    case 99: return 103;
    case 103: return 99;
    case 117: return 121;
    case 121: return 117;
    default: return c;
    }
}

int width_entry(const PlotState *s, int g)
{
    if (g < 1 || g > kWidthEntries) g = 1;
    return s->font_char_widths[g - 1];
}

double device_units(const PlotState *s, int tenths)
{
    return s->dev_resolution > 0.0 ? tenths / (10.0 * s->dev_resolution) : 0.0;
}

// Width of a PostScript font character from its width-table entry.
double ps_width(const PlotState *s, int g)
{
    if (s->font_ps_ascender <= 0) return 0.0;
    const float scale = 1000.0f / static_cast<float>(s->font_ps_ascender);
    const float size = static_cast<float>(s->text_height * kFontSizePerTenth);
    const float entry = static_cast<float>(width_entry(s, g)) / 40.0f;
    return static_cast<double>(scale) * static_cast<double>(size) * s->text_cur_width_factor *
           static_cast<double>(entry);
}

void draw_ps_char(PlotState *s, int code, double w)
{
    const double x = s->text_pen_pos[0], y = s->text_pen_pos[1];
    const DeviceOps *ops = vx_ops(s);
    if (ops->character != nullptr) ops->character(s, code, x, y, w);
}

// Width and gap of one character of the hardware font kinds 1..3.
void hardware_char(PlotState *s, int kind, int c0, int c, int g, double *w, double *gap)
{
    const double h = s->text_height, sp = s->text_cur_spacing;
    int code = c;
    if (kind == 1) {
        code = c == 264 ? 187 : (c > 186 ? 32 : c);
        *w = ps_width(s, code - 31);
        *gap = (0.1 + sp) * h;
    } else if (kind == 2) {
        int tenths;
        if (s->text_coding == kCodingStan) {
            tenths = width_entry(s, g);
        } else {
            code = c0 < 32 ? 32 : c0;
            tenths = code <= 255 ? width_entry(s, code - 31) : jqqcln(s, code);
        }
        *w = device_units(s, tenths);
        *gap = (0.1 + sp) * h;
    } else {
        *w = device_units(s, width_entry(s, g));
        *gap = std::trunc(((s->dev_resolution < 0.3 ? 0.18 : 0.15) + sp) * h);
    }
    if (s->text_measure_only == 0 && jqqhwc(s, s->text_pen_pos[0], s->text_pen_pos[1], *w / 2, h / 2) == 0) {
        if (kind == 1)
            draw_ps_char(s, code, *w);
        else
            qqchar(s, code, s->text_pen_pos[0], s->text_pen_pos[1], *w);
    }
    if (s->text_cur_fixed == 1) {
        *w = (h - 1) * s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor;
        *gap = h * sp;
    }
}

} // namespace

void alfcha(PlotState *s, int c0)
{
    if (smixal(s, c0, &s->text_alphabet) != 0) return;
    int kind = font_kind_for(s);
    const int before = s->text_alphabet;
    int k = before;
    if (kind != 0 && !hardware_alphabet(s, kind, k)) kind = 0;
    const int c = qqgcod(s, c0, &k);
    if (k < 1 || k > kAlphabets) k = 1;
    if (k != before && (kind == 1 || kind == 3) && k != 1) kind = 0;
    // A character that the device's standard fonts lack comes from the
    // vector font.
    if (c == 264 && kind == 1 && vx_ops(s)->lacks_glyph_264) kind = 0;
    const int code = (kind == 1 && k == 2) ? symbol_font_code(c) : c;

    int g = code - 31;
    if (g < 1 || g > s->font_alphabet_char_count[k - 1]) g = 1;
    s->text_special_glyph = 0;
    salfpa(s, k);

    double w = 0.0, gap = 0.0;
    if (kind == 0) {
        w = vector_glyph(s, k, g, s->text_measure_only != 0 ? nullptr : &kDrawSink);
        gap = s->text_advance;
    } else if (kind == 4) {
        qqttfc(s, s->text_coding == kCodingStan ? c : c0, s->text_pen_pos[0], s->text_pen_pos[1], &w);
        gap = s->text_cur_fixed == 1 ? s->text_height * s->text_cur_spacing
                                     : (0.18 + s->text_cur_spacing) * s->text_height;
    } else {
        hardware_char(s, kind, c0, code, g, &w, &gap);
    }
    pen_along(s, gap + w);
    s->text_advance = gap;
    s->text_alphabet = before;
}

void qqmess(PlotState *s, const char *text, int x, int y)
{
    const TextCodes decoded(s, text);
    const int n = decoded.count();
    if (n < 1) return;
    const double h = s->text_height;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const bool resume = x == 999 && y == 999;
    // The box of a continued text lies where the text really starts.
    int bx = x, by = y;
    if (resume) {
        bx = nintqq(s->text_pen_pos[0] - (h - 1) * sa - s->origin_x);
        by = nintqq(s->text_pen_pos[1] - (h - 1) * ca - s->origin_y);
    }
    if (s->text_background != -1) {
        // The box measures the text again, into text_codes: codes kept
        // there are saved; whole codes on the heap stay where they are.
        int32_t codes[kMaxCodes];
        const bool in_state = s->text_long_codes == nullptr;
        if (in_state) std::memcpy(codes, s->text_codes, sizeof(int32_t) * n);
        s->text_code_n = n;
        const Scripts scripts = scan_scripts(s);
        fill_background(s, text_box(s, text, bx, by, scripts.kinds()));
        if (in_state) std::memcpy(s->text_codes, codes, sizeof(int32_t) * n);
    }

    start_text(s, n, 0);
    if (!resume) {
        const double X = static_cast<double>(x) + s->origin_x, Y = static_cast<double>(y) + s->origin_y;
        s->text_pen_pos[0] = s->text_start_pos[0] = X + (h - 1) * sa;
        s->text_pen_pos[1] = s->text_start_pos[1] = Y + (h - 1) * ca;
        clear_marks(s);
        check_on_page(s, "Startpoint", sat_int(X), sat_int(Y));
    }

    Scripts seen;
    if (s->tex_mode == 1)
        lay_out_formula(s, false);
    else
        lay_out(s, true, &seen);

    const double g = s->text_advance;
    check_on_page(s, "Endpoint", nintqq(s->text_pen_pos[0] - g * ca), nintqq(s->text_pen_pos[1] + g * sa));
    restore_height_and_colour(s);
    frame_and_shield(s, text, bx, by, seen);
    restore_ps_font(s);
}

double vx_held_spacing(const PlotState *s, double length, double reach)
{
    const double limit = static_cast<double>(s->page_width) + s->page_height + reach;
    return length == length ? std::clamp(length, -limit, limit) : 0.0;
}

int text_measure(PlotState *s, const char *text)
{
    const TextCodes decoded(s, text);
    const int n = decoded.count();
    if (n < 1) return 0;
    const double pen[2] = {s->text_pen_pos[0], s->text_pen_pos[1]};
    const double start[2] = {s->text_start_pos[0], s->text_start_pos[1]};
    const int measure = s->text_measure_only;
    char ps_name[sizeof s->font_ps_saved_name];
    std::memcpy(ps_name, s->font_ps_saved_name, sizeof ps_name);
    const uint8_t ps_index = s->font_ps_saved_index;

    start_text(s, n, 1);
    s->text_pen_pos[0] = s->text_pen_pos[1] = 0.0;
    s->text_start_pos[0] = s->text_start_pos[1] = 0.0;
    double length = 0.0;
    if (s->tex_mode == 1) {
        if (lay_out_formula(s, true)) length = pen_distance(s);
    } else {
        clear_marks(s);
        Scripts seen;
        length = lay_out(s, false, &seen);
    }

    restore_height_and_colour(s);
    s->text_pen_pos[0] = pen[0];
    s->text_pen_pos[1] = pen[1];
    s->text_start_pos[0] = start[0];
    s->text_start_pos[1] = start[1];
    s->text_measure_only = measure;
    std::memcpy(s->font_ps_saved_name, ps_name, sizeof ps_name);
    s->font_ps_saved_index = ps_index;
    restore_ps_font(s);
    return nintqq(length);
}

void text_place(PlotState *s, const char *text, int x, int y)
{
    if (!(x == 999 && y == 999)) y = jqqyvl(s, y);
    double dx = 0.0, dy = 0.0;
    if (s->text_just_h == 1) dx = text_measure(s, text) * 0.5;
    if (s->text_just_h == 2) dx = text_measure(s, text);
    if (s->text_just_v == 1) dy = s->text_height * 0.5;
    if (s->text_just_v == 2) dy = s->text_height;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    // Rounded to the nearest unit also left of and above the page.
    qqmess(s, text, nintqq(x - dx * ca - dy * sa), nintqq(y + dx * sa - dy * ca));
}

void text_user_position(PlotState *s, double x, double y, int *nx, int *ny)
{
    if (std::fabs(x - 999.0) < 0.1 && std::fabs(y - 999.0) < 0.1) {
        *nx = *ny = 999;
        return;
    }
    double px, py;
    qqpos2(s, x, y, &px, &py);
    // Rounded to the nearest unit also left of and above the page.
    *nx = nintqq(px);
    *ny = nintqq(py);
}

void dtext(PlotState *s, const char *text, int x, int y, int angle, int height)
{
    const int saved_height = s->text_height, saved_angle = s->text_angle;
    if (height != saved_height) text_set_height(s, height);
    if (angle != saved_angle) text_set_angle(s, angle);
    if (x == 999 && y == 999) x = 1000;
    qqmess(s, text, x, y);
    if (height != saved_height) text_set_height(s, saved_height);
    if (angle != saved_angle) text_set_angle(s, saved_angle);
}

void dnumqq(PlotState *s, double value, int ndig, int x, int y)
{
    const WholeTexts whole(s);
    qqmess(s, vx_real_text(value, ndig).c_str(), x, y);
}

WholeTexts::WholeTexts(PlotState *s) : s_(s) { ++s->text_whole_depth; }

WholeTexts::~WholeTexts() { --s_->text_whole_depth; }

void qqgmsg(PlotState *s, const char *text, int *up, int *down, int *length)
{
    *length = text_measure(s, text);
    if (s->tex_mode == 1 && *length != 0) {
        *up = sat_int(0.5 + s->tex_extent_high);
        *down = sat_int(0.5 - s->tex_extent_low);
    } else {
        *up = s->text_height;
        *down = 0;
    }
}

void text_set_height(PlotState *s, int h)
{
    s->text_height = h;
    s->font_params_alphabet = 0;
    if (s->text_measure_only != 0) return;
    if (s->font_kind == 1) ps_font_height(s);
    if (s->font_kind == 2 || s->font_kind == 3) hw_font_refresh(s);
}

void text_set_angle(PlotState *s, int a)
{
    s->text_angle = a;
    const double r = a * s->coord_deg_to_rad;
    s->text_angle_sin = std::sin(r);
    s->text_angle_cos = std::cos(r);
    if (s->font_kind == 2) hw_font_refresh(s);
}

int jqqhwc(PlotState *s, double x, double y, double w2, double h2)
{
    // Only contour labels clip their hardware characters, and only against a
    // circular clipping window that is switched on.
    if (s->contour_labels_active == 0 || s->clip_circle_on == 0) return 0;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const double dx = x + w2 * ca - h2 * sa - s->clip_circle[0];
    const double dy = y - h2 * ca - w2 * sa - s->clip_circle[1];
    return std::sqrt(dx * dx + dy * dy) > s->clip_circle[2] ? 1 : 0;
}

int dsblnk(char *text, int length)
{
    int n = 0;
    for (int i = 0; i < length && text[i] != '\0'; ++i)
        if (text[i] != ' ') text[n++] = text[i];
    text[n] = '\0';
    return n;
}
