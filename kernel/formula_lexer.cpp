// The formula notation's lexer, and the placing and sizing of characters
// and scripts.
#include "kernel/formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/formula_parse.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

using namespace vx::formula;

// ---- Lexer ---------------------------------------------------------------------------

int qqlexan(PlotState *s)
{
    const int escape = escape_char(s);
    for (;;) {
        const int c = code_at(s, s->tex_pos);
        if (c == 0) return kTexEnd;
        // Blanks vanish only in math mode; outside it a blank falls through and is returned as an
        // ordinary character.
        if (s->tex_math_mode != 0 && c == ' ') {
            ++s->tex_pos;
            continue;
        }
        if (c == escape) {
            const int next = code_at(s, s->tex_pos + 1);
            // An escaped brace returns the same code as a bare one, so only tex_token_class tells
            // them apart: kTexClassCharacter here, kTexClassSpecial below.
            if (next != 0 && (next == escape || one_of(next, "}[{$]^_"))) {
                s->tex_pos += 2;
                s->tex_token_class = kTexClassCharacter;
                return next;
            }
            // A command word: everything up to a delimiter, cut to 31
            // characters.
            int i = s->tex_pos + 1, n = 0;
            const int32_t *codes = text_code_list(s);
            // i runs on to the delimiter even when the word buffer is full, so the tail of an
            // overlong word is dropped and not laid out as text.
            for (; i < s->text_code_n && !ends_word(codes[i], escape); ++i)
                if (n < kWordMax) {
                    const int w = codes[i];
                    s->tex_command_word[n++] = static_cast<char>(w > 32 && w < 127 ? w : '?');
                }
            s->tex_command_word[n] = '\0';
            const int stop = code_at(s, i);
            // "=" ends a word, so the scan stops at "not"; joining the two finds the "not=" entry
            // of the symbol table, which has the same code as "neq".
            if (stop == '=' && std::strcmp(s->tex_command_word, "not") == 0) {
                qqscpy(s->tex_command_word, "not=", kWordMax);
                ++i;
            } else if (stop == ' ') {
                ++i;
            }
            s->tex_pos = i;
            s->tex_token_class = kTexClassCommand;
            return kTexCommand;
        }
        ++s->tex_pos;
        if (c == '$') {
            s->tex_math_mode = s->tex_math_mode != 0 ? 0 : 1;
            continue;
        }
        s->tex_token_class = kTexClassSpecial;
        // Square brackets are tokens only while tex_bracket_tokens is set; otherwise they fall
        // through to ordinary characters, as ^ and _ do outside math mode.
        if ((c == '[' || c == ']') && s->tex_bracket_tokens != 0) return c;
        if (s->tex_math_mode != 0 && c == '^') return kTexExponent;
        if (s->tex_math_mode != 0 && c == '_') return kTexIndex;
        if (c == '{' || c == '}') return c;
        s->tex_token_class = kTexClassCharacter;
        return c;
    }
}

// Peeks at the next code that is not a blank and leaves tex_pos alone; 0 means the text has ended.
int qqlookup(PlotState *s)
{
    int i = s->tex_pos;
    while (code_at(s, i) == ' ') ++i;
    return code_at(s, i);
}

// ---- Placing and sizing ---------------------------------------------------------------

namespace {

void pen_up(PlotState *s, double d)
{
    s->text_pen_pos[0] -= d * s->text_angle_sin;
    s->text_pen_pos[1] -= d * s->text_angle_cos;
}

// The height of script level `level` with factor f.
int level_height(const PlotState *s, int level, double f)
{
    return round_half(s->tex_base_height * kLevelFactor[std::clamp(level, 0, 3)] * f);
}

} // namespace

// The pen is lifted by the baseline offset for the drawing and lowered again, so only the advance
// along the text remains, and its length is the result at any text angle. Extents count from the
// formula's baseline: height 24 at offset -12 reaches from -12 to 12.
double qqplcha(PlotState *s, int code)
{
    const double offset = s->tex_baseline_offset;
    const double x = s->text_pen_pos[0], y = s->text_pen_pos[1];
    pen_up(s, offset);
    alfcha(s, code);
    pen_up(s, -offset);
    const double top = s->text_height + offset;
    s->tex_extent_high = std::max(s->tex_extent_high, top);
    s->tex_extent_low = std::min(s->tex_extent_low, offset);
    s->tex_group_high = std::max(s->tex_group_high, top);
    s->tex_group_low = std::min(s->tex_group_low, offset);
    const double dx = s->text_pen_pos[0] - x, dy = s->text_pen_pos[1] - y;
    return std::sqrt(dx * dx + dy * dy);
}

void qqspace(PlotState *s, double d)
{
    s->text_pen_pos[0] += d * s->text_angle_cos;
    s->text_pen_pos[1] -= d * s->text_angle_sin;
}

void qqshgt1(PlotState *s, int height)
{
    if (height != s->text_height) text_set_height(s, height);
    s->tex_space_unit = 0.2 * s->text_height;
}

// Kinds 1 and 2 apply the script factor and go from level 0 straight to 2; other kinds climb one
// level. Level 3 is the floor, where the height stays.
void qqheight(PlotState *s, int kind)
{
    const int old = s->tex_script_level;
    int level = old;
    double factor = 1.0;
    if (kind == 1 || kind == 2) {
        factor = s->tex_script_factor;
        if (level == 0) level = 2;
        else if (level < 3) ++level;
    } else if (level < 3) {
        ++level;
    }
    s->tex_script_level = level;
    // Level 1 is reached only from level 0, which has the same height factor, so no new height is
    // needed.
    if (level != old && level != 1) {
        const int h = level_height(s, level, factor);
        if (h != s->text_height) qqshgt1(s, h);
    }
    if (kind == 2 || kind == 4) s->tex_index_flag = 1;
    s->tex_space_unit = 0.2 * s->text_height;
}

void qqshgt2(PlotState *s, int level)
{
    const int old = s->tex_script_level;
    s->tex_script_level = std::clamp(level, 0, 3);
    if (old > 1 || s->tex_script_level > 1) qqshgt1(s, level_height(s, s->tex_script_level, 1.0));
}

// The shift is added to the offset, so nested scripts pile up. It is scaled by the current level's
// height, hence the result depends on whether qqheight has run before.
void qqshift(PlotState *s, int kind)
{
    const float a = static_cast<float>(level_height(s, s->tex_script_level, s->tex_script_factor));
    float d = 0.0f;
    switch (kind) {
    case 1: d = (s->tex_index_flag != 0 ? 0.9f : 1.1f) * a; break;
    case 2: d = -0.6f * a; break;
    case 3: d = 2.3f * a; break;
    case 4: d = -1.8f * a; break;
    case 5: d = 1.25f * a; break;
    default: break;
    }
    s->tex_baseline_offset += static_cast<double>(d);
}
