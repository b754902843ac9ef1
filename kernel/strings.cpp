#include "kernel/strings.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/messages.h"

namespace {

// Scratch size of the number appends (40 characters and the NUL).
constexpr int kNumberScratch = 41;

// Append a formatted number, after a blank when dst already holds text.
int append_number(char *dst, const char *number, int n)
{
    if (dst[0] != '\0') qqscat(dst, " ", n);
    return qqscat(dst, number, n);
}

bool word_gap(char c) { return c == ' ' || c == '\t'; }

} // namespace

int qqscpy(char *dst, const char *src, int n)
{
    int i = 0;
    if (src != nullptr)
        for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return i;
}

int qqscat(char *dst, const char *src, int n)
{
    int len = static_cast<int>(std::strlen(dst));
    if (src != nullptr)
        for (int i = 0; len < n && src[i] != '\0'; ++i) dst[len++] = src[i];
    dst[len] = '\0';
    return len;
}

extern "C" VXL_API void upstr(char *text)
{
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

extern "C" VXL_API int trmlen(const char *text)
{
    if (text == nullptr) return 0;
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

int qqicat(char *dst, int v, int n)
{
    char num[kNumberScratch];
    qqicha(v, num, kNumberScratch, 0, 0);
    return append_number(dst, num, n);
}

int qqfcat(char *dst, double x, int ndig, int n)
{
    char num[kNumberScratch];
    qqfcha(x, ndig, num, kNumberScratch, 0);
    return append_number(dst, num, n);
}

int qqgint(const char *text, int k)
{
    if (text == nullptr || k < 1) return 0;
    // Find the start of the k-th word.
    const char *p = text;
    int words = 0;
    for (;; ++p) {
        if (*p == '\0') return 0;
        if (!word_gap(*p) && (p == text || word_gap(p[-1])) && ++words == k) break;
    }
    int sign = 1;
    if (*p == '+' || *p == '-') sign = (*p++ == '-') ? -1 : 1;
    // Digits up to the end of the word; other characters are skipped. The
    // value saturates rather than overflowing on absurdly long digit runs.
    int64_t v = 0;
    for (; *p != '\0' && *p != ' ' && *p != '\t' && *p != '\n'; ++p) {
        if (*p < '0' || *p > '9') continue;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int>(sign * v);
}

int jqqcmo(PlotState *s, const double *values, int n)
{
    if (n <= 1 || values == nullptr) return 0;
    const bool increasing = values[n - 1] > values[0];
    for (int i = 0; i + 1 < n; ++i) {
        const bool ok = increasing ? values[i + 1] > values[i] : values[i + 1] < values[i];
        if (!ok) {
            qqerror(s, Warning::ArraysNotMonotonic, "Arrays must be monoton");
            return 1;
        }
    }
    return 0;
}
