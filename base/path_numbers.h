// Numbers of the vector writers' path data in their shortest form: the
// value at the writer's resolution (two decimals), without the characters
// that do not change it. Built on the fixed-decimals path of numfmt.h.
#ifndef VEXLAR_BASE_PATH_NUMBERS_H
#define VEXLAR_BASE_PATH_NUMBERS_H

#include <cmath>
#include <cstdint>

#include "base/numfmt.h"

// The shortest text of x at ndig decimals for the path data of the vector
// writers: the value vx_fixed_text(x, ndig, 0, ...) gives, without trailing
// zeros after the point, without the point when nothing follows it, and
// without the zero before the point ("12.5", "-.25", "3", "0"). Same range
// and result as vx_fixed_text (width 0).
int vx_short_text(double x, int ndig, char *out);

// A number of hundredths (the two-decimal resolution of the vector
// writers' coordinates) in its shortest form: v / 100 without trailing
// zeros, point or leading zero ("1250" -> "12.5", "-25" -> "-.25", "300"
// -> "3", "0" -> "0"). out holds at least VX_INT_TEXT_SIZE + 8 bytes and
// receives the text and a NUL; returns its length.
int vx_hundredths_text(int64_t v, char *out);
// v in hundredths, rounded half away from zero as the two-decimal texts
// round (vx_fixed_text); false when 100 |v| reaches 10^13, and for NaN.
// Inline: the writers round every point of every marker.
inline bool vx_to_hundredths(double v, int64_t *out)
{
    const double m = std::fabs(v) * 100.0 + 0.5;
    if (!(m < 1e13)) return false;
    const int64_t h = static_cast<int64_t>(m);
    *out = v < 0 ? -h : h;
    return true;
}

#endif
