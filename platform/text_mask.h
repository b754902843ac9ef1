// The characters each text mask of the dialog text fields takes: one table
// for the library's check of a field's text and for a toolkit's check of
// typed characters, so that both take the same ones.
#ifndef VEXLAR_PLATFORM_TEXT_MASK_H
#define VEXLAR_PLATFORM_TEXT_MASK_H

#include <cstdint>
#include <cstring>

// c is a Unicode code point; mask 0 and unknown masks take everything.
inline bool vx_mask_accepts(uint32_t c, int mask)
{
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const auto in = [c](const char *set) {
        return c < 0x80 && c != 0 && std::strchr(set, static_cast<char>(c)) != nullptr;
    };
    switch (mask) {
    case 1: return digit || in("+-");
    case 2: return digit || in("+-.");
    case 3: return digit || in("+-.Dd");
    case 4: return digit || in("+-.Ee");
    case 5: return digit;
    case 6: return letter || c == ' ';
    case 7: return digit || letter || c == ' ';
    case 8: return digit || letter || in("@-.");
    case 9: return digit || c == ':';
    case 10: return digit || in("./");
    case 11: return digit || in(" -/");
    case 12: return digit || in("XxABCDEFabcdef");
    case 13: return (c >= '0' && c <= '7') || in("Oo");
    default: return true;
    }
}

#endif
