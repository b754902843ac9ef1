// UTF-8 sequences, for the readers of texts that must be UTF-8 (window
// titles, the lines of the input script) and for names that are cut short.
#ifndef VEXLAR_BASE_UTF8_H
#define VEXLAR_BASE_UTF8_H

#include <cstddef>
#include <string>
#include <string_view>

// The length (1 to 4) of the UTF-8 character that starts at p, which has
// n > 0 bytes from there, and its code point into *code when code is not
// null; 0 when no valid sequence starts there: a continuation byte, a
// sequence cut short, an overlong form, a surrogate or a code beyond
// U+10FFFF.
int vx_utf8_sequence(const unsigned char *p, std::size_t n, char32_t *code = nullptr);

// How a message shows a line that came from outside: what would not print
// (a NUL or another control character, a byte that is not UTF-8) as \xHH,
// and a line longer than 200 characters cut there, with its length in
// bytes.
std::string vx_shown_line(std::string_view line);

// The length of the longest start of text (n bytes) that takes at most max
// bytes and splits no character: a text cut there stays valid UTF-8 where
// it was. A byte that starts no valid sequence counts as one character.
std::size_t vx_utf8_prefix(const char *text, std::size_t n, std::size_t max);

#endif
