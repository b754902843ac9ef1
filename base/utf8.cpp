/*
 * Decodes and validates UTF-8 one character at a time, and builds two bounded text operations on
 * that: a printable rendering of a line for display and a cut that does not split a character.
 * Both advance by the decoder's length and treat a byte it refuses as a unit of its own, so
 * malformed text cannot stall them.
 */
#include "base/utf8.h"

#include <cstdio>

// Reads p[0] before looking at n, so n must be at least 1.
int vx_utf8_sequence(const unsigned char *p, std::size_t n, char32_t *code)
{
    const unsigned c = p[0];
    int len;
    unsigned min;
    if (c < 0x80) {
        len = 1;
        min = 0;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(len) > n) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
    // gives 0x20AC.
    unsigned v = len == 1 ? c : c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    // min rejects overlong forms, such as C0 80 for 0.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    if (code != nullptr) *code = v;
    return len;
}

namespace {
constexpr std::size_t kShownCharacters = 200;
}

std::string vx_shown_line(std::string_view line)
{
    std::string out;
    std::size_t i = 0;
    // The limit counts characters, an escaped byte being one.
    for (std::size_t shown = 0; i < line.size() && shown < kShownCharacters; ++shown) {
        const auto *p = reinterpret_cast<const unsigned char *>(line.data() + i);
        const int n = vx_utf8_sequence(p, line.size() - i);
        if (n > 1 || (n == 1 && ((*p >= 0x20 && *p != 0x7F) || *p == '\t'))) {
            out.append(line.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", *p);
        out += hex;
        ++i;
    }
    if (i < line.size()) out += "... (a line of " + std::to_string(line.size()) + " bytes)";
    return out;
}

// With max 4, two ASCII letters and a three-byte character give 2, as 2 + 3 exceeds 4.
std::size_t vx_utf8_prefix(const char *text, std::size_t n, std::size_t max)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t at = 0;
    while (at < n) {
        const int len = vx_utf8_sequence(p + at, n - at);
        const std::size_t step = len > 0 ? static_cast<std::size_t>(len) : 1;
        if (at + step > max) break;
        at += step;
    }
    return at;
}
