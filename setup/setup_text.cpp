/*
 * Text that does not fit is cut silently, so a returned n may mean a cut.
 */
#include "setup/setup_text.h"

#include <cstring>

namespace vx_setup {

int copy_bounded(char *dst, const char *src, int n)
{
    int i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return i;
}

int append_bounded(char *dst, const char *src, int n)
{
    int len = static_cast<int>(std::strlen(dst));
    // n bounds the whole text: "abc" plus "xyz" with n 5 gives "abcxy".
    for (int i = 0; len < n && src[i] != '\0'; ++i) dst[len++] = src[i];
    dst[len] = '\0';
    return len;
}

// Leaves s unchanged; all blanks give 0.
int trimmed_length(const char *s)
{
    int len = static_cast<int>(std::strlen(s));
    while (len > 0 && s[len - 1] == ' ') --len;
    return len;
}

} // namespace vx_setup
