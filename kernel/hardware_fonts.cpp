// Hardware fonts: the standard PostScript fonts with their widths, the
// Windows and BDF font selection, the character-code mapping of device
// fonts, and the text engine's entries for font kinds 1 to 3.
#include "kernel/hardware_fonts.h"

#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_features.h"
#include "kernel/vector_fonts.h"

namespace {

// 264 - 32 + 1 entries. The buffers handed to the font loaders have this length too and are copied
// whole into font_char_widths, so all of them must change together.
constexpr int kWidthEntries = 233;  // font_char_widths: codes 32..264
constexpr int kCourierWidth = 84;
// Values of font_ps_mode, where 0 means no substitution. Mode 1 permits only the change to Symbol
// and mode 2 only the change to an italic font; another nonzero value permits both.
constexpr int kPsModeGreek = 1, kPsModeItalic = 2;

// Each row holds the name, the ascender and the width set. The position is the font index: row 0
// is the fallback for unknown names, and rows 0 to 3 are the ones allowed on devices limited to
// Times, so these must stay in front. Slanted variants may share the set of their upright font;
// set 0 means fixed pitch.
const PsFontInfo kPsFonts[kPsFontCount] = {
    {"Times-Roman", 683, 1},
    {"Times-Bold", 676, 2},
    {"Times-Italic", 683, 3},
    {"Times-BoldItalic", 699, 4},
    {"Helvetica", 718, 5},
    {"Helvetica-Bold", 718, 6},
    {"Helvetica-Oblique", 718, 5},
    {"Helvetica-BoldOblique", 718, 6},
    {"Helvetica-Narrow", 718, 7},
    {"Helvetica-Narrow-Bold", 718, 8},
    {"Helvetica-Narrow-Oblique", 718, 7},
    {"Helvetica-Narrow-BoldOblique", 718, 8},
    {"NewCenturySchlbk-Roman", 737, 9},
    {"NewCenturySchlbk-Italic", 737, 10},
    {"NewCenturySchlbk-Bold", 737, 11},
    {"NewCenturySchlbk-BoldItalic", 737, 12},
    {"ZapfChancery-MediumItalic", 748, 13},
    {"ZapfDingbats", 685, 14},
    {"Courier", 629, 0},
    {"Courier-Bold", 626, 0},
    {"Courier-Oblique", 629, 0},
    {"Courier-BoldOblique", 626, 0},
    {"AvantGarde-Book", 740, 15},
    {"AvantGarde-Demi", 740, 16},
    {"AvantGarde-BookOblique", 740, 15},
    {"AvantGarde-DemiOblique", 740, 16},
    {"Bookman-Light", 717, 22},
    {"Bookman-LightItalic", 717, 23},
    {"Bookman-Demi", 725, 24},
    {"Bookman-DemiItalic", 732, 25},
    {"Palatino-Roman", 726, 17},
    {"Palatino-Italic", 733, 18},
    {"Palatino-Bold", 720, 19},
    {"Palatino-BoldItalic", 726, 20},
    {"Symbol", 685, 21},
};

// Library codes 187..190 as Latin-1 (127..186 are kIcriso's).
const uint8_t kLatin1Tail[4] = {208, 240, 222, 254};

// Unicode of the library codes 191..264.
const uint16_t kUnicode[74] = {
    260, 321, 317, 346, 352, 350, 356, 377, 381, 379, 261, 322, 318, 347, 353, 351, 357, 378, 382,
    380, 340, 258, 313, 262, 268, 280, 282, 270, 323, 327, 336, 344, 366, 368, 354, 341, 259, 314,
    263, 269, 281, 283, 271, 324, 328, 337, 345, 367, 369, 355, 286, 304, 287, 305, 288, 289, 292,
    293, 294, 295, 308, 309, 364, 365, 264, 265, 266, 267, 284, 285, 348, 349, 164, 169,
};

// The base letters whose widths codes 134..186 take, in code order.
const char kWidthBases[] = "AOAaoaNnCcEIeiAEIOUaeiouAEIOUaeiouAEIOUaeiouAaOoYyy!?";

// ---- PostScript fonts -------------------------------------------------------

int width_of_set(int set, int code)
{
    // Sets count from 1 and pack two widths into each 16-bit word, the even code in the high byte.
    // Codes 64 and 65 both fall into word 16: 64 takes its high byte, 65 its low byte. Set 0 has
    // no table and must be handled before this call.
    const uint16_t w = kPsWidthSets[set - 1][(code - 32) / 2];
    return (code % 2 == 0) ? (w >> 8) : (w & 0xFF);
}

// Fills the widths in dependent steps: the plain characters first, then the accented letters
// copied from them, then the few codes computed from two letters or from a fraction of one. Codes
// above 187 keep width 0.
void fill_ps_widths(PlotState *s, const PsFontInfo &f)
{
    int16_t *w = s->font_char_widths;
    for (int i = 0; i < kWidthEntries; ++i) w[i] = 0;
    if (f.width_set == 0) {
        for (int c = 32; c <= 187; ++c) w[c - 32] = kCourierWidth;
        return;
    }
    for (int c = 32; c <= 133; ++c) w[c - 32] = static_cast<int16_t>(width_of_set(f.width_set, c));
    // kWidthBases has one letter for each of the 53 codes: 134 copies the width of its first
    // letter, 'A', and 186 that of its last character, '?'.
    for (int c = 134; c <= 186; ++c) w[c - 32] = w[kWidthBases[c - 134] - 32];
    // These override widths that the loop above has just copied, so they must come after it. With
    // 60 for 'A' and 50 for 'E', code 136 becomes 60 / 2 + 50 = 80.
    w[136 - 32] = static_cast<int16_t>(w['A' - 32] / 2 + w['E' - 32]);
    w[139 - 32] = static_cast<int16_t>(2 * w['a' - 32] / 3 + w['e' - 32]);
    w[187 - 32] = static_cast<int16_t>(5 * w['C' - 32] / 4);
}

// ---- Windows and BDF fonts ----------------------------------------------------

// The registered routines of the Windows fonts and the BDF fonts.
const HardwareFontOps *g_windows_fonts = nullptr;
// Both pointers stay null until vx_register_font_kind sets them, so each user tests for null
// before calling through them.
const HardwareFontOps *g_bitmap_fonts = nullptr;

// A kind without a registered loader reports status 1, the same as a loader's own failure, so
// callers need only one check. widths must have room for kWidthEntries values.
void load_font(PlotState *s, uint8_t kind, const char *name, int family, int size, int16_t *widths, int *status)
{
    const HardwareFontOps *ops = vx_font_kind(kind);
    if (ops == nullptr || ops->load == nullptr) {
        *status = 1;
        return;
    }
    ops->load(s, name, family, size, widths, status);
}

// A numbered message with its text, for the routine recorded last.
void message(PlotState *s, Warning n, const char *text) { qqerror(s, n, text); }

// Before any device is chosen the fonts are taken as for the screen.
bool takes_fonts(const PlotState *s, uint8_t kind)
{
    // font_kinds is a bit mask, so a device can accept several kinds.
    return s->dev_code == DEV_NONE || (vx_ops(s)->font_kinds & kind) != 0;
}

// winfnt after the guard.
void select_windows_font(PlotState *s, const char *name)
{
    if (!takes_fonts(s, FONTS_WINDOWS)) {
        message(s, Warning::WindowFontsUnavailable, "Window fonts cannot be used");
        return;
    }
    const double h = s->text_height, r = s->dev_resolution;
    // The factor is 2 for heights up to 29 or resolutions below 0.25, otherwise 1.5625. At
    // resolution 0.5, height 20 gives 20 + 0.5 before the conversion to an integer, and height 36
    // gives 28.125 + 0.5.
    const int size = sat_int((h <= 29 || r < 0.25) ? 2.0 * h * r + 0.5 : 1.5625 * h * r + 0.5);
    int16_t widths[kWidthEntries] = {};
    int status = 0;
    load_font(s, FONTS_WINDOWS, name != nullptr ? name : "", 0, size, widths, &status);
    if (status != 0) {
        message(s, Warning::WindowFontNotLoaded, "Windows font could not be loaded");
        return;
    }
    // The font kind and the widths change only once the font exists.
    complx_font(s);
    std::memcpy(s->font_char_widths, widths, sizeof widths);
    // The name is kept because hw_font_refresh loads the font again from it.
    qqscpy(s->font_name, name != nullptr ? name : "", 79);
    s->font_kind = 2;
}

// bmpfnt after the guard.
void select_bitmap_font(PlotState *s, const char *family)
{
    if (!takes_fonts(s, FONTS_BITMAP)) {
        message(s, Warning::BitmapFontsNeedRaster, "Bitmat fonts can only be used for raster output");
        return;
    }
    // k is both the check of the keyword and the family number for the loader, from 1 to 3; with 0
    // the current font stays.
    const int k = jqqind(s, "COMP+SIMP+HELV", 3, family);
    if (k == 0) return;
    const double r = s->dev_resolution, h = s->text_height;
    // Resolutions below 0.3 get a fifth more size: height 40 gives 9.6 at 0.2, but 20 at 0.5.
    const int size = sat_int(r < 0.3 ? r * h * 1.2 : r * h);
    int16_t widths[kWidthEntries] = {};
    int status = 0;
    load_font(s, FONTS_BITMAP, family, k, size, widths, &status);
    // Status 1 also covers the case that no bitmap routines are registered; other nonzero values
    // are reported as lack of memory.
    if (status == 1) {
        message(s, Warning::BitmapFontOpenError, "Open error for bitmap font");
        return;
    }
    if (status != 0) {
        message(s, Warning::BitmapFontNoMemory, "Not enough memory for bitmap font");
        return;
    }
    complx_font(s);
    std::memcpy(s->font_char_widths, widths, sizeof widths);
    qqscpy(s->font_name, family, 80);
    s->font_kind = 3;
}

} // namespace

// Indexed by the library code minus 127. The leading zeros make the entries octal, so 0304 is 196.
const uint8_t kIcriso[61] = {
    0304, 0326, 0334, 0344, 0366, 0374, 0337,                    // 127-133
    0305, 0330, 0306, 0345, 0370, 0346, 0321, 0361, 0307, 0347,  // 134-143
    0313, 0317, 0353, 0357,                                      // 144-147
    0301, 0311, 0315, 0323, 0332, 0341, 0351, 0355, 0363, 0372,  // 148-157
    0300, 0310, 0314, 0322, 0331, 0340, 0350, 0354, 0362, 0371,  // 158-167
    0302, 0312, 0316, 0324, 0333, 0342, 0352, 0356, 0364, 0373,  // 168-177
    0303, 0343, 0325, 0365, 0335, 0375, 0377, 0241, 0277, 0251,  // 178-187
};

// Codes up to 126, and all codes when coding is not 0, pass unchanged. Mode 1 keeps the result
// within one byte, so codes above 190 become a blank except 264; other modes give Unicode. Code
// 192 becomes 321 in mode 0 and 32 in mode 1.
int qqGetCodingISO(int code, int coding, int mode)
{
    if (code <= 126 || coding != 0) return code;
    if (code <= 186) return kIcriso[code - 127];
    if (code <= 190) return kLatin1Tail[code - 187];
    if (mode == 1) return code == 264 ? 169 : 32;
    if (code >= 191 && code <= 264) return kUnicode[code - 191];
    return 32;
}

const PsFontInfo *ps_font_info(int index) { return index >= 0 && index < kPsFontCount ? &kPsFonts[index] : nullptr; }

// Compares upper-case copies, so the case of name does not matter. A null name is treated as an
// empty one, and a name that is not in the table gives -1.
int ps_font_index(const char *name)
{
    char key[31] = {};
    qqscpy(key, name != nullptr ? name : "", 30);
    key[trmlen(key)] = '\0';
    upstr(key);
    for (int i = 0; i < kPsFontCount; ++i) {
        char candidate[31] = {};
        qqscpy(candidate, kPsFonts[i].name, 30);
        upstr(candidate);
        if (std::strcmp(key, candidate) == 0) return i;
    }
    return -1;
}

// An unknown name only warns and goes on with font 0, while a font that the device refuses leaves
// the current one in place. It does not test whether the device takes PostScript fonts at all;
// psfont and hwfont do that before calling.
void vx_psfont(PlotState *s, const char *name)
{
    int index = ps_font_index(name);
    if (index < 0) {
        qqserr(s, "Not a standard PostScript font");
        warnc1(s, Warning::NotPostScriptFont, name != nullptr ? name : "");
        index = 0;
    }
    const DeviceOps *ops = vx_ops(s);
    if (index > 3 && ops->times_fonts_only) {
        warnin(s, Warning::NotPostScript);
        return;
    }
    const PsFontInfo &f = kPsFonts[index];
    complx_font(s);
    qqscpy(s->font_name, f.name, 80);
    s->font_ps_index = index;
    s->font_ps_ascender = f.ascender;
    fill_ps_widths(s, f);
    // The device routine receives nothing but the state, so name, index, ascender and widths have
    // to be stored before this call.
    if (ops->select_font != nullptr) ops->select_font(s);
    s->font_kind = 1;
}

// k is the alphabet wanted: 2 switches to Symbol, 4 to the italic companion, and 1 returns to the
// saved font if a substitution is in force. Other values change nothing. The saved name and index
// are only read here and must have been set before.
void ps_font_substitute(PlotState *s, int k)
{
    if (s->font_kind != 1 || s->font_ps_mode == 0) return;
    const int mode = s->font_ps_mode;
    if (k == 2 && mode != kPsModeItalic) {
        s->font_ps_substituted = 1;
        vx_psfont(s, "Symbol");
    } else if (k == 4 && mode != kPsModeGreek) {
        // An italic font is its own companion.
        const char *italic = ps_italic_companion(s->font_ps_saved_index);
        s->font_ps_substituted = 1;
        vx_psfont(s, italic != nullptr ? italic : s->font_ps_saved_name);
    } else if (k == 1 && s->font_ps_substituted != 0) {
        vx_psfont(s, s->font_ps_saved_name);
        s->font_ps_substituted = 0;
    }
}

// ---- The text engine's entries --------------------------------------------------

void ps_font_height(PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    if (ops->font_height != nullptr) ops->font_height(s);
}

void ps_font_restore(PlotState *s) { vx_psfont(s, s->font_ps_saved_name); }

// The loaded size depends on text height and resolution, so Windows and bitmap fonts are loaded
// again from the stored name when these change. Other font kinds pass through untouched.
void hw_font_refresh(PlotState *s)
{
    if (s->font_kind == 2) {
        if (s->dev_window_system == 2) {
            message(s, Warning::X11FontsUnavailable, "X11 fonts cannot be used");
            return;
        }
        // A copy is needed because the selection writes s->font_name while it still reads its
        // argument; passing the field itself would make source and target the same.
        char name[81];
        qqscpy(name, s->font_name, 80);
        select_windows_font(s, name);
    } else if (s->font_kind == 3) {
        char family[81];
        qqscpy(family, s->font_name, 80);
        select_bitmap_font(s, family);
    }
}

void qqchar(PlotState *s, int code, double x, double y, double width)
{
    const double h = s->text_height;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    double g = 0.0;
    if (s->text_cur_fixed == 1) {
        // With fixed pitch the character is centred in its cell: a cell of 30 and a width of 18
        // shift it by 6. A character wider than the cell gets a negative shift and sticks out
        // equally on both sides.
        const double cell = (h - 1) * s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor;
        g = (cell - width) / 2;
    }
    const bool bitmap = s->font_kind == 3;
    double t = s->text_script_offset + s->text_raise_offset;
    // A Windows font places a character by the top of its cell (on OpenGL
    // windows too, so that they show text where the other windows do),
    // a bitmap font by the base line.
    if (!bitmap) t += h;
    // t moves the point at right angles to the text and g moves it along the text. At angle 0 this
    // is x + g and y - t, since y grows downwards.
    const double ax = x - sa * t + ca * g, ay = y - ca * t - sa * g;
    double u, v;
    vx_map_point(s, DeviceMapping::Pixel, ax, ay, &u, &v);
    const int px = vx_device_int(u), py = vx_device_int(v);
    const HardwareFontOps *ops = vx_font_kind(bitmap ? FONTS_BITMAP : FONTS_WINDOWS);
    if (ops == nullptr || ops->draw == nullptr) return;
    // On a page turned onto the raster the text turns with it.
    const double a = bitmap ? s->text_angle + (s->page_orientation == 1 ? 90.0 : 0.0) : 0.0;
    ops->draw(s, code, px, py, a);
}

// The width comes from the Windows routines whatever the current font kind; without them it is 0.
int jqqcln(PlotState *s, int code)
{
    int width = 0;
    const HardwareFontOps *ops = vx_font_kind(FONTS_WINDOWS);
    if (ops != nullptr && ops->width != nullptr) ops->width(s, code, &width);
    return width;
}

// Only the pointer is stored, so ops must outlive its use. A later call replaces the routines, and
// null removes them; an unknown kind is ignored but still returns true.
bool vx_register_font_kind(uint8_t kind, const HardwareFontOps *ops)
{
    if (kind == FONTS_WINDOWS) g_windows_fonts = ops;
    if (kind == FONTS_BITMAP) g_bitmap_fonts = ops;
    return true;
}

// The kind is compared as a whole and not as a mask, so a combination of kinds, or PostScript,
// yields null.
const HardwareFontOps *vx_font_kind(uint8_t kind)
{
    if (kind == FONTS_WINDOWS) return g_windows_fonts;
    if (kind == FONTS_BITMAP) return g_bitmap_fonts;
    return nullptr;
}

// ---- Public routines ---------------------------------------------------------------

extern "C" {

VXL_API void psfont(const char *name)
{
    PlotState *s = jqqlev(1, 3, "psfont");
    if (s == nullptr) return;
    if ((vx_ops(s)->font_kinds & FONTS_POSTSCRIPT) == 0) {
        warnin(s, Warning::NotPostScript);
        return;
    }
    vx_psfont(s, name);
}

// Unlike psfont this has no level check, and it works before a device is chosen because
// takes_fonts accepts that state.
VXL_API void winfnt(const char *name)
{
    PlotState *s = chkini("winfnt");
    select_windows_font(s, name);
}

VXL_API void bmpfnt(const char *family)
{
    PlotState *s = chkini("BMPFNT");
    select_bitmap_font(s, family);
}

VXL_API void x11fnt(const char *name, const char *option)
{
    PlotState *s = chkini("X11FNT");
    message(s, Warning::X11FontsUnavailable, "X11 fonts cannot be used");
}

// Takes the one kind that the device names as its own hardware font; a device with neither kind
// gets the font of complx_font, so the call leaves a usable font without a warning of its own.
VXL_API void hwfont(void)
{
    PlotState *s = jqqlev(1, 3, "hwfont");
    if (s == nullptr) return;
    const uint8_t kind = vx_ops(s)->hardware_font;
    if (kind == FONTS_WINDOWS)
        select_windows_font(s, "Times New Roman");
    else if (kind == FONTS_POSTSCRIPT)
        vx_psfont(s, "Times-Roman");
    else
        complx_font(s);
}

} // extern "C"
