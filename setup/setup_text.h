// Bounded text routines of the setup program: every text it composes is
// built with these, so that no path or message outgrows its buffer.
#ifndef VEXLAR_SETUP_TEXT_H
#define VEXLAR_SETUP_TEXT_H

namespace vx_setup {

// Bounds of the composed texts (characters, without the terminating NUL).
constexpr int kPathBound = 256;
constexpr int kBoxBound = 500;
constexpr int kInstallDirBound = 131;

// Copy at most n characters of src and a NUL into dst (which holds n + 1
// bytes); the number of characters copied.
int copy_bounded(char *dst, const char *src, int n);
// Append characters of src while dst holds fewer than n characters, then
// terminate it; the new length.
int append_bounded(char *dst, const char *src, int n);
// Length of s without its trailing blanks.
int trimmed_length(const char *s);

} // namespace vx_setup

#endif
