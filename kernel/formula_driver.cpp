// The formula layout's driver: the two passes over the tokens, and the
// settings of the formula notation (texmod, texopt, texval). The check
// pass (mode 1, nothing drawn) finds syntax errors and records the widths
// and extents that the drawing pass (mode 0) needs to centre fractions and
// limits; it repeats its layout until those records settle, so that
// fractions nested in fractions see the final extents of their parts.
#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/formula_parse.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_features.h"

using namespace vx::formula;

namespace {

// ---- Passes ----

// One layout of the whole formula from the pen; 1 after an error.
int layout(Parse &p)
{
    PlotState *s = p.s;
    s->tex_pos = 0;
    s->tex_math_mode = 0;
    s->tex_bracket_tokens = 0;
    s->tex_token_class = 0;
    s->tex_script_level = 1;
    s->tex_index_flag = 0;
    s->tex_baseline_offset = 0;
    s->tex_base_height = p.h0;
    s->tex_space_unit = 0.2 * p.h0;
    s->tex_extent_high = s->tex_extent_low = 0;
    s->tex_group_high = s->tex_group_low = 0;
    // No gap before the first item: both passes start alike.
    s->text_advance = 0;
    p.trail = 0;
    for (;;) {
        const int t = qqlexan(s);
        if (t == kTexEnd) break;
        if (token(p, t) != 0) return 1;
    }
    // What follows the last thing drawn: measuring ends there.
    s->text_advance = p.trail;
    return 0;
}

struct Records {
    double extent[4][20], offset[2][20], exponent[20], index[20];
    void load(const PlotState *s)
    {
        std::memcpy(extent, s->tex_level_extent, sizeof extent);
        std::memcpy(offset, s->tex_level_offset, sizeof offset);
        std::memcpy(exponent, s->tex_level_exponent_width, sizeof exponent);
        std::memcpy(index, s->tex_level_index_width, sizeof index);
    }
    bool operator==(const Records &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

} // namespace

int qqparse(PlotState *s, int mode)
{
    Parse start;
    start.s = s;
    start.mode = mode;
    start.drawing = mode == 0 && s->text_measure_only == 0;
    start.h0 = s->text_height;
    start.plain_brackets =
        (s->font_kind == kPostScriptFont || s->font_kind == kWindowsFont) && s->tex_bracket_style == 0;
    start.pdf = vx_ops(s)->family == DeviceFamily::Pdf;
    start.alphabet = s->text_alphabet;
    if (mode != 1) {
        Parse p = start;
        return layout(p);
    }
    // The check pass, again until its records settle.
    clear_records(s);
    const Pen pen = mark(start);
    const int alphabet = s->text_alphabet;
    for (int pass = 0; pass < kMaxCheckPasses; ++pass) {
        Records before;
        before.load(s);
        if (pass > 0) {
            go(start, pen);
            qqshgt1(s, start.h0);
            s->text_alphabet = alphabet;
        }
        Parse p = start;
        if (layout(p) != 0) return 1;
        Records after;
        after.load(s);
        if (pass > 0 && after == before) break;
    }
    return 0;
}

extern "C" {

VXL_API void texmod(const char *keyword)
{
    PlotState *s = chkini("texmod");
    const int i = jqqind(s, "OFF +ON  ", 2, keyword);
    if (i != 0) s->tex_mode = i - 1;
}

VXL_API void texopt(const char *value, const char *option)
{
    PlotState *s = chkini("texopt");
    const int i = jqqind(s, "LIMI+ITAL+BRAC", 3, option);
    if (i == 0) return;
    const int v = jqqind(s, i == 3 ? "STAN+VECT" : "OFF +ON  ", 2, value);
    if (v == 0) return;
    if (i == 1) s->tex_limits = v - 1;
    if (i == 2) s->tex_italic_letters = v - 1;
    if (i == 3) s->tex_bracket_style = static_cast<uint8_t>(v - 1);
}

VXL_API void texval(double x, const char *option)
{
    PlotState *s = chkini("texval");
    const int i = jqqind(s, "EXP +H1BR+H2BR+VBRA+OPER+WBRA", 6, option);
    if (i == 0) return;
    if ((i == 4 || i == 6) && !(x > 0.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    switch (i) {
    case 1: s->tex_script_factor = x; break;
    case 2: s->tex_h1_bracket = x; break;
    case 3: s->tex_h2_bracket = x; break;
    case 4: s->tex_v_bracket = x; break;
    case 5: s->tex_operator = x; break;
    default: s->tex_w_bracket = x; break;
    }
}

} // extern "C"
