// The creators of icons, images, command buttons, scrolled texts, lists,
// drop-down lists and draw widgets, and the creation frame they share with
// the composite and menu creators (gui/widgets/widget_build.h); the slots of
// lists.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "output/codecs/bmp.h"
#include "output/codecs/ico_read.h"
#include "output/codecs/image_codec.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace vx_build {

// Only checks and takes nothing: no entry is used and no control made, so a creator that gets
// nullptr, or fails before its call to take, can return -1 with nothing to undo. n is the number
// of entries the caller means to take; the creators below pass 1. ip is the caller's parent
// number, turned into an index by vx_widget_index.
WidgetContext *begin(const char *name, int ip, int n)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr) return nullptr;
    if (qqCheckParent(ctx, vx_widget_index(ip)) != 0 || qqCheckSpace(ctx, n) != 0) return nullptr;
    return ctx;
}

// Goes from the current coding to UTF-16 and from there to UTF-8, since the toolkit calls here
// take UTF-8. A null text counts as an empty one. On false *out is unchanged.
bool utf8_text(WidgetContext *ctx, const char *text, std::string *out)
{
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

// Returns the zero-based index of the new entry, while the creators hand out that index plus 1.
// qqSetWidget runs while widget_count still equals the new index; the count goes up only
// afterwards. A caller must save widget_count before this call, as give_back needs the old value.
int take(WidgetContext *ctx, int p, int kind)
{
    const int i = ctx->widget_count;
    qqSetWidget(ctx, p, kind);
    ctx->widget_count = i + 1;
    return i;
}

// h goes in as the height the creator asks for and, like x, y and w, is read back as the frame for
// the control. The creators start the other three at 0.
void place(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h) { qqGetWidgetFrame(ctx, p, x, y, w, h); }

VxWidget *make(WidgetContext *ctx, VxWidgetType type, int index, int x, int y, int w, int h, const char *utf8,
               uint32_t style)
{
    // The guard is raised just for the creation call and lowered before the null test, so a
    // failure does not leave it up. A failure shows the box but keeps the entry taken: the caller
    // must still call give_back.
    ctx->widget_text_guard = 1;
    VxWidget *made = vx_widget_create(ctx, type, index, x, y, w, h, utf8, style);
    ctx->widget_text_guard = 0;
    if (made == nullptr) qqShowError("Widget cannot be created", ctx->widget_routine);
    return made;
}

// Undoes everything taken since the count was before. With before = 4 and a count of 6, entries 4
// and 5 lose their controls and the count returns to 4. The count is lowered last because the loop
// needs the old value as its end. The result is the -1 that creators return on failure, so they
// can return this call directly.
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

// Splits the list at widget_separator. The pointers in out->items lead into out->text, so they
// hold only as long as that string is neither changed, moved nor destroyed. Empty items are kept:
// with '|' as separator "A||B" gives three items, the second empty, and a null or empty list gives
// one empty item.
bool items(WidgetContext *ctx, const char *list, ItemList *out)
{
    out->text.clear();
    out->items.clear();
    char16_t *wide = qqGetUnicode(ctx, list != nullptr ? list : "", ctx->widget_coding);
    if (wide == nullptr) return false;
    const char16_t sep = static_cast<char16_t>(ctx->widget_separator);
    // In UTF-8 every byte of a character beyond ASCII is 0x80 or higher, so a byte equal to an
    // ASCII separator can only be the separator. A separator of 0 takes the other path, where it
    // matches nothing and the whole list becomes one item.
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
        // One more item than separators: the last item is ended by the string's own terminator.
        std::size_t count = 1;
        for (char &c : out->text)
            if (c == static_cast<char>(sep)) {
                c = '\0';
                ++count;
            }
        out->items.reserve(count);
        const char *p = out->text.c_str();
        // Runs by count and not to an empty string, because an empty item also looks like an end.
        // After the last item p is past the terminator and is not read again.
        for (std::size_t k = 0; k < count; ++k) {
            out->items.push_back(p);
            p += std::strlen(p) + 1;
        }
        return true;
    }
    // Each item converted on its own: a separator beyond ASCII has no
    // single byte to split the UTF-8 text at.
    std::vector<std::size_t> starts{0};
    // The text with each separator replaced by a zero, so that every item can be converted as a
    // string of its own; starts holds where each begins. For "A", separator, "BC" the starts are 0
    // and 2.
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
    // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair needs four for its
    // two units. The extra byte is for the zero after the last item.
    out->text.reserve(all.size() * 3 + 1);
    std::vector<std::size_t> at;
    at.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // Offsets are gathered first and turned into pointers only after the last append, since
        // growth of the string could move its buffer and leave earlier pointers dangling.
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

// Counts bytes of the list as the caller passed it, before any conversion, so a character of
// several bytes counts several times. Only the low byte of the separator is compared. With '|' as
// separator "ab|cdef" gives 4; a null list gives 0.
int longest_item_bytes(const WidgetContext *ctx, const char *list)
{
    const char sep = static_cast<char>(ctx->widget_separator & 0xFF);
    int longest = 0, run = 0;
    for (const char *p = list != nullptr ? list : ""; ; ++p) {
        if (*p == sep || *p == '\0') {
            // The terminator ends a run just as a separator does, so the last item is measured
            // before the loop is left.
            longest = std::max(longest, run);
            run = 0;
            if (*p == '\0') break;
        } else {
            ++run;
        }
    }
    return longest;
}

// Turns packed RGB, three bytes per pixel, into RGBA with every pixel opaque. The limit of 1 << 26
// pixels, multiplied out in 64 bits so that it cannot overflow, keeps the result to 256 MiB at
// most.
bool image(WidgetContext *ctx, const unsigned char *rgb, int nw, int nh, std::vector<uint8_t> *rgba)
{
    // A picture no toolkit could hold is refused before anything is taken.
    if (rgb == nullptr || nw < 1 || nh < 1 || !vx_image_size_allowed(nw, nh) ||
        static_cast<int64_t>(nw) * nh > (int64_t{1} << 26)) {
        qqShowError("Cannot create bitmap", ctx->widget_routine);
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh);
    // A failed allocation becomes the same box and false as a refused size, instead of an
    // exception that would pass through the creators to their caller.
    try {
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

// 1 centres and 2 aligns right; any other value sets no style bit.
uint32_t justify_style(int justify) { return justify == 1 ? VX_STYLE_CENTRE : justify == 2 ? VX_STYLE_RIGHT : 0u; }

int32_t default_width(const WidgetContext *ctx)
{
    // No window is wider than 32767 pixels; held to that, a width of
    // swgwth(INT_MAX) characters keeps the layout's sums within int.
    constexpr int64_t kWidest = 32767;
    // A negative width is a percentage of the screen width, another one a number of characters. On
    // a screen 1920 wide, -20 gives 20 * 1920 / 100 = 384; with characters 8 wide, 20 gives 160.
    // The value is widened before it is negated, so even the smallest int has a positive
    // counterpart.
    const int64_t width = ctx->widget_width < 0
                              ? -int64_t{ctx->widget_width} * vx_ws_screen_info().width / 100
                              : int64_t{ctx->widget_width} * ctx->widget_char_width;
    return static_cast<int32_t>(std::min(width, kWidest));
}

} // namespace vx_build

namespace {

using namespace vx_build;

void show_picture(VxWidget *w, const std::vector<uint8_t> &rgba, int width, int height)
{
    if (!rgba.empty()) vx_tk()->set_picture(w, rgba.data(), width, height);
}

// An icon file read to w x h pixels (0 x 0: its own size): an icon file,
// or a bitmap file. False when it cannot be read as either.
bool load_icon_file(const char *path, int nw, int nh, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    if (path == nullptr || *path == '\0') return false;
    std::vector<uint8_t> own;
    int32_t ow = 0, oh = 0;
    VxIcon *icons = nullptr;
    int count = 0;
    // The content decides, not the file name: what cannot be read as an icon file is tried as a
    // bitmap. Both branches leave RGBA pixels in own and their size in ow and oh, and free what
    // they loaded.
    if (vx_ico_read_file(path, &icons, &count) == CODEC_OK) {
        // An icon file can hold several pictures. A requested width picks one through
        // vx_ico_nearest, otherwise the first is taken. A negative k leaves own empty, which
        // becomes false below, after the icons have been freed.
        const int k = nw > 0 ? vx_ico_nearest(icons, count, nw) : 0;
        if (k >= 0) {
            ow = icons[k].width;
            oh = icons[k].height;
            own.resize(static_cast<std::size_t>(ow) * oh * 4);
            for (std::size_t p = 0; p < static_cast<std::size_t>(ow) * oh; ++p) {
                // Each pixel is one number with alpha in the top byte, then red, green and blue.
                // 0x80FF0000 is written as 255, 0, 0, 128.
                const uint32_t c = icons[k].argb[p];
                own[4 * p] = static_cast<uint8_t>(c >> 16);
                own[4 * p + 1] = static_cast<uint8_t>(c >> 8);
                own[4 * p + 2] = static_cast<uint8_t>(c);
                own[4 * p + 3] = static_cast<uint8_t>(c >> 24);
            }
        }
        vx_ico_free(icons, count);
    } else {
        ImageSource src;
        if (!vx_open_source(&src, path)) return false;
        LoadedImage *img = nullptr;
        const int status = vx_bmp_decode(src, nullptr, 0, 0, 0, 0, &img);
        // Closed before the status is looked at, so that the failure path needs no second close.
        vx_close_source(&src);
        if (status != CODEC_OK || img == nullptr || img->rgb == nullptr || img->width < 1 || img->height < 1 ||
            img->width > 4096 || img->height > 4096) {
            vx_loaded_image_free(img);
            return false;
        }
        ow = img->width;
        oh = img->height;
        own.resize(static_cast<std::size_t>(ow) * oh * 4);
        for (std::size_t p = 0; p < static_cast<std::size_t>(ow) * oh; ++p) {
            own[4 * p] = img->rgb[3 * p];
            own[4 * p + 1] = img->rgb[3 * p + 1];
            own[4 * p + 2] = img->rgb[3 * p + 2];
            // A bitmap without an alpha plane is opaque throughout.
            own[4 * p + 3] = img->alpha != nullptr ? img->alpha[p] : 255;
        }
        vx_loaded_image_free(img);
    }
    if (own.empty()) return false;
    // The picture keeps its own size when either requested side is below 1, when the size already
    // fits, or when a requested side is over 4096, which is ignored and not reported.
    if (nw < 1 || nh < 1 || (nw == ow && nh == oh) || nw > 4096 || nh > 4096) {
        *rgba = std::move(own);
        *width = ow;
        *height = oh;
        return true;
    }
    // Another size: the nearest pixel of the icon for each.
    rgba->resize(static_cast<std::size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // The row is divided out before it is multiplied by ow, so the offset falls on the
            // start of a whole source row. From 32 x 32 to 16 x 16, the pixel x = 5, y = 3 comes
            // from row 6, column 10: (6 * 32 + 10) * 4 = byte 808. As x < nw and y < nh, the
            // source position stays inside the icon.
            const std::size_t from = (static_cast<std::size_t>(y) * oh / nh * ow + static_cast<std::size_t>(x) * ow / nw) * 4;
            std::memcpy(&(*rgba)[(static_cast<std::size_t>(y) * nw + x) * 4], &own[from], 4);
        }
    *width = nw;
    *height = nh;
    return true;
}

// The icon of an icon creator: a system icon when swgiop chose an id, else
// the file. False after "Icon could not be loaded".
bool icon_picture(WidgetContext *ctx, int nw, int nh, const char *file, std::vector<uint8_t> *rgba, int32_t *w,
                  int32_t *h)
{
    // With a system icon the file and the requested size are not used; the picture comes in the
    // size that vx_system_icon reports.
    const bool ok = ctx->widget_icon != -1 ? vx_system_icon(ctx->widget_icon, rgba, w, h)
                                           : load_icon_file(file, nw, nh, rgba, w, h);
    if (!ok) qqShowError("Icon could not be loaded", ctx->widget_routine);
    return ok;
}

// An empty tip sets no tooltip. A tip that cannot be converted back to UTF-16 is left out
// silently, and the widget is still made.
void tooltip(VxWidget *w, const std::string &tip)
{
    if (tip.empty()) return;
    char16_t *wide = vx_widget_from_utf8(tip.c_str());
    if (wide != nullptr) qqQuickInfo(w, wide);
    std::free(wide);
}

// An icon or image label (kind 3) or button (kind 5) showing rgba.
int picture_widget(WidgetContext *ctx, int ip, bool button, const std::string &tip, const std::vector<uint8_t> &rgba,
                   int32_t pw, int32_t ph, int requested_height)
{
    // Saved before take raises the count, so that give_back removes exactly this entry.
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), button ? kWidgetPush : kWidgetLabel);
    int x = 0, y = 0, w = 0, h = requested_height;
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    const int justify = button ? ctx->widget_button_justify : ctx->widget_label_justify;
    // The tip is also the control's own text, besides being its tooltip.
    VxWidget *made = make(ctx, button ? VxWidgetType::PushButton : VxWidgetType::Label, i, x, y, w, h, tip.c_str(),
                          justify_style(justify));
    if (made == nullptr) return give_back(ctx, before);
    show_picture(made, rgba, pw, ph);
    tooltip(made, tip);
    // value2.p set here matters later: vx_widget_set_picture_caption compares it with the entry's
    // window and leaves the caption alone when they are the same.
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = 0;
    // The picture is the toolkit's now: the entry names the control that
    // shows it (and so is no owner-drawn button).
    e.value2.p = made;
    if (button) qqSetFocus(ctx);
    return i + 1;
}

// Text and picture are both ready before picture_widget takes an entry, so each failure here
// returns -1 with the widget count unchanged.
int icon_creator(const char *name, bool button, int ip, const char *tip, int nw, int nh, const char *file)
{
    WidgetContext *ctx = begin(name, ip, 1);
    if (ctx == nullptr) return -1;
    std::string t;
    if (!utf8_text(ctx, tip, &t)) return -1;
    std::vector<uint8_t> rgba;
    int32_t pw = 0, ph = 0;
    if (!icon_picture(ctx, nw, nh, file, &rgba, &pw, &ph)) return -1;
    // A file icon with a requested size asks for the height nh, so 48 x 48 asks for 48. A file
    // icon at 0 x 0 and every system icon ask for the height of the loaded picture.
    const int height = ctx->widget_icon == -1 && (nw != 0 || nh != 0) ? nh : ph;
    return picture_widget(ctx, ip, button, t, rgba, pw, ph, height);
}

int image_creator(const char *name, bool button, int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    WidgetContext *ctx = begin(name, ip, 1);
    if (ctx == nullptr) return -1;
    // Tested ahead of image, which would refuse these sizes too but with its bitmap message.
    if (nw <= 0 || nh <= 0) {
        qqShowError("Non positive paramter", name);
        return -1;
    }
    std::string t;
    if (!utf8_text(ctx, tip, &t)) return -1;
    std::vector<uint8_t> rgba;
    if (!image(ctx, rgb, nw, nh, &rgba)) return -1;
    // nh is passed twice: as the height of the picture and as the height asked for the control.
    return picture_widget(ctx, ip, button, t, rgba, nw, nh, nh);
}


} // namespace

int wgicon(int ip, const char *tip, int nw, int nh, const char *file)
{
    return icon_creator("wgicon", false, ip, tip, nw, nh, file);
}

int wgpicon(int ip, const char *tip, int nw, int nh, const char *file)
{
    return icon_creator("wgpicon", true, ip, tip, nw, nh, file);
}

int wgimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    return image_creator("wgimg", false, ip, tip, rgb, nw, nh);
}

int wgpimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    return image_creator("wgpimg", true, ip, tip, rgb, nw, nh);
}

int wgcmd(int ip, const char *text, const char *command)
{
    WidgetContext *ctx = begin("wgcmd", ip, 1);
    if (ctx == nullptr) return -1;
    std::string t;
    if (!utf8_text(ctx, text, &t)) return -1;
    // Converted before an entry is taken, so a failure has nothing to give back. The command stays
    // in UTF-16, unlike the caption, which the toolkit gets as UTF-8.
    char16_t *line = qqGetUnicode(ctx, command != nullptr ? command : "", ctx->widget_coding);
    if (line == nullptr) return -1;
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetCommand);
    int x = 0, y = 0, w = 0, h = ctx->widget_char_height * 3 / 2;
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    if (make(ctx, VxWidgetType::PushButton, i, x, y, w, h, t.c_str(), 0) == nullptr) {
        // The entry does not hold the line yet, so give_back cannot reach it and it must be freed
        // here. After success it is kept in value.p and must not be freed by this function.
        std::free(line);
        return give_back(ctx, before);
    }
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.p = line;
    e.cb_user_data = nullptr;
    qqSetFont(ctx);
    return i + 1;
}

int wgstxt(int ip, int nsize, int nmax)
{
    WidgetContext *ctx = begin("wgstxt", ip, 1);
    if (ctx == nullptr) return -1;
    if (nsize <= 0 || nmax <= 0) {
        qqShowError("Non positive paramter", "wgstxt");
        return -1;
    }
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetScrolledText);
    int x = 0, y = 0, w = 0;
    // Two rows are added to the nsize asked for: 10 rows with characters 16 high give 12 * 16 =
    // 192. The sum is made in 64 bits because a large nsize would overflow int, and it is capped
    // before the cast.
    int h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(nsize) + 2) * ctx->widget_char_height, 1 << 24));
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    if (make(ctx, VxWidgetType::TextArea, i, x, y, w, h, nullptr,
             VX_STYLE_FRAME | VX_STYLE_SCROLL | VX_STYLE_HSCROLL | VX_STYLE_READ_ONLY) == nullptr)
        return give_back(ctx, before);
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = 0;
    // nmax does not affect the control made here; it is only kept in the entry.
    e.value2.i = nmax;
    qqSetFont(ctx);
    return i + 1;
}

int wglis(int ip, const char *list, int sel)
{
    WidgetContext *ctx = begin("wglis", ip, 1);
    if (ctx == nullptr) return -1;
    ItemList items;
    // The local variable hides the function of the same name, hence the qualified call.
    if (!vx_build::items(ctx, list, &items)) return -1;
    const int n = items.size();
    // sel counts from 1, and 0 means that nothing is selected. A value out of range shows the box
    // but does not stop the creation: the list is made with its first item selected.
    if (sel < 0 || sel > n) {
        qqShowError("Selected list element out of range", "wglis");
        sel = 1;
    }
    // Scroll bars: AUTO when the items do not fit the list rows, SCRO and
    // VSCR always, NOSC never.
    const int option = ctx->widget_list_option;  // 0 AUTO, 1 SCRO, 2 NOSC, 3 VSCR
    // With AUTO and 8 list rows, 12 items scroll and 5 do not. The height follows: with rows 16
    // high, (8 + 1) * 16 = 144 for the first and (5 + 1) * 16 = 96 for the second.
    const bool scroll = option == 0 ? n > ctx->widget_list_rows : option == 1 || option == 3;
    const int lh = ctx->widget_char_height;
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetList);
    int x = 0, y = 0, w = 0;
    int h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(scroll ? ctx->widget_list_rows : n) + 1) * lh,
                                                1 << 24));
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    uint32_t style = VX_STYLE_FRAME;
    if (scroll) {
        style |= VX_STYLE_SCROLL;
        // VSCR gets no horizontal bar. AUTO gets one only together with the vertical bar, and its
        // bars are not kept permanently in view.
        if (option == 0 || option == 1) style |= VX_STYLE_HSCROLL;
        if (option == 1 || option == 3) style |= VX_STYLE_KEEP_BARS;
    }
    VxWidget *made = make(ctx, VxWidgetType::List, i, x, y, w, h, nullptr, style);
    if (made == nullptr) return give_back(ctx, before);
    vx_tk()->set_items(made, items.items.data(), n);
    // The toolkit counts items from 0, so sel is lowered by one; the entry keeps the number from
    // 1. The items must be set first, as the selection refers to them.
    if (sel > 0) vx_tk()->set_selection(made, sel - 1);
    ctx->widget_entries[i].value.i = sel;
    qqSetFont(ctx);
    return i + 1;
}

int wgdlis(int ip, const char *list, int sel)
{
    WidgetContext *ctx = begin("wgdlis", ip, 1);
    if (ctx == nullptr) return -1;
    ItemList items;
    if (!vx_build::items(ctx, list, &items)) return -1;
    const int n = items.size();
    if (sel < 0 || sel > n) {
        qqShowError("Selected list element out of range", "wgdlis");
        sel = 1;
    }
    const int lh = ctx->widget_char_height;
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetDropList);
    // h is the height of the closed control and is what the layout is asked for. make gets open_h
    // instead: with 10 items and characters 16 high, h is 24 and open_h is 13 * 16 = 208.
    int x = 0, y = 0, w = 0, h = lh * 3 / 2;
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    // The control is as high as its opened list, which shows every item.
    const int open_h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(n) + 3) * lh, 1 << 24));
    VxWidget *made = make(ctx, VxWidgetType::DropList, i, x, y, w, open_h, nullptr, VX_STYLE_FRAME);
    if (made == nullptr) return give_back(ctx, before);
    vx_tk()->set_items(made, items.items.data(), n);
    if (sel > 0) vx_tk()->set_selection(made, sel - 1);
    // The opened list's width: characters above 0, pixels below.
    if (ctx->widget_dlist_width != 0) {
        // 20 with characters 8 wide gives 160 pixels, and -200 gives 200 pixels. In 64 bits
        // neither the product nor the negation can overflow.
        const int64_t dw = ctx->widget_dlist_width;
        const int64_t px = dw > 0 ? dw * ctx->widget_char_width : -dw;
        vx_tk()->set_drop_width(made, static_cast<int32_t>(std::min<int64_t>(px, 1 << 24)));
    }
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = sel;
    // The width that the layout gave the closed control, not the width of the opened list.
    e.value2.i = w;
    qqSetFont(ctx);
    return i + 1;
}

int wgdraw(int ip)
{
    WidgetContext *ctx = begin("wgdraw", ip, 1);
    if (ctx == nullptr) return -1;
    const int p = vx_widget_index(ip);
    const WidgetEntry &parent = ctx->widget_entries[p];
    // The width is needed before place can supply one, because the requested height depends on it.
    // It comes from the parent's layout frame if there is one, else from the default width.
    int width = parent.layout == 1 && parent.value.p != nullptr ? static_cast<const LayoutFrame *>(parent.value.p)->width
                                                                : default_width(ctx);
    const int before = ctx->widget_count;
    const int i = take(ctx, p, kWidgetDraw);
    int x = 0, y = 0, w = 0;
    const double ratio = static_cast<double>(width) * ctx->widget_draw_ratio;
    // A width of 400 and a ratio of 0.75 ask for a height of 300. The clamp is done on the double,
    // since casting one that does not fit into int is undefined.
    int h = static_cast<int>(std::clamp(ratio, 0.0, static_cast<double>(1 << 24)));
    place(ctx, p, &x, &y, &w, &h);
    ctx->widget_draw_present = 1;
    uint32_t style = VX_STYLE_PAINTED;
    if (ctx->widget_draw_option == 1) style |= VX_STYLE_SCROLL | VX_STYLE_HSCROLL;
    if (ctx->widget_frame_option != 0) style |= VX_STYLE_FRAME;
    VxWidget *made = make(ctx, VxWidgetType::Draw, i, x, y, w, h, nullptr, style);
    if (made == nullptr) return give_back(ctx, before);
    // The range is set only for a draw widget that was given scroll bars above.
    if (ctx->widget_draw_option == 1) vx_tk()->set_range(made, 0, 100);
    ctx->widget_entries[i].value.i = ctx->widget_draw_option;
    return i + 1;
}

// ---- The slots of lists ---------------------------------------------------------

// A list's value is the chosen item, from 1.
bool vx_widget_note_list(WidgetContext *ctx, int index, int what, int value)
{
    // Other notes leave the value as it was. The toolkit reports the item from 0, so a value of 2
    // is stored as 3, the same counting as sel in wglis and wgdlis.
    if (what != VX_NOTE_SELECT) return false;
    ctx->widget_entries[index].value.i = value + 1;
    return true;
}

// A drop-down list calls its callbacks while it is still open: sendok
// inside them waits until the list's own handling is over.
bool vx_widget_note_drop_list(WidgetContext *ctx, int index, int what, int value)
{
    // The new value is stored before the callbacks run, so they already see the new choice.
    if (!vx_widget_note_list(ctx, index, what, value)) return false;
    ctx->widget_dlist_busy = 1;
    qqExecCB(ctx, index);
    ctx->widget_dlist_busy = 0;
    // False even after a selection, as the callbacks have already been run here;
    // vx_widget_note_list returns true without running them.
    return false;
}
