// Item lists: texts whose items are joined by the item separator ("|"
// unless swgmix chose another). itmcnt and itmstr read a list in the
// widget string coding; itmcat and itmncat append to a list's bytes.
#include <cstdlib>
#include <cstring>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"

namespace {

// Length of text without its trailing blanks, reading at most max bytes.
std::size_t trimmed(const char *text, std::size_t max)
{
    std::size_t n = strnlen(text, max);
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

char separator_byte(const WidgetContext *ctx) { return static_cast<char>(ctx->widget_separator & 0xFF); }

} // namespace

extern "C" {

VXL_API int itmcnt(const char *list)
{
    WidgetContext *ctx = qqInitWidgets("itmcnt");
    if (ctx == nullptr) return -1;
    char16_t *wide = qqGetUnicode(ctx, list, ctx->widget_coding);
    if (wide == nullptr) return -1;
    long long n = 1;
    for (const char16_t *p = wide; *p != 0; ++p)
        if (*p == ctx->widget_separator) ++n;
    std::free(wide);
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

VXL_API char *itmstr(const char *list, int n)
{
    WidgetContext *ctx = qqInitWidgets("itmstr");
    if (ctx == nullptr) return nullptr;
    char16_t *wide = qqGetUnicode(ctx, list, ctx->widget_coding);
    if (wide == nullptr) return nullptr;
    long long seen = 0;
    std::size_t start = 0, length = 0, i = 0;
    bool found = false;
    for (; wide[i] != 0; ++i) {
        if (wide[i] != ctx->widget_separator) {
            ++length;
            continue;
        }
        if (++seen == n) {
            found = true;
            break;
        }
        start = i + 1;
        length = 0;
    }
    if (!found && seen + 1 == n) found = true;
    if (!found) {
        std::free(wide);
        qqShowError("Not allowed index", "itmstr");
        return nullptr;
    }
    // The item in place: cut the wide text behind it.
    wide[start + length] = 0;
    char *item = qqGetString(ctx, wide + start, ctx->widget_coding);
    std::free(wide);
    return item;
}

VXL_API void itmcat(char *list, const char *item)
{
    WidgetContext *ctx = qqInitWidgets("itmcat");
    if (ctx == nullptr || list == nullptr) return;
    if (item == nullptr) item = "";
    std::size_t a = trimmed(list, SIZE_MAX);
    const std::size_t b = trimmed(item, SIZE_MAX);
    if (a != 0) list[a++] = separator_byte(ctx);
    std::memmove(list + a, item, b);
    list[a + b] = '\0';
}

VXL_API void itmncat(char *list, int nmx, const char *item)
{
    WidgetContext *ctx = qqInitWidgets("itmncat");
    if (ctx == nullptr || list == nullptr) return;
    if (item == nullptr) item = "";
    // A list of no bytes has no room even for its terminator: nothing is
    // written at all.
    if (nmx <= 0) {
        qqShowError("Not enough space in first parameter", "itmncat");
        return;
    }
    const auto size = static_cast<std::size_t>(nmx);
    std::size_t a = trimmed(list, size);
    const std::size_t b = trimmed(item, SIZE_MAX);
    if (a + b + 2 > size) qqShowError("Not enough space in first parameter", "itmncat");
    const std::size_t last = size - 1;
    if (a > 0 && a < last) list[a++] = separator_byte(ctx);
    for (std::size_t k = 0; k < b && a < last; ++k) list[a++] = item[k];
    list[a] = '\0';
}

VXL_API void swgmix(const char *c, const char *key)
{
    WidgetContext *ctx = qqInitWidgets("swgmix");
    if (ctx == nullptr) return;
    if (qqGetOptionIndex("SEP ", 1, key, "swgmix") == 0) return;
    char16_t *wide = qqGetUnicode(ctx, c, ctx->widget_coding);
    if (wide == nullptr) return;
    if (wide[0] != 0) ctx->widget_separator = wide[0];
    std::free(wide);
}

} // extern "C"
