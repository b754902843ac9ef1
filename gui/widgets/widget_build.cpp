// The creation frame of the creators (gui/widgets/widget_build.h): the
// context and the parent check, the entries taken and given back, the
// placement, the toolkit widget with its text, item lists and pictures.
#include "gui/widgets/widget_build.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "output/codecs/image_codec.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace vx_build {

// Runs before an entry is taken, so a creator that gets null can return -1 at once with nothing to
// give back. The space test comes last and covers all n entries together, which lets a creator of
// several entries take them one after another without testing again.
WidgetContext *begin(const char *name, int ip, int n)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr) return nullptr;
    if (qqCheckParent(ctx, vx_widget_index(ip)) != 0 || qqCheckSpace(ctx, n) != 0) return nullptr;
    return ctx;
}

bool utf8_text(WidgetContext *ctx, const char *text, std::string *out)
{
    // The converted text belongs to this function: it is freed as soon as the UTF-8 copy exists,
    // and that copy is freed once out holds it.
    char16_t *wide = qqGetUnicode(ctx, text != nullptr ? text : "", ctx->widget_coding);
    if (wide == nullptr) return false;
    char *utf8 = vx_widget_utf8(wide);
    std::free(wide);
    if (utf8 == nullptr) {
        qqShowError("Not enough memory", ctx->widget_routine);
        return false;
    }
    *out = utf8;
    std::free(utf8);
    return true;
}

int take(WidgetContext *ctx, int p, int kind)
{
    // The old count is the new entry's index, from 0; creators hand out index + 1 as the id.
    const int i = ctx->widget_count;
    qqSetWidget(ctx, p, kind);
    ctx->widget_count = i + 1;
    return i;
}

void place(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h) { qqGetWidgetFrame(ctx, p, x, y, w, h); }

VxWidget *make(WidgetContext *ctx, VxWidgetType type, int index, int x, int y, int w, int h, const char *utf8,
               uint32_t style)
{
    // The guard is up just while the widget is created and comes down before the error box, so a
    // failed creation does not leave it set.
    ctx->widget_text_guard = 1;
    VxWidget *made = vx_widget_create(ctx, type, index, x, y, w, h, utf8, style);
    ctx->widget_text_guard = 0;
    if (made == nullptr) qqShowError("Widget cannot be created", ctx->widget_routine);
    return made;
}

// Undoes a creator that failed halfway: before is the count it saved ahead of its first take. The
// loop needs the raised count, so the count is lowered last. The -1 lets a creator end with
// "return give_back(ctx, before)".
int give_back(WidgetContext *ctx, int before)
{
    for (int i = before; i < ctx->widget_count; ++i) {
        if (ctx->widget_windows[i] != nullptr) vx_tk()->destroy(ctx->widget_windows[i]);
        ctx->widget_windows[i] = nullptr;
    }
    qqFreeWidgets(ctx, before);
    ctx->widget_count = before;
    return -1;
}

bool items(WidgetContext *ctx, const char *list, ItemList *out)
{
    out->text.clear();
    out->items.clear();
    char16_t *wide = qqGetUnicode(ctx, list != nullptr ? list : "", ctx->widget_coding);
    if (wide == nullptr) return false;
    const char16_t sep = static_cast<char16_t>(ctx->widget_separator);
    // In UTF-8 every byte of a character beyond ASCII is 0x80 or more, so a separator below 0x80
    // cannot match inside one.
    if (sep > 0 && sep < 0x80) {
        // An ASCII separator splits the UTF-8 text at the same places.
        char *utf8 = vx_widget_utf8(wide);
        std::free(wide);
        if (utf8 == nullptr) {
            qqShowError("Not enough memory", ctx->widget_routine);
            return false;
        }
        out->text.assign(utf8);
        std::free(utf8);
        // There is one more item than separators: "A|B||C" split at '|' gives "A", "B", "" and
        // "C", and an empty list gives one empty item.
        std::size_t count = 1;
        for (char &c : out->text)
            if (c == static_cast<char>(sep)) {
                c = '\0';
                ++count;
            }
        // The items point into out->text, so the text must stay unchanged while they are used, and
        // a copied ItemList would still point into the original's text.
        out->items.reserve(count);
        const char *p = out->text.c_str();
        for (std::size_t k = 0; k < count; ++k) {
            out->items.push_back(p);
            p += std::strlen(p) + 1;
        }
        return true;
    }
    // Each item converted on its own: a separator beyond ASCII has no
    // single byte to split the UTF-8 text at.
    std::vector<std::size_t> starts{0};
    // Holds the list with a zero for each separator, while starts keeps the offset at which each
    // item begins.
    std::u16string all;
    for (const char16_t *p = wide; *p != 0; ++p) {
        if (*p == sep) {
            all.push_back(0);
            starts.push_back(all.size());
        } else {
            all.push_back(*p);
        }
    }
    std::free(wide);
    // A UTF-16 unit takes at most 3 bytes in UTF-8 (a surrogate pair takes 4 for its two units);
    // the extra byte ends the last item.
    out->text.reserve(all.size() * 3 + 1);
    std::vector<std::size_t> at;
    at.reserve(starts.size());
    // Offsets are collected first and turned into pointers after the loop, because appending may
    // move the text's buffer.
    for (std::size_t k = 0; k < starts.size(); ++k) {
        at.push_back(out->text.size());
        char *utf8 = vx_widget_utf8(all.c_str() + starts[k]);
        if (utf8 == nullptr) {
            qqShowError("Not enough memory", ctx->widget_routine);
            return false;
        }
        out->text.append(utf8);
        out->text.push_back('\0');
        std::free(utf8);
    }
    out->items.reserve(at.size());
    for (std::size_t k : at) out->items.push_back(out->text.data() + k);
    return true;
}

// Counts bytes, not characters, in one pass over the unconverted list: "ab|cde" split at '|' gives
// 3, and a null or empty list gives 0.
int longest_item_bytes(const WidgetContext *ctx, const char *list)
{
    const char sep = static_cast<char>(ctx->widget_separator & 0xFF);
    int longest = 0, run = 0;
    for (const char *p = list != nullptr ? list : ""; ; ++p) {
        if (*p == sep || *p == '\0') {
            longest = std::max(longest, run);
            run = 0;
            if (*p == '\0') break;
        } else {
            ++run;
        }
    }
    return longest;
}

bool image(WidgetContext *ctx, const unsigned char *rgb, int nw, int nh, std::vector<uint8_t> *rgba)
{
    // A picture no toolkit could hold is refused before anything is taken.
    if (rgb == nullptr || nw < 1 || nh < 1 || !vx_image_size_allowed(nw, nh) ||
        static_cast<int64_t>(nw) * nh > (int64_t{1} << 26)) {
        // The product is taken in 64 bits so that it cannot overflow; the limit of 2^26 pixels
        // means at most 256 MiB of R, G, B, A.
        qqShowError("Cannot create bitmap", ctx->widget_routine);
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh);
    try {
        // A failed allocation throws here; it is turned into the box and false so that no
        // exception leaves through the creators.
        rgba->resize(n * 4);
    } catch (...) {
        qqShowError("Cannot create bitmap", ctx->widget_routine);
        return false;
    }
    for (std::size_t k = 0; k < n; ++k) {
        (*rgba)[4 * k] = rgb[3 * k];
        (*rgba)[4 * k + 1] = rgb[3 * k + 1];
        (*rgba)[4 * k + 2] = rgb[3 * k + 2];
        (*rgba)[4 * k + 3] = 255;
    }
    return true;
}

// A value other than 1 or 2 gives no bits, which is left.
uint32_t justify_style(int justify) { return justify == 1 ? VX_STYLE_CENTRE : justify == 2 ? VX_STYLE_RIGHT : 0u; }

int32_t default_width(const WidgetContext *ctx)
{
    // No window is wider than 32767 pixels; held to that, a width of
    // swgwth(INT_MAX) characters keeps the layout's sums within int.
    constexpr int64_t kWidest = 32767;
    // A negative setting is a percentage of the screen's width, another one a number of
    // characters: -25 on a screen of 1920 pixels gives 480, and 20 characters of 8 pixels give
    // 160.
    const int64_t width = ctx->widget_width < 0
                              ? -int64_t{ctx->widget_width} * vx_ws_screen_info().width / 100
                              : int64_t{ctx->widget_width} * ctx->widget_char_width;
    return static_cast<int32_t>(std::min(width, kWidest));
}

} // namespace vx_build
