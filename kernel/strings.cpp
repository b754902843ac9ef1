#include "kernel/strings.h"

#include <cstring>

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

void upstr(char *text)
{
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

int trmlen(const char *text)
{
    if (text == nullptr) return 0;
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}
