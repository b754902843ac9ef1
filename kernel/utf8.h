// Conversion between character strings and int32 character codes, by the
// input coding of the text engine (text_coding).
#ifndef VEXLAR_KERNEL_UTF8_H
#define VEXLAR_KERNEL_UTF8_H

#include <cstdint>

struct PlotState;

// The input codings, in the order of chacod's keyword list.
enum TextCoding {
    kCodingStan = 0,
    kCodingIso1 = 1,
    kCodingIso2 = 2,
    kCodingIso3 = 3,
    kCodingIso5 = 4,
    kCodingKoi8 = 5,
    kCodingUtf8 = 6,
    kCodingIso7 = 7,
};

// Decode text into at most capacity codes. With kCodingUtf8 each UTF-8
// sequence of one to four bytes gives one code (overlong forms accepted);
// with every other coding each byte gives one code 0..255. Trailing codes 32
// are dropped. Returns the number of codes (0 for an empty or blank text),
// -1 after message 174 "Syntax error in UTF string", -2 after message 174
// "Not enough space in array" when more than capacity codes are needed.
int jqqutf(PlotState *s, const char *text, int32_t *codes, int capacity, int coding);

// Encode count codes into out, which holds capacity bytes including the
// terminating NUL. With kCodingUtf8 codes up to 0x1FFFFF take one to four
// bytes; with every other coding each code gives its low byte. Returns the
// number of bytes, or -1 after message 174: "Number too big for UTF8
// conversion" for a code above 0x1FFFFF or below 0, "Not enough space in
// string" when the bytes and the NUL do not fit (out then holds an empty
// text when capacity >= 1).
int jqqutf2(PlotState *s, const int32_t *codes, int count, char *out, int capacity, int coding);

#endif
