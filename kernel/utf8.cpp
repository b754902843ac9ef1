// UTF-8 decoding and encoding for the text engine and utfint/intutf.
#include "kernel/utf8.h"

#include "include/vexlar.h"
#include "kernel/messages.h"

namespace {


// Number of continuation bytes that follow a lead byte, -1 for a byte that
// cannot start a sequence.
int continuation_count(unsigned char b)
{
    // Bytes 0x80 to 0xBF are continuation bytes and 0xF8 to 0xFF fit no lead pattern, so both give
    // -1.
    if (b < 0x80) return 0;
    if (b >= 0xC0 && b <= 0xDF) return 1;
    if (b >= 0xE0 && b <= 0xEF) return 2;
    if (b >= 0xF0 && b <= 0xF7) return 3;
    return -1;
}

int encoded_length(uint32_t c)
{
    // The limits are the payload bits of each length: 7, 11 and 16. Four bytes carry 21 bits,
    // which is why jqqutf2 refuses codes above 0x1FFFFF first.
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

} // namespace

// Returns the number of codes, -1 for malformed UTF-8 or -2 for a full array; after an error,
// codes may hold the part decoded so far. A null text counts as empty and gives 0.
int jqqutf(PlotState *s, const char *text, int32_t *codes, int capacity, int coding)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text ? text : "");
    int n = 0;
    while (*p != '\0') {
        int32_t code;
        if (coding == kCodingUtf8) {
            const int more = continuation_count(*p);
            if (more < 0) {
                qqerror(s, Warning::UtfConversion, "Syntax error in UTF string");
                return -1;
            }
            static const unsigned char lead_mask[4] = {0x7F, 0x1F, 0x0F, 0x07};
            // The mask strips the length bits of the lead byte, then each further byte adds six
            // bits: E2 82 AC goes from 0x02 over 0x82 to 0x20AC.
            uint32_t v = *p++ & lead_mask[more];
            for (int k = 0; k < more; ++k, ++p) {
                if (*p < 0x80 || *p > 0xBF) {  // also stops at the NUL
                    qqerror(s, Warning::UtfConversion, "Syntax error in UTF string");
                    return -1;
                }
                v = (v << 6) | (*p & 0x3Fu);
            }
            code = static_cast<int32_t>(v);
        } else {
            code = *p++;
        }
        // Blanks at the end need room too, as they are dropped only after the loop: three letters
        // and a blank fail with capacity 3.
        if (n >= capacity) {
            qqerror(s, Warning::UtfConversion, "Not enough space in array");
            return -2;
        }
        codes[n++] = code;
    }
    while (n > 0 && codes[n - 1] == 32) --n;
    return n;
}

// Returns the length in bytes without the NUL. On an error out becomes an empty string, so no
// partly converted text is left behind.
int jqqutf2(PlotState *s, const int32_t *codes, int count, char *out, int capacity, int coding)
{
    // Without room for the terminating NUL nothing may be written; checking
    // first also keeps capacity - 1 below from overflowing.
    if (capacity < 1) {
        qqerror(s, Warning::UtfConversion, "Not enough space in string");
        return -1;
    }
    int len = 0;
    for (int i = 0; i < count; ++i) {
        // Negative codes are no characters: refused like codes that are too big.
        const auto c = static_cast<uint32_t>(codes[i]);
        if (coding == kCodingUtf8 && c > 0x1FFFFF) {
            qqerror(s, Warning::UtfConversion, "Number too big for UTF8 conversion");
            out[0] = '\0';
            return -1;
        }
        const int need = coding == kCodingUtf8 ? encoded_length(c) : 1;
        // One byte stays reserved for the NUL: with capacity 4, a three-byte character fits and
        // nothing more.
        if (len + need > capacity - 1) {
            qqerror(s, Warning::UtfConversion, "Not enough space in string");
            out[0] = '\0';
            return -1;
        }
        auto *o = reinterpret_cast<unsigned char *>(out + len);
        if (need == 1) {
            o[0] = static_cast<unsigned char>(c & 0xFF);
        } else {
            static const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
            // The top bits go into the lead byte and six into each later one: 0x20AC needs three
            // bytes and gives E2, 82, AC.
            o[0] = static_cast<unsigned char>(lead[need] | (c >> (6 * (need - 1))));
            for (int k = 1; k < need; ++k)
                o[k] = static_cast<unsigned char>(0x80 | ((c >> (6 * (need - 1 - k))) & 0x3F));
        }
        len += need;
    }
    out[len] = '\0';
    return len;
}

extern "C" {

// A refused call level returns -1, the same value as malformed text.
VXL_API int utfint(const char *text, int *codes, int n)
{
    PlotState *s = jqqlev(0, 3, "utfint");
    if (s == nullptr) return -1;
    return jqqutf(s, text, codes, n, kCodingUtf8);
}

VXL_API int intutf(const int *codes, int n, char *text, int size)
{
    PlotState *s = jqqlev(0, 3, "intutf");
    if (s == nullptr) return -1;
    return jqqutf2(s, codes, n, text, size, kCodingUtf8);
}

} // extern "C"
