// The public text routines: drawing and measuring texts, and the text
// settings (height, angle, justification, box, spacing, width, slant,
// coding, European shift characters).
#include <climits>
#include <cmath>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

extern "C" {

// Does nothing when the level check for levels 1 to 3 yields no state; nx and ny go on
// unconverted, unlike the user coordinates of rlmess.
VXL_API void messag(const char *text, int nx, int ny)
{
    PlotState *s = jqqlev(1, 3, "messag");
    if (!s) return;
    text_place(s, text, nx, ny);
}

VXL_API void rlmess(const char *text, double x, double y)
{
    PlotState *s = jqqlev(2, 3, "rlmess");
    if (!s) return;
    int nx, ny;
    text_user_position(s, x, y, &nx, &ny);
    // The position is converted before the flag is raised, and the previous value is put back
    // afterwards, so a flag that was already set stays set.
    const uint8_t internal = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    text_place(s, text, nx, ny);
    s->coord_internal_flag = internal;
}

VXL_API int nlmess(const char *text)
{
    PlotState *s = jqqlev(1, 3, "nlmess");
    if (!s) return 0;
    return text_measure(s, text);
}

VXL_API void height(int n)
{
    PlotState *s = jqqlev(1, 3, "height");
    // The null test must come first: jqqval is reached only with a state.
    if (!s || jqqval(s, n, 1, 10000) != 0) return;
    text_set_height(s, n);
}

VXL_API void angle(int n)
{
    PlotState *s = chkini("angle");
    text_set_angle(s, n);
}

VXL_API void txtjus(const char *keyword)
{
    PlotState *s = chkini("txtjus");
    // One index serves both axes: CENT is 2 and stores 1 in text_just_h, BOTT is 6 and stores 2 in
    // text_just_v. The other axis keeps its setting, and index 0 changes neither.
    const int i = jqqind(s, "LEFT+CENT+RIGH+TOP +MIDD+BOTT", 6, keyword);
    if (i >= 1 && i <= 3) s->text_just_h = i - 1;
    if (i >= 4) s->text_just_v = i - 4;
}

VXL_API void txtbgd(int colour)
{
    PlotState *s = chkini("txtbgd");
    if (jqqval(s, colour, -1, -2) != 0) return;
    s->text_background = colour;
}

VXL_API void frmess(int n)
{
    PlotState *s = chkini("frmess");
    if (n == INT_MIN) {  // has no negative: no frame could be drawn inwards by it
        warni1(s, Warning::BadParameter, n);
        return;
    }
    s->text_box_frame = n;
}

VXL_API void fixspc(double x)
{
    PlotState *s = chkini("fixspc");
    // Written as a negated comparison so that NaN is rejected too.
    if (!(x > 0.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->text_fixed_value = x;
    s->text_fixed_on = 1;
}

VXL_API void chaspc(double x)
{
    PlotState *s = chkini("chaspc");
    s->text_spacing = x;
}

VXL_API void chawth(double x)
{
    PlotState *s = chkini("chawth");
    // Both ends are excluded, and NaN fails as well.
    if (!(x > 0.0 && x < 2.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->text_width_factor = x;
}

VXL_API void chaang(double x)
{
    PlotState *s = chkini("chaang");
    if (!(x >= -60.0 && x <= 60.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // Equals the tangent of x: 45 degrees gives 1, 0 gives practically 0. The limit of 60 keeps
    // the inner angle within 30 to 150 degrees, where its tangent stays away from zero.
    s->text_slant = 1.0 / std::tan((90.0 - x) * s->coord_deg_to_rad);
}

VXL_API void chacod(const char *keyword)
{
    PlotState *s = chkini("chacod");
    const int i = jqqind(s, "STAN+ISO1+ISO2+ISO3+ISO5+KOI8+UTF8+ISO7", 8, keyword);
    // The keyword order must match the numbering of the kCoding constants, with which strsft
    // compares text_coding.
    if (i != 0) s->text_coding = i - 1;
}

VXL_API int getang(void)
{
    PlotState *s = jqqlev(1, 3, "getang");
    // A result of 0 can mean a failed level check as well as a horizontal text.
    return s ? s->text_angle : 0;
}

VXL_API int gethgt(void)
{
    PlotState *s = jqqlev(1, 3, "gethgt");
    return s ? s->text_height : 0;
}

VXL_API void eushft(const char *keyword, const char *character)
{
    PlotState *s = chkini("eushft");
    const int kind = jqqind(s, "GERM+DANI+SPAN+FREN+ACUT+GRAV+CIRC+TURK", 8, keyword);
    if (kind == 0) return;
    // Slots are cleared on first use, before eu_shift_kind searches them, so leftover values
    // cannot clash with the new character.
    if (s->text_eu_shift_on == 0)
        for (int32_t &c : s->text_eu_shift_chars) c = 0;
    // The unsigned cast keeps bytes above 127 positive. A null or empty string gives 0, which
    // eu_shift_kind never matches, so it removes the character of this kind.
    const int ch = character ? static_cast<unsigned char>(character[0]) : 0;
    const int other = eu_shift_kind(s, ch);
    // Setting the same character again for its own kind is allowed; sharing it between two kinds
    // is not, since strsft could not tell them apart.
    if (other != 0 && other != kind) {
        warnin(s, Warning::SameControlCharacters);
        return;
    }
    s->text_eu_shift_chars[kind - 1] = ch;
    s->text_eu_shift_on = 1;
}

VXL_API const char *getshf(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "getshf");
    if (!s) return " ";
    const int kind = jqqind(s, "GERM+DANI+SPAN+FREN+ACUT+GRAV+CIRC+TURK", 8, keyword);
    if (kind == 0 || s->text_eu_shift_on == 0) return " ";
    // The result points into the state record, so the next successful call overwrites it.
    char *out = s->text_getshf_buffer;
    const int ch = s->text_eu_shift_chars[kind - 1];
    out[0] = static_cast<char>(ch);
    // A kind without a character yields an empty string, whereas a blank means an unknown keyword
    // or shifting not switched on.
    out[ch != 0 ? 1 : 0] = '\0';
    return out;
}

} // extern "C"
