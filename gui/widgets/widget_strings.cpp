// Widget strings: the 8-bit texts of the widget routines as wide (UTF-16)
// texts and back in the four string codings, the small wide-string
// routines, the verify masks of text fields and table cells, and the
// exponent fix of numbers read from texts.
//
// A UTF-8 character beyond U+FFFF becomes a surrogate pair, and a valid
// pair is written back as its four bytes; both fit the converters' buffer
// sizes (a four-byte sequence gives two units, two units give four bytes).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/widgets/widgets.h"
#include "platform/text_mask.h"

namespace {

const char *caption_of(const WidgetContext *ctx) { return ctx != nullptr ? ctx->widget_routine : ""; }

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes the bytes of one character while they fit below end (the
// terminator's byte excluded); false when they do not.
bool put_utf8(char32_t c, char *&out, const char *end)
{
    char bytes[4];
    int n;
    if (c <= 0x7F) {
        bytes[0] = static_cast<char>(c);
        n = 1;
    } else if (c <= 0x7FF) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c <= 0xFFFF) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    if (end - out < n) return false;
    std::memcpy(out, bytes, static_cast<std::size_t>(n));
    out += n;
    return true;
}

// Decodes UTF-8 into out (room for strlen + 1 units); false at a syntax
// error. Overlong forms pass; a four-byte character beyond U+10FFFF, which
// no pair can hold, becomes U+FFFD.
bool decode_utf8(const unsigned char *p, char16_t *out)
{
    while (*p != 0) {
        const unsigned char lead = *p++;
        if (lead <= 0x7F) {
            *out++ = lead;
            continue;
        }
        int more;
        char32_t c;
        if (lead >= 0xC0 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            more = 3;
            c = lead & 0x07;
        } else {
            return false;  // a continuation byte in lead position, or 0xF8..0xFF
        }
        for (int i = 0; i < more; ++i) {
            // The terminator is no continuation byte: nothing past it is read.
            if (*p < 0x80 || *p > 0xBF) return false;
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (c <= 0xFFFF) {
            *out++ = static_cast<char16_t>(c);
        } else if (c <= 0x10FFFF) {
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *out++ = u'\uFFFD';
        }
    }
    *out = 0;
    return true;
}

std::size_t wide_length(const char16_t *s)
{
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

bool accepts(char16_t c, int mask) { return vx_mask_accepts(c, mask); }

} // namespace

bool vx_widget_encode(WidgetContext *ctx, const char16_t *text, int coding, char *buf, std::size_t size)
{
    if (size == 0) {
        qqShowError("Not enough space in string", caption_of(ctx));
        return false;
    }
    const std::size_t n = wide_length(text);
    char *out = buf;
    const char *end = buf + size - 1;  // the terminator's byte stays free
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (coding == kCodingAnsi || coding == kCodingRuss || coding == kCodingGree) {
            if (out == end) {
                qqShowError("Not enough space in string", caption_of(ctx));
                *out = '\0';
                return false;
            }
            unsigned char b = ' ';
            if (coding == kCodingAnsi) {
                b = static_cast<unsigned char>(u & 0xFF);
            } else if (coding == kCodingRuss) {
                if (u <= 0x7F) b = static_cast<unsigned char>(u);
                else if (u == 0x0402) b = 0x80;
                else
                    for (int k = 1; k < 128; ++k)
                        if (iray[k] == u) {
                            b = static_cast<unsigned char>(0x80 + k);
                            break;
                        }
            } else {
                if (u <= 0x9F) b = static_cast<unsigned char>(u);
                else if (u == 0x00A0) b = 0xA0;
                else
                    for (int k = 1; k < 96; ++k)
                        if (iray2[k] == u) {
                            b = static_cast<unsigned char>(0xA0 + k);
                            break;
                        }
            }
            *out++ = static_cast<char>(b);
            continue;
        }
        char32_t c = u;
        if (is_high(u) && i + 1 < n && is_low(text[i + 1])) {
            c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (!put_utf8(c, out, end)) {
            qqShowError("Not enough space in string", caption_of(ctx));
            *out = '\0';
            return false;
        }
    }
    *out = '\0';
    return true;
}

char16_t *qqGetUnicode(WidgetContext *ctx, const char *text, int coding)
{
    if (text == nullptr) text = "";
    const std::size_t len = std::strlen(text);
    auto *out = static_cast<char16_t *>(std::malloc((len + 1) * sizeof(char16_t)));
    if (out == nullptr) {
        qqShowError("Not enough memory", caption_of(ctx));
        return nullptr;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    switch (coding) {
    case kCodingAnsi:
        for (std::size_t i = 0; i <= len; ++i) out[i] = p[i];
        return out;
    case kCodingRuss:
        for (std::size_t i = 0; i <= len; ++i) out[i] = p[i] < 0x80 ? p[i] : iray[p[i] - 0x80];
        return out;
    case kCodingGree:
        for (std::size_t i = 0; i <= len; ++i) out[i] = p[i] <= 0x9F ? p[i] : iray2[p[i] - 0xA0];
        return out;
    default:
        if (decode_utf8(p, out)) return out;
        std::free(out);
        qqShowError("Syntax error in UTF string", caption_of(ctx));
        return nullptr;
    }
}

char *qqGetString(WidgetContext *ctx, const char16_t *text, int coding)
{
    static const char16_t empty[1] = {0};
    if (text == nullptr) text = empty;
    const std::size_t n = wide_length(text);
    const std::size_t size = coding == kCodingAnsi ? n + 1 : 3 * n + 1;
    auto *out = static_cast<char *>(std::malloc(size));
    if (out == nullptr) {
        qqShowError("Not enough memory", caption_of(ctx));
        return nullptr;
    }
    if (!vx_widget_encode(ctx, text, coding, out, size)) {
        std::free(out);
        return nullptr;
    }
    return out;
}

int qqLengthUnicode(const char16_t *s)
{
    const std::size_t n = s != nullptr ? wide_length(s) : 0;
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

int qqCopyUnicode(char16_t *dst, const char16_t *src, int n)
{
    int i = 0;
    if (src != nullptr)
        for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
    dst[i] = 0;
    return i;
}

void qqCatUnicode(char16_t *dst, const char16_t *src, int n)
{
    int i = qqLengthUnicode(dst);
    if (src != nullptr)
        for (int k = 0; i < n && src[k] != 0; ++k) dst[i++] = src[k];
    if (i <= n) dst[i] = 0;
}

const char16_t *qqLocateUnicode(const char16_t *s, const char16_t *t)
{
    if (t == nullptr || t[0] == 0) return s;
    if (s == nullptr) return nullptr;
    for (; *s != 0; ++s) {
        std::size_t k = 0;
        while (t[k] != 0 && s[k] == t[k]) ++k;
        if (t[k] == 0) return s;
    }
    return nullptr;
}

int qqVerifyText(const char16_t *text, int mask)
{
    if (text == nullptr || mask == 0) return 0;
    for (; *text != 0; ++text)
        if (!accepts(*text, mask)) return 1;
    return 0;
}

void qqFixExponent(char *text)
{
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
        if (*text == 'D' || *text == 'd') *text = 'e';
}

namespace {
const char *skip_blanks(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    return p;
}
}  // namespace

double vx_widget_leading_double(const char *text)
{
    if (text == nullptr) return 0.0;
    std::string fixed(text);
    qqFixExponent(fixed.data());
    const char *p = skip_blanks(fixed.c_str());
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    double v = 0.0;
    const char *end = p + std::strlen(p);
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent's sign says
        // which (a number without one can only be too large). strtod is
        // not used here since it reads the decimal point of the locale.
        const char *e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E') ++e;
        v = (e + 1 < r.ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
    }
    return negative ? -v : v;
}

int vx_widget_leading_int(const char *text)
{
    if (text == nullptr) return 0;
    const char *p = skip_blanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
    if (negative) v = -v;
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

char *vx_widget_utf8(const char16_t *text)
{
    static const char16_t empty[1] = {0};
    if (text == nullptr) text = empty;
    const std::size_t n = wide_length(text);
    auto *out = static_cast<char *>(std::malloc(3 * n + 1));
    if (out == nullptr) return nullptr;
    char *p = out;
    const char *end = out + 3 * n;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (is_high(text[i]) && i + 1 < n && is_low(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (is_high(text[i]) || is_low(text[i])) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        put_utf8(c, p, end);
    }
    *p = '\0';
    return out;
}

char16_t *vx_widget_from_utf8(const char *text)
{
    if (text == nullptr) text = "";
    const std::size_t len = std::strlen(text);
    auto *out = static_cast<char16_t *>(std::malloc((len + 1) * sizeof(char16_t)));
    if (out == nullptr) return nullptr;
    if (decode_utf8(reinterpret_cast<const unsigned char *>(text), out)) return out;
    // The toolkit gives valid UTF-8; anything else keeps its ASCII only.
    std::size_t k = 0;
    for (std::size_t i = 0; i < len; ++i)
        out[k++] = static_cast<unsigned char>(text[i]) < 0x80 ? static_cast<char16_t>(text[i]) : u'\uFFFD';
    out[k] = 0;
    return out;
}
