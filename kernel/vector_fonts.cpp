// The vector font engine: font set-up, alphabet registration, glyph lookup,
// widths and the stroking of glyphs. The glyph tables themselves are
// generated (kernel/font_data_*.cpp); see kernel/vector_fonts.h for their
// encoding and for the interface of the character step.
#include "kernel/vector_fonts.h"

#include <cmath>

#include "include/vexlar.h"
#include "kernel/font_data.h"
#include "kernel/hardware_fonts.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Alphabet slots count from 0 in the tables but from 1 as the argument k. The order of
// registration fixes them: standard 1, Greek 2, mathematical 3, italic 4, script 5, Cyrillic 6.
constexpr int kAlphabets = 6;
constexpr int kShadePoints = 200;

// Signed bytes of a packed word: low byte x, high byte y.
inline int low_byte(int16_t w) { return static_cast<int8_t>(static_cast<uint16_t>(w) & 0xFF); }
// The cast to int8_t extends the sign: the word 0xFE05 gives x = 5 and y = -2, not 254.
inline int high_byte(int16_t w) { return static_cast<int8_t>((static_cast<uint16_t>(w) >> 8) & 0xFF); }

// Point i of a stroke whose first point is at x/y.
inline void stroke_point(const PlotState *s, const int16_t *x, const int16_t *y, int i, int *px, int *py)
{
    // A packed table holds both coordinates in one word of x, so y is read only for unpacked
    // tables.
    if (s->font_current_packed) {
        *px = low_byte(x[i]);
        *py = high_byte(x[i]);
    } else {
        *px = x[i];
        *py = y[i];
    }
}

// Font units to plot coordinates around the pen (see alfcon).
void glyph_to_plot(const PlotState *s, double fx, double fy, double sx, double sy, double *px, double *py)
{
    double Y = fy * sy;
    double X = fx * sx + Y * s->text_cur_slant;
    // The italic slant is a divisor: a larger value leans the glyph less, and 0 means no lean,
    // hence the test before dividing.
    if (s->text_special_glyph == 1 && s->text_italic_slant != 0.0) X += Y / s->text_italic_slant;
    // Script and raise offsets act across the baseline, not along the page's y axis, so raised
    // text stays parallel to a turned line. At angle 0 a positive offset only lowers the plot y,
    // which is up on the page.
    double off = s->text_script_offset + s->text_raise_offset;
    double sa = s->text_angle_sin, ca = s->text_angle_cos;
    double bx = s->text_pen_pos[0] - off * sa;
    double by = s->text_pen_pos[1] - off * ca;
    *px = bx + X * ca - Y * sa;
    *py = by - Y * ca - X * sa;
}

// Moves the pen d plot units along the text.
void pen_along(PlotState *s, double d)
{
    s->text_pen_pos[0] += d * s->text_angle_cos;
    s->text_pen_pos[1] -= d * s->text_angle_sin;
}

// Width that every character occupies in fixed-pitch mode.
double fixed_pitch_width(const PlotState *s)
{
    // Uses height - 1, as the glyph scale in salfpa does, so fixed widths and glyph sizes grow
    // together.
    return (s->text_height - 1) * s->text_cur_fixed_value * s->text_fixed_pitch_factor *
           s->text_cur_width_factor;
}

// Needs a preceding salfpa, since font_scale belongs to the alphabet set up last.
double blank_width(const PlotState *s)
{
    if (s->text_cur_fixed) return fixed_pitch_width(s);
    return s->font_char_advance * s->font_scale[0];
}

void register_alphabet(PlotState *s, const FontAlphabetData &d)
{
    lcsets(s, d.x, d.y, d.strokes, d.commands, d.command_words, d.chars);
}

// The alphabets that every font shares after its standard (and Greek) one.
void shared_tail(PlotState *s, void (*italic)(PlotState *))
{
    // lcsets appends to the next free slot, so these calls must keep their order and follow
    // exactly two alphabets. The italic one is passed in because complx has its own table while
    // the plain fonts reuse the standard one.
    lcmath(s);
    italic(s);
    lcomsc(s);
    lcomcy(s);
}

// A font of its own standard alphabet (and Greek alphabet, else the shared
// one), with the shared alphabets after them.
void plain_font(const char *name, int type, const FontAlphabetData &standard, const FontAlphabetData *greek)
{
    PlotState *s = jqqlev(1, 3, name);
    if (!s) return;
    // Must precede the registrations: it sets the alphabet count and the running totals back to
    // zero.
    lcinit(s, type);
    register_alphabet(s, standard);
    if (greek)
        register_alphabet(s, *greek);
    else
        lcomgr(s);
    shared_tail(s, lcital);
}

} // namespace

// ---- Fonts and alphabets ----------------------------------------------

void lcinit(PlotState *s, int type)
{
    s->font_kind = 0;
    s->font_alphabet_count = 0;
    s->font_stroke_total = 0;
    s->font_command_total = 0;
    // No alphabet has number 0, so the next salfpa cannot take its early return and keep the
    // tables of the previous font.
    s->font_params_alphabet = 0;
    s->font_vector_type = type;
    for (int i = 0; i < kAlphabets; ++i) {
        bool first_group = (i == 0 || i == 1 || i == 3);  // standard, Greek, italic
        int w = 20, h = 21;
        double gap = 0.25;
        if (type == 1 && first_group) {
            w = 6, h = 7, gap = 0.0;
        } else if (type == 2 && first_group) {
            // The division is done in float and then widened, so the gap is not the double nearest
            // to 1/6. Writing 1.0 / 6.0 would shift text positions in the last digits.
            w = 12, h = 13, gap = static_cast<double>(1.0f / 6.0f);
        } else if (type > 10 && (i == 0 || i == 3)) {
            w = 200, h = 200, gap = static_cast<double>(0.2f);
        }
        s->font_alphabet_cell_width[i] = w;
        s->font_alphabet_cell_height[i] = h;
        s->font_alphabet_spacing[i] = gap;
        // Only the standard alphabet is indexed by the glyph number as given; for the others
        // gcspec translates it.
        s->font_alphabet_direct[i] = (i == 0) ? 1 : 0;
        s->font_alphabet_char_count[i] = 0;
        s->font_alphabet_x_table[i] = nullptr;
        s->font_alphabet_y_table[i] = nullptr;
        s->font_alphabet_command_table[i] = nullptr;
        s->font_alphabet_packed[i] = 0;
        s->font_alphabet_command_start[i] = 0;
        s->font_alphabet_stroke_start[i] = 0;
    }
    // The script alphabet has no gap of its own, except in the gothic font.
    if (type != 7) s->font_alphabet_spacing[4] = 0.0;
    // Blank width in units of the standard cell: 6 of 6 for type 1, 5 of 12 for type 2, 60 of 200
    // for types above 10, otherwise 9 of 20.
    s->font_char_advance = type == 1 ? 6 : type == 2 ? 5 : type > 10 ? 60 : 9;
    s->text_fixed_pitch_factor = static_cast<double>(1.4f);
}

// Appends one alphabet. The sign of strokes tells the layout: positive for packed words in x,
// negative for separate x and y tables, 0 to share the tables of alphabet 1. With commands = 0 the
// command table is shared too. The tables are kept by pointer, so they must outlive the font.
void lcsets(PlotState *s, const int16_t *x, const int16_t *y, int strokes, const int16_t *command, int commands,
            int chars)
{
    int i = s->font_alphabet_count;
    // An alphabet beyond the last slot is dropped without a message.
    if (i < 0 || i >= kAlphabets) return;
    if (strokes != 0) {
        s->font_alphabet_x_table[i] = x;
        s->font_alphabet_y_table[i] = y;
        s->font_alphabet_packed[i] = strokes > 0 ? 1 : 0;
    } else {
        s->font_alphabet_x_table[i] = s->font_alphabet_x_table[0];
        s->font_alphabet_y_table[i] = s->font_alphabet_y_table[0];
        s->font_alphabet_packed[i] = s->font_alphabet_packed[0];
    }
    s->font_alphabet_command_table[i] = commands != 0 ? command : s->font_alphabet_command_table[0];
    // A start of 0 marks an alphabet that runs on the standard commands. gmxcln and vector_glyph
    // test for it, so the standard alphabet must be registered first, while the total is still 0.
    s->font_alphabet_command_start[i] = commands != 0 ? s->font_command_total : 0;
    s->font_alphabet_stroke_start[i] = strokes != 0 ? s->font_stroke_total : 0;
    s->font_alphabet_char_count[i] = chars;
    s->font_alphabet_count = i + 1;
    s->font_stroke_total += strokes < 0 ? -strokes : strokes;
    s->font_command_total += commands;
    s->font_params_alphabet = 0;
}

// Makes no level check of its own; the public complx does that before calling.
void complx_font(PlotState *s)
{
    lcinit(s, 3);
    lcomro(s);
    lcomgr(s);
    shared_tail(s, lcomit);
}

void lcomro(PlotState *s) { register_alphabet(s, vxfont::lcomro); }
void lcomgr(PlotState *s) { register_alphabet(s, vxfont::lcomgr); }
void lcomit(PlotState *s) { register_alphabet(s, vxfont::lcomit); }
void lcmath(PlotState *s) { register_alphabet(s, vxfont::lcmath); }
void lcomcy(PlotState *s) { register_alphabet(s, vxfont::lcomcy); }
void lcomsc(PlotState *s) { register_alphabet(s, vxfont::lcomsc); }
// No strokes and no commands: the slot points at the standard tables, and vector_glyph slants what
// it draws from them.
void lcital(PlotState *s) { lcsets(s, nullptr, nullptr, 0, nullptr, 0, 102); }
void lgroma(PlotState *s) { register_alphabet(s, vxfont::lgroma); }
void lgital(PlotState *s) { register_alphabet(s, vxfont::lgital); }
void lgscri(PlotState *s) { register_alphabet(s, vxfont::lgscri); }

// ---- Set-up and lookup ----------------------------------------------------

void salfpa(PlotState *s, int k)
{
    // The early return makes repeated calls cheap, but a change of height, width or spacing takes
    // effect only once font_params_alphabet is reset or another alphabet is chosen.
    if (k < 1 || k > kAlphabets || k == s->font_params_alphabet) return;
    // A PostScript font may switch to its Greek or italic substitute (or
    // back), which makes complx current again before the set-up below.
    ps_font_substitute(s, k);
    int i = k - 1;
    double h = s->text_height;
    int cw = s->font_alphabet_cell_width[i];
    int ch = s->font_alphabet_cell_height[i];
    // With height 36 and a cell of 20 by 21 the scales are 35 / 20 = 1.75 across, times the width
    // factor, and 35 / 21 = 1.67 upwards.
    s->font_scale[0] = cw > 0 ? (h - 1) * s->text_cur_width_factor / cw : 0.0;
    s->font_scale[1] = ch > 0 ? (h - 1) / ch : 0.0;
    // In fixed pitch the alphabet's own gap is left out, so the distance between characters does
    // not depend on the alphabet.
    if (s->text_cur_fixed)
        s->text_advance = h * s->text_cur_spacing;
    else
        s->text_advance = (s->font_alphabet_spacing[i] + s->text_cur_spacing) * h;
    s->font_current_tables[0] = s->font_alphabet_x_table[i];
    s->font_current_tables[1] = s->font_alphabet_y_table[i];
    s->font_current_tables[2] = s->font_alphabet_command_table[i];
    s->font_current_packed = s->font_alphabet_packed[i];
    s->font_command_offset = s->font_alphabet_command_start[i];
    // Stroke starts count from the beginning of the alphabet's own table, which is already
    // selected above, so nothing is added to them.
    s->font_stroke_offset = 0;
    s->font_params_alphabet = k;
}

// Turns a glyph number of the standard alphabet into one of the current alphabet. If that alphabet
// lacks the glyph, fallback becomes 1 and g is a standard number again; the caller must then
// switch to alphabet 1.
void gcspec(PlotState *s, int *g, int *fallback)
{
    *fallback = 0;
    int k = s->font_params_alphabet;
    if (k < 1 || k > kAlphabets || s->font_alphabet_direct[k - 1]) return;
    int v = *g;
    auto fall = [&](int to) {
        *g = to;
        *fallback = 1;
    };
    // The four ranges close up without gaps: 5..7 become 2..4, 29..31 become 5..7, 34..63 become
    // 8..37 and 66..95 become 38..67.
    if (k == 6) {  // Cyrillic
        if (v >= 5 && v <= 7)
            *g = v - 3;
        else if (v >= 29 && v <= 31)
            *g = v - 24;
        else if (v >= 34 && v <= 63)
            *g = v - 26;
        else if (v >= 66 && v <= 95)
            *g = v - 28;
        else
            fall(v >= 96 ? 32 : v);
        return;
    }
    // 66..91 become 2..27 and 99..101 become 28..30. Capitals and digits fall back to the standard
    // alphabet, where vector_glyph slants them.
    if (k == 4 && s->font_vector_type == 3) {  // italic of complx: small letters only
        if (v >= 66 && v <= 91)
            *g = v - 64;
        else if (v >= 99 && v <= 101)
            *g = v - 71;
        else
            fall(v);
        return;
    }
    // 34..59 become 2..27, 66..91 become 28..53, and numbers from 96 on continue at 54.
    if (v >= 34 && v <= 59)
        *g = v - 32;
    else if (v >= 66 && v <= 91)
        *g = v - 38;
    else if (v >= 96) {
        if ((k == 3 && v <= s->font_alphabet_char_count[k - 1]) || k == 2 || k == 5)
            *g = v - 42;
        else
            fall(32);
    } else
        fall(v);
}

// Reads the header of one stroke at word p of the glyph at r and moves p past it: a point count, a
// start counted from 1, and an offset word only if the count is negative.
void gconpa(PlotState *s, int r, int *p, double offset_scale, int *start, int *n, double *dx, double *dy)
{
    const int16_t *cmd = s->font_current_tables[2];
    int count = cmd[r + *p];
    *start = cmd[r + *p + 1] + s->font_stroke_offset - 1;
    *p += 2;
    *dx = *dy = 0.0;
    // Example: count -5, start 12 and offset word 0x0A04 with scale 0.5 give 5 points from index
    // 11, shifted by 2 and 5, and p moves on by 3 instead of 2.
    if (count < 0) {
        count = -count;
        int16_t w = cmd[r + *p];
        *dx = low_byte(w) * offset_scale;
        *dy = high_byte(w) * offset_scale;
        *p += 1;
    }
    *n = count;
}

// Returns the distance from the pen to the end of the character. In fixed pitch it also moves the
// pen, even when vector_glyph only measures.
double gmxcln(PlotState *s, int len, int r, double offset_scale)
{
    double d;
    // Glyphs of type 1 taken from the standard commands all have the full cell width, whatever
    // their strokes.
    if (s->font_vector_type == 1 && s->font_command_offset == 0) {
        d = 6.0;
    } else {
        d = 0.0;
        const int16_t *x = s->font_current_tables[0];
        const int16_t *y = s->font_current_tables[1];
        // Word 0 of a glyph is its length, which counts itself; the first stroke header is word 1.
        int p = 1;
        while (p < len) {
            int start, n;
            double dx, dy;
            gconpa(s, r, &p, offset_scale, &start, &n, &dx, &dy);
            for (int i = 0; i < n; ++i) {
                int px, py;
                stroke_point(s, x + start, y + start, i, &px, &py);
                // The width is the rightmost x, measured from 0; points left of the origin do not
                // widen the glyph.
                if (px + dx > d) d = px + dx;
            }
        }
    }
    d *= s->font_scale[0];
    if (s->text_cur_fixed) {
        double e = fixed_pitch_width(s);
        // Centres the glyph in its fixed width. With e = 20 and d = 12 the pen moves 4 and 16 is
        // returned, so together they make 20.
        pen_along(s, (e - d) / 2);
        return (e + d) / 2;
    }
    return d;
}

// ---- Drawing --------------------------------------------------------------

void alfcon(PlotState *s, const int16_t *x, const int16_t *y, int n, double dx, double dy, double sx, double sy,
            const GlyphSink *sink)
{
    if (!sink) return;
    for (int i = 0; i < n; ++i) {
        int fx, fy;
        stroke_point(s, x, y, i, &fx, &fy);
        double px, py;
        glyph_to_plot(s, fx + dx, fy + dy, sx, sy, &px, &py);
        if (i == 0) {
            if (sink->move) sink->move(s, px, py);
        } else if (sink->draw) {
            sink->draw(s, px, py);
        }
    }
}

void shdcon(PlotState *s, const int16_t *x, const int16_t *y, int n, double dx, double dy, double sx, double sy,
            int *count, const GlyphSink *sink)
{
    // Number of points gathered from earlier contours; point before - 1 is where the new contour
    // is linked on.
    int before = *count;
    for (int i = 0; i < n; ++i) {
        int fx, fy;
        stroke_point(s, x, y, i, &fx, &fy);
        double px, py;
        glyph_to_plot(s, fx + dx, fy + dy, sx, sy, &px, &py);
        // The buffer is sized for the largest outline glyph; a longer one
        // is drawn in full but filled only with what fits.
        if (*count < kShadePoints) {
            s->text_shade_x[*count] = px;
            s->text_shade_y[*count] = py;
            ++*count;
        }
        if (!sink) continue;
        if (i == 0) {
            if (sink->move) sink->move(s, px, py);
        } else if (sink->draw) {
            sink->draw(s, px, py);
        }
    }
    // Join this contour to the preceding ones: back to where they ended.
    if (before > 0 && *count < kShadePoints) {
        // Example: after a contour in points 0..3, one of three points fills 4..6 and point 3 is
        // repeated as 7. For a contour that ends where it began, the links out and back coincide
        // and enclose no area. A third contour hangs from the same place.
        s->text_shade_x[*count] = s->text_shade_x[before - 1];
        s->text_shade_y[*count] = s->text_shade_y[before - 1];
        ++*count;
    }
}

// Chooses the alphabet, translates the glyph number, finds the glyph's commands, measures and then
// strokes it. The pen is not moved by the returned width; that is left to the caller.
double vector_glyph(PlotState *s, int k, int g, const GlyphSink *sink)
{
    if (k < 1 || k > kAlphabets) k = 1;
    salfpa(s, k);
    // glyph_to_plot reads this flag, so it must be cleared for each glyph, or the slant of the
    // last one would carry over.
    s->text_special_glyph = 0;
    int type = s->font_vector_type;
    int fallback = 0;
    if (k == 4 && type != 3 && type != 7) {
        // The italic alphabet of these fonts is the standard one slanted.
        s->text_special_glyph = 1;
    } else if (k != 1) {
        gcspec(s, &g, &fallback);
        if (fallback) {
            // g is now a standard number, so the tables and scales must be those of alphabet 1
            // before the lookup.
            salfpa(s, 1);
            if (k == 5 && type != 7) {
                s->text_special_glyph = 1;
                // The script alphabet here has no gap of its own, so the first substitute after a
                // script glyph is set off by the standard advance. Further substitutes in a row,
                // and blanks, get no extra move.
                if (s->text_last_char_fallback != 1 && g != 1) pen_along(s, s->text_advance);
            } else if (k == 4 && type == 3) {
                s->text_special_glyph = 1;
            }
        }
    }
    // Stored only now, because the test above needs the value of the previous character.
    s->text_last_char_fallback = fallback;

    const int16_t *cmd = s->font_current_tables[2];
    if (g <= 1 || !cmd) return blank_width(s);
    int r = 0;
    // Glyphs follow each other, each headed by its length, and number 2 is at word 0. For g = 4
    // with lengths 7 and 12, r ends at 19. A length of 0 or less stops the walk and gives a blank.
    for (int i = 2; i < g; ++i) {
        if (cmd[r] <= 0) return blank_width(s);
        r += cmd[r];
    }
    int len = cmd[r];
    if (len <= 0) return blank_width(s);

    // In the filled fonts only glyphs from the standard commands are outlines; Greek or Cyrillic,
    // for instance, are still stroked. Offset bytes count 2 units in the 200-unit cell and half a
    // unit in the others.
    bool outline = type > 10 && s->font_command_offset == 0;
    double offset_scale = outline ? 2.0 : 0.5;
    // Must come before the drawing: in fixed pitch it moves the pen to centre the glyph, and every
    // point is placed from the pen.
    double width = gmxcln(s, len, r, offset_scale);
    if (s->text_measure_only || !sink) return width;

    const int16_t *x = s->font_current_tables[0];
    const int16_t *y = s->font_current_tables[1];
    int p = 1, collected = 0;
    while (p < len) {
        int start, n;
        double dx, dy;
        gconpa(s, r, &p, offset_scale, &start, &n, &dx, &dy);
        if (outline)
            shdcon(s, x + start, y + start, n, dx, dy, s->font_scale[0], s->font_scale[1], &collected, sink);
        else
            alfcon(s, x + start, y + start, n, dx, dy, s->font_scale[0], s->font_scale[1], sink);
    }
    // Filled once for the whole glyph, with its contours joined into a single path, not contour by
    // contour.
    if (outline && sink->fill && collected > 0) sink->fill(s, s->text_shade_x, s->text_shade_y, collected);
    return width;
}

// Returns a null pointer for an index without a slanted companion, so the caller must test the
// result.
const char *ps_italic_companion(int index)
{
    switch (index) {
    case 0: return "Times-Italic";
    case 1: return "Times-BoldItalic";
    case 4: return "Helvetica-Oblique";
    case 5: return "Helvetica-BoldOblique";
    case 8: return "Helvetica-Narrow-Oblique";
    case 9: return "Helvetica-Narrow-BoldOblique";
    case 12: return "NewCenturySchlbk-Italic";
    case 14: return "NewCenturySchlbk-BoldItalic";
    case 18: return "Courier-Oblique";
    case 19: return "Courier-BoldOblique";
    case 22: return "AvantGarde-BookOblique";
    case 23: return "AvantGarde-DemiOblique";
    case 26: return "Bookman-LightItalic";
    case 28: return "Bookman-DemiItalic";
    case 30: return "Palatino-Italic";
    case 32: return "Palatino-BoldItalic";
    default: return nullptr;
    }
}

// ---- Public font routines -----------------------------------------------

extern "C" {

VXL_API void vxlalf(void) { plain_font("vxlalf", 1, vxfont::vxlalf_standard, &vxfont::vxlalf_greek); }

VXL_API void complx(void)
{
    PlotState *s = jqqlev(1, 3, "complx");
    if (s) complx_font(s);
}

// simplx brings its own Greek alphabet; duplx and triplx pass null and take the shared one.
VXL_API void simplx(void) { plain_font("simplx", 4, vxfont::simplx_standard, &vxfont::simplx_greek); }
VXL_API void duplx(void) { plain_font("duplx", 5, vxfont::duplx_standard, nullptr); }
VXL_API void triplx(void) { plain_font("triplx", 6, vxfont::triplx_standard, nullptr); }

VXL_API void gothic(void)
{
    PlotState *s = jqqlev(1, 3, "gothic");
    if (!s) return;
    // Type 7 keeps the gap of the script alphabet and makes vector_glyph use the italic table
    // registered below instead of slanting the standard one. The calls fill the six slots in the
    // same order as the other fonts.
    lcinit(s, 7);
    lgroma(s);
    lcomgr(s);
    lcmath(s);
    lgital(s);
    lgscri(s);
    lcomcy(s);
}

// Types above 10 select the 200 by 200 cell and filled outlines. Their italic reuses the standard
// commands, so it is filled as well.
VXL_API void helve(void) { plain_font("helve", 11, vxfont::helve_standard, nullptr); }
VXL_API void helves(void) { plain_font("helves", 12, vxfont::helves_standard, nullptr); }
VXL_API void helvet(void) { plain_font("helvet", 13, vxfont::helvet_standard, nullptr); }
VXL_API void serif(void) { plain_font("serif", 14, vxfont::serif_standard, nullptr); }

} // extern "C"
