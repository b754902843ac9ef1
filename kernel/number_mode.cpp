// The number mode of drawn numbers (gnustr), the public formatters and the
// number-format settings.
#include "kernel/number_mode.h"

#include <cstdint>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Scratch buffer of the public formatters (80 characters and the NUL).
constexpr int kPublicBuffer = 81;

} // namespace

int gnustr(char *text, int size, int length, const char *mode)
{
    if (text == nullptr || size <= 0) return 0;
    const int have = static_cast<int>(std::strlen(text));
    // length may be wrong in either direction: it is cut to the text present and to size, and a
    // negative one becomes 0.
    int len = length < have ? length : have;
    if (len < 0) len = 0;
    if (len > size) len = size;
    text[len] = '\0';
    if (mode == nullptr) return len;

    // 1. Decimal character.
    const char *point = static_cast<const char *>(std::memchr(text, '.', static_cast<size_t>(len)));
    // The position is taken before the point is replaced, as grouping still needs it. Without a
    // point it equals len, and all digits count as standing before it.
    const int p = point ? static_cast<int>(point - text) : len;
    if (point != nullptr && mode[0] != '\0') text[p] = mode[0];

    // 2. Thousands separator, filled in from the right so that the text can
    // grow in place.
    const char sep = mode[0] != '\0' ? mode[1] : '\0';
    // "0" means no separator. A mode string that ends early is not read past its NUL, as each
    // position is looked at only when those before it are set.
    if (sep != '\0' && sep != '0') {
        const int lead = (len > 0 && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        const int a = p - lead;                           // digits before the point
        const int d = point ? len - p - 1 : 0;            // characters after it
        const int before = a > 0 ? (a - 1) / 3 : 0;
        const int after = d > 0 ? (d - 1) / 3 : 0;
        // For "-1234567.1234" and a comma, a is 7 and d is 4, which adds 2 and 1 separators to the
        // 13 characters. The result is the 16 characters of "-1,234,567.123,4".
        const int full = len + before + after;
        int o = full - 1;
        auto put = [&](char c) {
            // Characters beyond size are dropped but still counted down. The write position never
            // falls below the one being read, so no unread character is overwritten.
            if (o < size) text[o] = c;
            --o;
        };
        for (int j = len - 1; j >= 0; --j) {
            const char c = text[j];
            if (point != nullptr && j > p) {
                // Filling runs leftwards, so behind the point the separator is put after its digit
                // to stand left of it.
                const int t = j - p - 1;
                put(c);
                if (t > 0 && t % 3 == 0) put(sep);
            } else if (j < p && j >= lead) {
                // Before the point the separator goes in first and stands right of its digit: in
                // "1234" the 1 has r equal to 3, which gives "1,234".
                const int r = p - 1 - j;
                if (r > 0 && r % 3 == 0) put(sep);
                put(c);
            } else {
                put(c);
            }
        }
        // A cut can leave a blank separator at the end, which the next loop removes with any other
        // trailing blanks.
        len = full < size ? full : size;
        text[len] = '\0';
        while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
    }

    // 3. Sign character, for numbers that are not negative.
    const char sign = (mode[0] != '\0' && mode[1] != '\0') ? mode[2] : '\0';
    if (sign != '\0' && sign != '0' && !(len > 0 && text[0] == '-')) {
        // A full text loses its last character to the sign: with size 4, "1234" becomes "+123".
        const int moved = len < size ? len : size - 1;
        std::memmove(text + 1, text, static_cast<size_t>(moved));
        text[0] = sign;
        len = moved + 1;
        text[len] = '\0';
    }
    return len;
}

extern "C" {

VXL_API int fcha(double x, int ndig, char *out)
{
    char buf[kPublicBuffer];
    const int n = qqfcha(x, ndig, buf, kPublicBuffer, 0);
    // out needs room for n + 1 characters, the NUL included. With a null out only the length is
    // returned.
    if (out != nullptr) std::memcpy(out, buf, static_cast<size_t>(n) + 1);
    return n;
}

VXL_API int flen(double x, int ndig) { return vx_real_length(x, ndig); }

VXL_API int intcha(int n, char *out)
{
    char buf[kPublicBuffer];
    const int len = qqicha(n, buf, kPublicBuffer, 0, 0);
    if (out != nullptr) std::memcpy(out, buf, static_cast<size_t>(len) + 1);
    return len;
}

VXL_API int intlen(int n)
{
    char buf[VX_INT_TEXT_SIZE];
    return vx_int_text(n, buf);
}

VXL_API void numfmt(const char *keyword)
{
    PlotState *s = chkini("numfmt");
    // The index less one is stored, so FLOA is 0 and XEXP is 4. An unknown keyword keeps the old
    // format.
    const int i = jqqind(s, "FLOA+EXP +FEXP+LOG +XEXP", 5, keyword);
    if (i > 0) s->text_number_format = i - 1;
}

VXL_API void numode(const char *decimal, const char *grouping, const char *sign, const char *spacing)
{
    PlotState *s = jqqlev(1, 3, "numode");
    if (s == nullptr) return;
    // chars runs parallel to list, one character for each entry, so both must be changed together.
    struct Position {
        const char *list;
        int n;
        const char *chars;
        const char *keyword;
    } const positions[4] = {
        {"POIN+COMM", 2, ".,", decimal},
        {"NONE+SPAC+POIN+COMM", 4, "0 .,", grouping},
        {"NONE+SPAC+PLUS", 3, "0 +", sign},
        {"NOEQ+EQUA", 2, "01", spacing},
    };
    for (int k = 0; k < 4; ++k) {
        const int i = jqqind(s, positions[k].list, positions[k].n, positions[k].keyword);
        // The grouping "spac" is entry 2 and stores chars[1], a blank. A bad keyword leaves just
        // its own position unchanged, and the others are still set.
        if (i > 0) s->text_number_mode[k] = positions[k].chars[i - 1];
    }
}

} // extern "C"
