// Widgets of several entries or of no control of their own (scales,
// progress bars, labelled texts, file widgets, boxes of radio buttons,
// separators) and the menu creators (popups and their entries); the slots
// of scales, boxes and menu entries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_events.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

using namespace vx_build;

constexpr int kSliderNoValue = 1;  // SLID NOVA
constexpr int kPopupString = 1;    // POP STRI

// Null, empty and all-space titles count as blank; wgscl then leaves out the title row.
bool blank_title(const char *title)
{
    if (title == nullptr) return true;
    for (const char *p = title; *p != '\0'; ++p)
        if (*p != ' ') return false;
    return true;
}

// The Help entry of the current level's menu bar, which new menus go
// before; null when the menu has none.
VxWidget *help_item(const WidgetContext *ctx)
{
    // Levels count from 1 and the arrays from 0; a level outside 1 to kWidgetLevels gives null
    // instead of a read past the array.
    const int l = ctx->widget_level;
    if (ctx->widget_menu_help == 0 || l < 1 || l > kWidgetLevels) return nullptr;
    return ctx->widget_help_items[l - 1];
}

// The dialog window of the current level: its menu bar.
VxWidget *menu_bar(const WidgetContext *ctx)
{
    const int l = ctx->widget_level;
    if (l < 1 || l > kWidgetLevels) return nullptr;
    // The table holds ids, which are index + 1, so a 0 becomes -1 here and gives null.
    const int m = ctx->widget_level_main[l - 1] - 1;
    return m >= 0 && m < ctx->widget_count ? ctx->widget_windows[m] : nullptr;
}

// Creates the widget straight through the toolkit, without make: no box is shown on failure and
// the result is not stored. Both are left to the caller. The spec starts as zeros, so the fields
// not set here, such as place and size, stay 0.
VxWidget *menu_widget(VxWidgetType type, VxWidget *parent, const char *utf8, int32_t id, VxWidget *before)
{
    VxWidgetSpec spec{};
    spec.type = type;
    spec.parent = parent;
    spec.text = utf8;
    spec.id = id;
    spec.before = before;
    return vx_tk()->create(&spec);
}

std::string format_value(double value, int ndig)
{
    char text[41];
    qqfcha(value, ndig, text, static_cast<int>(sizeof text), 0);
    return text;
}

// A text field's buffer of 257 units with the checked text (the box and
// an empty buffer when it fails the mask); null after "Not enough memory".
char16_t *checked_text(WidgetContext *ctx, const char16_t *text, const char *name)
{
    // 256 units of text and the ending zero. As calloc clears the buffer, a text that fails the
    // mask leaves a valid empty string and the creator goes on. The caller owns the buffer until
    // it is hung on an entry.
    auto *buf = static_cast<char16_t *>(std::calloc(257, sizeof(char16_t)));
    if (buf == nullptr) {
        qqShowError("Not enough memory", name);
        return nullptr;
    }
    if (qqVerifyText(text, ctx->widget_verify_mask) == 0) qqCopyUnicode(buf, text, 256);
    else qqShowError("String does not match verify mask", name);
    return buf;
}

uint32_t text_style(const WidgetContext *ctx)
{
    uint32_t style = VX_STYLE_FRAME;
    if (ctx->widget_text_option == 1) style |= VX_STYLE_READ_ONLY;
    if (ctx->widget_text_option == 2) style |= VX_STYLE_PASSWORD;
    // The mask number travels inside the style word; the AND keeps a large number from spilling
    // into the other style bits.
    style |= (static_cast<uint32_t>(ctx->widget_verify_mask) << VX_STYLE_MASK_SHIFT) & VX_STYLE_MASK_BITS;
    return style;
}

// The popup creators' frame: the dialog open and ip a main widget or a
// popup (only a popup when menus_only). The parent's index, or -1.
int menu_parent(WidgetContext *ctx, int ip, bool menus_only, const char *name)
{
    // Stands in for begin in the menu creators, which need a popup or main widget as parent. The
    // index range is tested before the entry is read, and the room for one entry last, so on -1
    // nothing has been taken.
    if (qqCheckLevel(ctx) != 0) return -1;
    const int p = vx_widget_index(ip);
    const bool ok = p >= 0 && p < ctx->widget_count &&
                    (ctx->widget_entries[p].kind == kWidgetPopup ||
                     (!menus_only && ctx->widget_entries[p].kind == kWidgetMain));
    if (!ok) {
        qqShowError("Not allowed parent ID", name);
        return -1;
    }
    return qqCheckSpace(ctx, 1) != 0 ? -1 : p;
}

// The caption of a popup or menu entry: its text in UTF-8, or its picture
// from the bytes (then sizes must be positive). False after the box.
bool menu_caption(WidgetContext *ctx, const char *name, const char *text, const unsigned char *rgb, int nw, int nh,
                  std::string *t, std::vector<uint8_t> *picture)
{
    // The picture creators pass a null text, so a null rgb from them still comes here and is
    // refused by image, instead of being taken for an empty caption. The text creators turn a null
    // text into "" beforehand and go on to the conversion.
    if (rgb != nullptr || text == nullptr) {
        if (nw <= 0 || nh <= 0) {
            qqShowError("Non positive paramter", name);
            return false;
        }
        return image(ctx, rgb, nw, nh, picture);
    }
    return utf8_text(ctx, text, t);
}

// Keeps the made entry and shows its picture, if it has one.
int menu_made(WidgetContext *ctx, int i, VxWidget *made, const std::vector<uint8_t> &picture, int nw, int nh)
{
    ctx->widget_windows[i] = made;
    if (!picture.empty()) vx_tk()->set_picture(made, picture.data(), nw, nh);
    // Marks the entry as one with a picture: value2.p is the widget itself then, and null for a
    // text entry.
    ctx->widget_entries[i].value2.p = picture.empty() ? nullptr : made;
    return i + 1;
}

// The parent and the caption are settled before take, so those failures return -1 directly; once
// the entry is taken, a failure has to go through give_back.
int popup(const char *name, int ip, const char *text, const unsigned char *rgb, int nw, int nh)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr) return -1;
    const int p = menu_parent(ctx, ip, false, name);
    if (p < 0) return -1;
    std::string t;
    std::vector<uint8_t> picture;
    if (!menu_caption(ctx, name, text, rgb, nw, nh, &t, &picture)) return -1;
    const int before = ctx->widget_count;
    const int i = take(ctx, p, kWidgetPopup);
    VxWidget *made;
    // Directly under a main widget the popup goes into the menu bar, before Help, and POP STRI
    // makes it a plain item there. Inside another popup the option is not looked at: a submenu is
    // made, with no item given to go before.
    if (ctx->widget_entries[p].kind == kWidgetMain) {
        const VxWidgetType type = ctx->widget_popup_option == kPopupString ? VxWidgetType::MenuItem : VxWidgetType::Menu;
        made = menu_widget(type, ctx->widget_windows[p], t.c_str(), i + 1, help_item(ctx));
    } else {
        made = menu_widget(VxWidgetType::Menu, ctx->widget_windows[p], t.c_str(), i + 1, nullptr);
    }
    if (made == nullptr) {
        qqShowError("Widget cannot be created", name);
        return give_back(ctx, before);
    }
    return menu_made(ctx, i, made, picture, nw, nh);
}

// Follows the same steps as popup, but accepts just a popup as parent and makes an item that opens
// no menu of its own.
int menu_entry(const char *name, int ip, const char *text, const unsigned char *rgb, int nw, int nh)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr) return -1;
    const int p = menu_parent(ctx, ip, true, name);
    if (p < 0) return -1;
    std::string t;
    std::vector<uint8_t> picture;
    if (!menu_caption(ctx, name, text, rgb, nw, nh, &t, &picture)) return -1;
    const int before = ctx->widget_count;
    const int i = take(ctx, p, kWidgetPopupEntry);
    VxWidget *made = menu_widget(VxWidgetType::MenuItem, ctx->widget_windows[p], t.c_str(), i + 1, nullptr);
    if (made == nullptr) {
        qqShowError("Widget cannot be created", name);
        return give_back(ctx, before);
    }
    return menu_made(ctx, i, made, picture, nw, nh);
}

} // namespace

// Takes three neighbouring entries in a fixed order: title label, scale, value label.
// vx_widget_status_scale finds the labels at index - 1 and index + 1, so the order must hold and
// no other entry may come between. The title's entry is taken even for a blank title; its window
// is then null. The id returned is that of the scale, the middle entry.
int wgscl(int ip, const char *title, double min, double max, double value, int ndig)
{
    WidgetContext *ctx = qqInitWidgets("wgscl");
    if (ctx == nullptr) return -1;
    // Written as a negated test so that a NaN fails it too. A range turned round (min above max)
    // is refused, while min, max and value all equal pass.
    if (!(min <= value && value <= max)) {
        qqShowError("Value out of range", "wgscl");
        return -1;
    }
    // Here begin serves for its parent check and for the room for all three entries; the context
    // is already at hand.
    if (begin("wgscl", ip, 3) == nullptr) return -1;
    const bool titled = !blank_title(title);
    std::string t;
    if (titled && !utf8_text(ctx, title, &t)) return -1;
    const int p = vx_widget_index(ip);
    const int lh = ctx->widget_char_height;
    const bool vertical = ctx->widget_scale_option == 1;
    const int before = ctx->widget_count;
    const int title_index = take(ctx, p, kWidgetLabel);
    int x = 0, y = 0, w = 0;
    // With lines of 16 pixels and a default width of 150, a vertical scale asks for 16 + 100 + 4 =
    // 120, a titled horizontal one for 48 + 8 = 56 and an untitled one for 32 + 4 = 36.
    int h = vertical ? lh + 2 * default_width(ctx) / 3 + lh / 4 : titled ? 3 * lh + lh / 2 : 2 * lh + lh / 4;
    // Placed once for all three entries, so the parent's layout sees the scale as one widget; the
    // parts are then set out by hand inside x, y, w, h.
    place(ctx, p, &x, &y, &w, &h);
    ctx->widget_windows[title_index] = nullptr;
    if (titled) {
        if (make(ctx, VxWidgetType::Label, title_index, x, y, w, lh, t.c_str(), 0) == nullptr)
            return give_back(ctx, before);
        y += lh + lh / 4;
    }
    const int i = take(ctx, p, vertical ? kWidgetScaleV : kWidgetScaleH);
    WidgetEntry &scale = ctx->widget_entries[i];
    // The scale's entry holds the value and its digits, the value label's entry holds min and max,
    // so the two entries together describe the scale.
    scale.value.f = static_cast<float>(value);
    scale.value2.i = ndig;
    const int label = take(ctx, p, kWidgetLabel);
    WidgetEntry &value_label = ctx->widget_entries[label];
    value_label.value.f = static_cast<float>(min);
    value_label.value2.f = static_cast<float>(max);
    // Status 2 marks a value label that is kept empty; vx_widget_status_scale looks for it so as
    // not to treat it as an ordinary label.
    value_label.status = ctx->widget_slider_option == kSliderNoValue ? 2 : 0;
    // What is left for the bar after the rows of its labels, each 16 + 4 = 20 pixels high for a
    // line of 16. If place keeps the requested heights, the bar gets 56 - 40 = 16 or 36 - 20 = 16
    // when horizontal and 120 - 20 = 100 when vertical.
    int hs = h - (lh + lh / 4);
    if (!vertical && titled) hs -= lh + lh / 4;
    VxWidget *bar = vertical ? make(ctx, VxWidgetType::Scale, i, x, y, lh, hs, nullptr, VX_STYLE_VERTICAL)
                             : make(ctx, VxWidgetType::Scale, i, x, y, w, hs, nullptr, 0);
    if (bar == nullptr) return give_back(ctx, before);
    // The scale's entry keeps the size of the whole placed area, labels included, and not that of
    // the bar just made.
    ctx->widget_entries[i].width = w;
    ctx->widget_entries[i].height = h;
    // The number of thumb steps; 100 stands when the step setting is negative or when the step is
    // refused below.
    int positions = 100;
    if (ctx->widget_scale_step >= 0.0f) {
        // The 0.5 rounds to the nearest count: a step of 0.5 over 0 to 10 gives 20.5, so 20
        // positions. A step of 0 becomes infinite and is refused with the steps that would need
        // more than 10000 positions. The box does not stop the creation.
        const double n = ctx->widget_scale_step > 0.0f ? (max - min) / ctx->widget_scale_step + 0.5 : HUGE_VAL;
        if (!(n <= 10000.0)) {
            qqShowError("Too small step size", "wgscl");
        } else {
            // At least one position, so an empty range (max equal to min, n = 0.5) does not give a
            // range of 0.
            positions = std::max(1, static_cast<int>(n));
        }
    }
    vx_tk()->set_range(bar, 0, positions);
    // The thumb; a scale without range keeps it at the start (the formula
    // would divide 0 by 0).
    int thumb = 0;
    // A vertical scale has max at position 0, its start, so its formula runs from the other end.
    // With 20 positions over 0 to 10, the value 2.5 gives 5 when horizontal and 15 when vertical;
    // the 0.5 rounds to the nearest position.
    if (max > min) {
        thumb = vertical ? static_cast<int>(positions * (value - max) / (min - max) + 0.5)
                         : static_cast<int>(positions * (value - min) / (max - min) + 0.5);
    }
    vx_tk()->set_value(bar, thumb);
    int lx = x, ly = y, lw = w;
    uint32_t lstyle = 0;
    // A vertical bar is one line height wide: the value goes half a line to its right, at the
    // middle of its height, and its width shrinks by the same amount. Under a horizontal bar it is
    // centred over the full width.
    if (vertical) {
        lx += lh + lh / 2;
        ly += hs / 2 - lh / 2;
        lw -= lh + lh / 2;
    } else {
        ly += lh + lh / 4;
        lstyle = VX_STYLE_CENTRE;
    }
    // With NOVA the label is still made, with an empty text, so the entry after the scale has a
    // window like any other.
    const std::string shown = ctx->widget_slider_option == kSliderNoValue ? std::string() : format_value(value, ndig);
    if (make(ctx, VxWidgetType::Label, label, lx, ly, lw, lh, shown.c_str(), lstyle) == nullptr)
        return give_back(ctx, before);
    ctx->widget_entries[i].width = w;
    ctx->widget_entries[i].height = h;
    qqSetFont(ctx);
    return i + 1;
}

// A vertical bar takes two entries, the percentage label first and the bar right after it; a
// horizontal bar takes one. In both cases the id returned is the bar's.
int wgpbar(int ip, double min, double max, double step)
{
    WidgetContext *ctx = qqInitWidgets("wgpbar");
    if (ctx == nullptr) return -1;
    // Negated so that a NaN fails as well. The step must be smaller than the range: for 0 to 100 a
    // step of 10 passes and one of 100 is refused.
    if (!(0.0 <= min && min < max && 0.0 <= step && step < max - min)) {
        qqShowError("Bad scaling values", "wgpbar");
        return -1;
    }
    const bool vertical = ctx->widget_pbar_option == 1;
    if (begin("wgpbar", ip, vertical ? 2 : 1) == nullptr) return -1;
    // Both blocks are allocated before an entry is taken, so running out of memory needs no
    // give_back; freeing the one that is null does nothing.
    auto *values = static_cast<float *>(std::calloc(8, sizeof(float)));
    auto *ints = static_cast<int32_t *>(std::calloc(4, sizeof(int32_t)));
    if (values == nullptr || ints == nullptr) {
        std::free(values);
        std::free(ints);
        qqShowError("Not enough memory", "wgpbar");
        return -1;
    }
    const int p = vx_widget_index(ip);
    const int lh = ctx->widget_char_height;
    const int before = ctx->widget_count;
    int label = -1;
    if (vertical) {
        // The percentage label takes no background colour of its own.
        const uint8_t back = ctx->widget_colour_set[0];
        // Cleared for this one take and put back at once, so that the bar's own entry and its
        // colours below see the real setting.
        ctx->widget_colour_set[0] = 0;
        label = take(ctx, p, kWidgetLabel);
        ctx->widget_colour_set[0] = back;
    }
    const int i = take(ctx, p, kWidgetProgress);
    WidgetEntry &e = ctx->widget_entries[i];
    // From here on the blocks hang on the entry, and the failures below go through give_back
    // without freeing them here.
    e.value.p = values;
    e.value2.p = ints;
    int x = 0, y = 0, w = 0;
    // With lines of 16 pixels and a default width of 150 this asks for 120 pixels when vertical
    // and 20 when horizontal.
    int h = vertical ? lh + 2 * default_width(ctx) / 3 + lh / 4 : static_cast<int>(lh * 1.25);
    place(ctx, p, &x, &y, &w, &h);
    // A vertical bar is made narrow, 20 pixels for lines of 16, except under a parent of layout 2,
    // where the width that place gave is kept.
    if (vertical && ctx->widget_entries[p].layout != 2) w = static_cast<int>(lh * 1.25);
    // Layout of the eight values: min, max, step, a value that starts at min, then the bar's x, y,
    // width and height. They are filled after place and after the narrowing, so that they hold the
    // final frame.
    values[0] = static_cast<float>(min);
    values[1] = static_cast<float>(max);
    values[2] = static_cast<float>(step);
    values[3] = static_cast<float>(min);
    values[4] = static_cast<float>(x);
    values[5] = static_cast<float>(y);
    values[6] = static_cast<float>(w);
    values[7] = static_cast<float>(h);
    // Options packed as bits: 1 smooth, 2 vertical, 4 label, 8 background, 16 frame. A smooth
    // vertical bar with a label gives 1 + 2 + 4 = 7. The three numbers that follow copy colours 0,
    // 1 and 4, or a default where none is set.
    ints[0] = (ctx->widget_pbar_smooth != 0 ? 1 : 0) | (vertical ? 2 : 0) | (ctx->widget_pbar_label != 0 ? 4 : 0) |
              (ctx->widget_pbar_background != 0 ? 8 : 0) | (ctx->widget_pbar_frame != 0 ? 16 : 0);
    ints[1] = ctx->widget_colour_set[0] != 0 ? ctx->widget_colours[0] : 0xFFFFFF;
    ints[2] = ctx->widget_colour_set[1] != 0 ? ctx->widget_colours[1] : 0;
    ints[3] = ctx->widget_colour_set[4] != 0 ? ctx->widget_colours[4] : 0x00FF00;
    if (vertical) {
        // The label stands one line height to the right of the bar, halfway up, with room for ten
        // characters.
        if (make(ctx, VxWidgetType::Label, label, x + w + lh, y + h / 2 - lh / 2, 10 * ctx->widget_char_width, lh,
                 "0 %", 0) == nullptr)
            return give_back(ctx, before);
        qqSetFont(ctx);
    }
    // No control of its own: a picture that the dialog paints.
    if (make(ctx, VxWidgetType::ProgressBar, i, x, y, w, h, nullptr, VX_STYLE_PAINTED | (vertical ? VX_STYLE_VERTICAL : 0u)) ==
        nullptr)
        return give_back(ctx, before);
    // Comes last because it works from the entry: its values, flags and widget must be in place by
    // now.
    qqPlotPBars(ctx, i);
    return i + 1;
}

// A label and a text field share one placed row and take two neighbouring entries, the label
// first; the id returned is the field's. Both texts are converted and checked before an entry is
// taken.
int wgltxt(int ip, const char *label, const char *text, int pct)
{
    WidgetContext *ctx = begin("wgltxt", ip, 2);
    if (ctx == nullptr) return -1;
    std::string l;
    if (!utf8_text(ctx, label, &l)) return -1;
    char16_t *wide = qqGetUnicode(ctx, text != nullptr ? text : "", ctx->widget_coding);
    if (wide == nullptr) return -1;
    char16_t *buf = checked_text(ctx, wide, "wgltxt");
    std::free(wide);
    if (buf == nullptr) return -1;
    const int p = vx_widget_index(ip);
    const int before = ctx->widget_count;
    const int li = take(ctx, p, kWidgetLabel);
    int x = 0, y = 0, w = 0, h = ctx->widget_char_height * 3 / 2;
    place(ctx, p, &x, &y, &w, &h);
    if (make(ctx, VxWidgetType::Label, li, x, y, w, h, l.c_str(), 0) == nullptr) {
        // No entry holds buf yet, so it is freed here; after e.value.p = buf below, a failure
        // leaves it to give_back.
        std::free(buf);
        return give_back(ctx, before);
    }
    qqSetFont(ctx);
    const int i = take(ctx, p, kWidgetLabelledText);
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.p = buf;
    e.value2.i = ctx->widget_verify_mask;
    // The field takes pct percent of the row at its right end: for a row of 200 pixels and 40
    // percent it is 80 wide and starts at x + 120. A pct outside 0 to 100 is clamped, so the field
    // stays within the row.
    const int ew = static_cast<int>(std::clamp(pct, 0, 100) / 100.0 * w);
    // Shown from the checked buffer and not from the caller's text, so a text that failed the mask
    // appears as an empty field.
    char *shown = vx_widget_utf8(buf);
    VxWidget *made = make(ctx, VxWidgetType::TextField, i, x + w - ew, y, ew, h, shown, text_style(ctx));
    std::free(shown);
    if (made == nullptr) return give_back(ctx, before);
    // The field's entry keeps the size of the whole row, although its widget covers just the right
    // part of it.
    ctx->widget_entries[i].width = w;
    ctx->widget_entries[i].height = h;
    qqSetFocus(ctx);
    qqSetFont(ctx);
    return i + 1;
}

// Takes two entries: an item in the level's "File" menu, then the file name, whose id is returned.
// The name's entry owns both the name and the mask.
int wgfil(int ip, const char *label, const char *file, const char *mask)
{
    WidgetContext *ctx = begin("wgfil", ip, 2);
    if (ctx == nullptr) return -1;
    // Room for 256 units of name and 132 of mask, each with an ending zero; the copies below are
    // held to the same numbers.
    auto *name = static_cast<char16_t *>(std::calloc(257, sizeof(char16_t)));
    auto *mbuf = static_cast<char16_t *>(std::calloc(133, sizeof(char16_t)));
    if (name == nullptr || mbuf == nullptr) {
        std::free(name);
        std::free(mbuf);
        qqShowError("Not enough memory", "wgfil");
        return -1;
    }
    std::string l;
    char16_t *wfile = qqGetUnicode(ctx, file != nullptr ? file : "", ctx->widget_coding);
    // The mask is converted only when the file name was, so the single test of wmask below covers
    // both conversions.
    char16_t *wmask = wfile != nullptr ? qqGetUnicode(ctx, mask != nullptr ? mask : "", ctx->widget_coding) : nullptr;
    if (wmask == nullptr || !utf8_text(ctx, label, &l)) {
        std::free(wfile);
        std::free(wmask);
        std::free(name);
        std::free(mbuf);
        return -1;
    }
    qqCopyUnicode(name, wfile, 256);
    qqCopyUnicode(mbuf, wmask, 132);
    std::free(wfile);
    std::free(wmask);
    const int p = vx_widget_index(ip);
    const int l_index = ctx->widget_level - 1;
    const int before = ctx->widget_count;
    const int mi = take(ctx, p, kWidgetFileMenu);
    ctx->widget_entries[mi].value2.i = ctx->widget_file_field;
    // One "File" popup per dialog level, before Help.
    if (ctx->widget_file_menu_made[l_index] == 0 || ctx->widget_file_menus[l_index] == nullptr) {
        // The popup belongs to the dialog level and not to an entry: its id is 0, and give_back
        // does not remove it when this creator fails later. The next file widget of the level
        // finds it and adds its item there.
        ctx->widget_file_menus[l_index] = menu_widget(VxWidgetType::Menu, menu_bar(ctx), "File", 0, help_item(ctx));
        // Set just on success, so after a failure the next wgfil of this level tries again.
        ctx->widget_file_menu_made[l_index] = ctx->widget_file_menus[l_index] != nullptr ? 1 : 0;
    }
    VxWidget *entry = ctx->widget_file_menus[l_index] != nullptr
                          ? menu_widget(VxWidgetType::MenuItem, ctx->widget_file_menus[l_index], l.c_str(), mi + 1, nullptr)
                          : nullptr;
    if (entry == nullptr) {
        // The name's entry is not taken yet, so both buffers are still this function's to free.
        std::free(name);
        std::free(mbuf);
        qqShowError("Widget cannot be created", "wgfil");
        return give_back(ctx, before);
    }
    ctx->widget_windows[mi] = entry;
    const int i = take(ctx, p, kWidgetFileName);
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.p = name;
    e.value2.p = mbuf;
    // Without a visible field the entry still holds the name and the mask, but it has no window
    // and no size, and as place is not called it takes no room in the dialog.
    if (ctx->widget_file_field == 0) {
        e.width = e.height = 0;
        ctx->widget_windows[i] = nullptr;
        return i + 1;
    }
    int x = 0, y = 0, w = 0, h = ctx->widget_char_height * 3 / 2;
    place(ctx, p, &x, &y, &w, &h);
    char *shown = vx_widget_utf8(name);
    VxWidget *made = make(ctx, VxWidgetType::TextField, i, x, y, w, h, shown, VX_STYLE_FRAME);
    std::free(shown);
    if (made == nullptr) return give_back(ctx, before);
    qqSetFocus(ctx);
    qqSetFont(ctx);
    return i + 1;
}

namespace {

// The height of a box of the n items of list in parent (option 0 VERT, 1
// HORI, 2 GRID) and, for a grid, its columns g.
int box_height(const WidgetContext *ctx, const WidgetEntry &parent, const char *list, int n, int option, int *g)
{
    const int lh = ctx->widget_char_height, cw = ctx->widget_char_width;
    // The gap between two rows; make_box_buttons works it out in the same way, and the two must
    // agree or the buttons would not fill the height asked for here.
    const int d = ctx->widget_vspace_px + ctx->widget_margins[1] + ctx->widget_margins[3];
    *g = 1;
    int64_t box_h = lh;
    if (option == 0) {
        // n rows with a gap between each two: three items of 16 pixels with gaps of 4 give 48 + 8
        // = 56. A HORI box keeps the single line height set above.
        box_h = static_cast<int64_t>(n) * lh + static_cast<int64_t>(n - 1) * d;
    } else if (option == 2) {
        const int width = parent.layout == 2 ? ctx->widget_size_x
                          : parent.layout == 1 && parent.value.p != nullptr
                              ? static_cast<const LayoutFrame *>(parent.value.p)->width
                              : default_width(ctx);
        // Each column has room for the longest item at 5 pixels more than a character's width per
        // byte. A width of 200, items of up to 4 bytes and characters of 8 pixels give 200 / 52 =
        // 3 columns.
        const int longest = longest_item_bytes(ctx, list);
        *g = longest > 0 ? width / (longest * (cw + 5)) : 0;
        // Rounded up, so 7 items in 3 columns need 3 rows. When not even one column fits, or all
        // items are empty, each item gets its own row.
        const int rows = *g < 1 ? n : (n + *g - 1) / *g;
        // The count of columns leaves here as at least 1, because make_box_buttons divides by it.
        if (*g < 1) *g = 1;
        box_h = static_cast<int64_t>(rows) * lh + static_cast<int64_t>(rows - 1) * d;
    }
    // The sums are made in 64 bits and clamped to 0 to 2^24, so a long list cannot overflow the
    // int.
    return static_cast<int>(std::clamp<int64_t>(box_h, 0, 1 << 24));
}

// The radio buttons of a box in the place x, y, w of its first entry
// first, g in a row of a grid; false after the box (the entries taken
// stay to be given back).
bool make_box_buttons(WidgetContext *ctx, int p, const ItemList &items, int first, int sel, int option, int g, int x,
                      int y, int w)
{
    const int n = items.size();
    const int lh = ctx->widget_char_height;
    const int d = ctx->widget_vspace_px + ctx->widget_margins[1] + ctx->widget_margins[3];
    // A VERT button has the full width, a HORI one an equal share and a GRID one a column; what
    // the division leaves over stays empty at the right.
    const int bw = option == 0 ? w : option == 1 ? w / std::max(n, 1) : w / g;
    const int x0 = x;
    for (int k = 0; k < n; ++k) {
        // The first button uses the entry that wgbox took for placing the box; the others are
        // taken here one after another, so a box's entries are neighbours, as vx_widget_note_box
        // needs.
        const int i = k == 0 ? first : take(ctx, p, kWidgetBoxButton);
        if (k > 0) {
            if (option == 0) {
                y += lh + d;
            } else if (option == 1) {
                x += bw;
            } else if (k % g == 0) {
                // In a grid of 3 columns, button 3 (from 0) starts the second row: down one row
                // and back to the left edge x0.
                y += lh + d;
                x = x0;
            } else {
                x += bw;
            }
        }
        WidgetEntry &e = ctx->widget_entries[i];
        // Each button carries the selected position, from 1, and the index of the first button,
        // which tells the buttons of one box from those of a neighbouring box.
        e.value.i = sel;
        e.value2.i = first;
        VxWidgetSpec spec{};
        // Does by hand what make does elsewhere, because the button also needs its number within
        // the box in spec.item. The guard is raised and lowered in the same way.
        ctx->widget_text_guard = 1;
        spec.type = VxWidgetType::RadioButton;
        spec.parent = ctx->widget_dialog_window;
        spec.x = x;
        spec.y = y;
        spec.width = bw;
        spec.height = lh;
        spec.text = items.items[static_cast<std::size_t>(k)];
        spec.id = i + 1;
        spec.item = k;
        VxWidget *made = vx_tk()->create(&spec);
        ctx->widget_text_guard = 0;
        ctx->widget_windows[i] = made;
        e.width = bw;
        e.height = lh;
        if (made == nullptr) {
            qqShowError("Widget cannot be created", "wgbox");
            return false;
        }
        // sel counts from 1, k from 0; with sel 0 no button is checked.
        vx_tk()->set_value(made, k == sel - 1 ? 1 : 0);
        qqSetFont(ctx);
    }
    return true;
}

} // namespace

int wgbox(int ip, const char *list, int sel)
{
    WidgetContext *ctx = qqInitWidgets("wgbox");
    if (ctx == nullptr) return -1;
    if (qqCheckParent(ctx, vx_widget_index(ip)) != 0) return -1;
    ItemList items;
    // The list is split first because its number of items is the number of entries to make room
    // for, which is why begin is not used here.
    if (!vx_build::items(ctx, list, &items)) return -1;
    const int n = items.size();
    if (qqCheckSpace(ctx, n) != 0) return -1;
    if (sel < 0 || sel > n) {
        qqShowError("Selected list element out of range", "wgbox");
        // A wrong selection is reported but does not stop the box: it is made with the first item
        // selected. This is possible because a split list has at least one item.
        sel = 1;
    }
    const int p = vx_widget_index(ip);
    const WidgetEntry &parent = ctx->widget_entries[p];
    const int option = ctx->widget_box_option;  // 0 VERT, 1 HORI, 2 GRID
    int g = 1;
    int h = box_height(ctx, parent, list, n, option, &g);
    const int32_t saved_size_y = ctx->widget_size_y;
    // Under a parent of layout 2 the set height is raised for this one placement when the box
    // needs more, and put back after place, so later widgets see the caller's setting again.
    if (parent.layout == 2 && ctx->widget_size_y < h) ctx->widget_size_y = h;
    const int32_t form_h = ctx->widget_size_y;
    const int f = ctx->widget_count;
    int x = 0, y = 0, w = 0;
    // The box is placed as one widget of its first button's entry.
    const int first = take(ctx, p, kWidgetBoxButton);
    // Called with just the first entry taken, so the layout moves on once by the height of the
    // whole box and not once per button.
    place(ctx, p, &x, &y, &w, &h);
    ctx->widget_size_y = saved_size_y;
    if (!make_box_buttons(ctx, p, items, first, sel, option, g, x, y, w)) return give_back(ctx, f);
    // Done after the buttons are made, as make_box_buttons gives each entry its button's size; the
    // first entry then stands for the whole box.
    ctx->widget_entries[first].width = w;
    ctx->widget_entries[first].height = parent.layout == 2 ? form_h : h;
    return f + 1;
}

// Under a popup this makes a separator line in the menu; under another parent it makes a painted
// widget placed in the dialog. The two branches check and create in different ways, so the
// parent's kind is looked at before qqCheckParent is called.
int wgsep(int ip)
{
    WidgetContext *ctx = qqInitWidgets("wgsep");
    if (ctx == nullptr) return -1;
    if (qqCheckLevel(ctx) != 0) return -1;
    const int p = vx_widget_index(ip);
    // An id that names no widget is a wrong parent, as any other.
    if (p < 0 || p >= ctx->widget_count) {
        qqShowError("Not allowed parent ID", "wgsep");
        return -1;
    }
    if (ctx->widget_entries[p].kind == kWidgetPopup) {
        if (qqCheckSpace(ctx, 1) != 0) return -1;
        const int before = ctx->widget_count;
        const int i = take(ctx, p, kWidgetMenuSeparator);
        VxWidget *made = menu_widget(VxWidgetType::MenuSeparator, ctx->widget_windows[p], nullptr, i + 1, nullptr);
        if (made == nullptr) {
            qqShowError("Widget cannot be created", "wgsep");
            return give_back(ctx, before);
        }
        ctx->widget_windows[i] = made;
        return i + 1;
    }
    if (qqCheckParent(ctx, p) != 0 || qqCheckSpace(ctx, 1) != 0) return -1;
    auto *r = static_cast<int32_t *>(std::calloc(6, sizeof(int32_t)));
    if (r == nullptr) {
        qqShowError("Not enough memory", "wgsep");
        return -1;
    }
    const bool vertical = ctx->widget_sep_option == 1;
    const int before = ctx->widget_count;
    const int i = take(ctx, p, kWidgetSeparator);
    // Hung on the entry right after take, so a failure of make below leaves the block to
    // give_back.
    ctx->widget_entries[i].value.p = r;
    int x = 0, y = 0, w = 0;
    // For lines of 16 pixels a vertical separator asks for 88 pixels and a horizontal one for 8.
    int h = static_cast<int>(ctx->widget_char_height * (vertical ? 5.5 : 0.5));
    place(ctx, p, &x, &y, &w, &h);
    // The painter's data: frame x, y, width and height, then 1 for vertical, then the line style.
    // They are complete before vx_widget_paint_separator is called.
    r[0] = x;
    r[1] = y;
    r[2] = w;
    r[3] = h;
    r[4] = vertical ? 1 : 0;
    r[5] = ctx->widget_sep_style;
    if (make(ctx, VxWidgetType::Separator, i, x, y, w, h, nullptr, VX_STYLE_PAINTED | (vertical ? VX_STYLE_VERTICAL : 0u)) ==
        nullptr)
        return give_back(ctx, before);
    vx_widget_paint_separator(ctx, i);
    return i + 1;
}

// The empty string in place of a null text keeps this on the text path of menu_caption; a null
// text there would mean a picture.
int wgpop(int ip, const char *text) { return popup("wgpop", ip, text != nullptr ? text : "", nullptr, 0, 0); }

int wgpopb(int ip, const unsigned char *rgb, int nw, int nh) { return popup("wgpopb", ip, nullptr, rgb, nw, nh); }

int wgapp(int ip, const char *text) { return menu_entry("wgapp", ip, text != nullptr ? text : "", nullptr, 0, 0); }

int wgappb(int ip, const unsigned char *rgb, int nw, int nh) { return menu_entry("wgappb", ip, nullptr, rgb, nw, nh); }

// ---- The slots of scales, boxes and menu entries ------------------------------

bool vx_widget_note_scale(WidgetContext *ctx, int index, int what, int value)
{
    // A scroll is the one notice handled here; the others are ignored, and false is returned
    // either way.
    if (what == VX_NOTE_SCROLL) vx_widget_scale_scroll(ctx, index, value);
    return false;
}

// A scale takes the background colour of scales (COLOR SCALE) when one is
// set.
void vx_widget_create_scale(WidgetContext *ctx, int index)
{
    if (ctx->widget_colour_set[2] != 0) vx_widget_own_background(ctx, index, ctx->widget_colours[2]);
}

// A scale's title and value labels go with it.
void vx_widget_status_scale(WidgetContext *ctx, int index, int k)
{
    qqSetStatus(ctx, index, k);
    // The neighbours are known by kind alone, relying on wgscl to take title, scale and value
    // label in a row.
    if (index > 0 && ctx->widget_entries[index - 1].kind == kWidgetLabel) qqSetStatus(ctx, index - 1, k);
    if (index + 1 < ctx->widget_count && ctx->widget_entries[index + 1].kind == kWidgetLabel) {
        // A value label kept empty (NOVA, status 2) stays so: it is
        // only greyed or enabled with its scale, or hidden.
        WidgetEntry &label = ctx->widget_entries[index + 1];
        // For k 1 and 2 the toolkit is called directly, which leaves the label's status at 2, so
        // the next change still recognises it as kept empty.
        if (label.status == 2 && k != 3) vx_tk()->set_enabled(ctx->widget_windows[index + 1], k == 1);
        else qqSetStatus(ctx, index + 1, k);
    }
}

// A click on a box's button checks it alone; every button of the box keeps
// the position of the checked one, from 1.
bool vx_widget_note_box(WidgetContext *ctx, int index, int what, int)
{
    if (what != VX_NOTE_CLICK) return false;
    const int first = ctx->widget_entries[index].value2.i;
    // With the first button at index 4, a click on index 6 gives position 3.
    const int32_t position = index - first + 1;
    for (int i = first; i >= 0 && i < ctx->widget_count; ++i) {
        WidgetEntry &b = ctx->widget_entries[i];
        // The buttons are neighbours, so the walk ends at the first entry that is not a box button
        // or belongs to another box, such as one created right after this box.
        if (b.kind != kWidgetBoxButton || b.value2.i != first) break;
        b.value.i = position;
        vx_tk()->set_value(ctx->widget_windows[i], i == index ? 1 : 0);
    }
    return true;
}

// The status of a box (the id of its first button) is its buttons'.
void vx_widget_status_box(WidgetContext *ctx, int index, int k)
{
    // Goes through all entries and picks those whose value2.i names this box. An index that is not
    // a box's first button matches none, so the call then changes nothing.
    for (int b = 0; b < ctx->widget_count; ++b)
        if (ctx->widget_entries[b].kind == kWidgetBoxButton && ctx->widget_entries[b].value2.i == index)
            qqSetStatus(ctx, b, k);
}

// A menu entry is greyed, never hidden.
void vx_widget_status_menu_entry(WidgetContext *ctx, int index, int k)
{
    // The status is kept as k - 1, so 1 is stored as 0. For both 2 and 3 the entry is disabled,
    // though the stored numbers differ (1 and 2).
    ctx->widget_entries[index].status = static_cast<uint8_t>(k - 1);
    vx_tk()->set_enabled(ctx->widget_windows[index], k == 1);
}
