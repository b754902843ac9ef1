// Text fields of every kind (text, labelled text, the ready-made dialogs'
// text, file names, scrolled texts): the creator of scrolled texts
// (wgstxt; the others are made with their families), the slots of their kinds (what typing
// and Return do, the texts kept at the end of the dialog and read by the
// getters, what swgtxt and swgatt STAT do) and their getters and setters
// (gwgint, gwgflt, gwgtxt, gwgfil, swgint, swgflt, swgtxt, swgfil).
//
// A text field's entry keeps its text in a buffer of 257 units (value.p);
// a getter reads the control while its dialog is the one running, else the
// text kept when the dialog closed with its values.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

constexpr int kTextMax = 256;  // units of a text field's buffer, bytes of a getter's text

bool running(const WidgetContext *ctx) { return ctx->widget_dialog_open != 0 && ctx->widget_dialog_closed == 0; }

std::string control_text(VxWidget *w)
{
    if (w == nullptr) return {};
    const int32_t len = vx_tk()->get_text(w, nullptr, 0);
    std::string text(static_cast<std::size_t>(std::max(len, 0)) + 1, '\0');
    vx_tk()->get_text(w, text.data(), len + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// While its dialog runs, the control's text goes into the entry's buffer
// (at most max units) first.
void refresh_text(WidgetContext *ctx, int i, int max)
{
    const WidgetEntry &e = ctx->widget_entries[i];
    if (!running(ctx) || e.level != ctx->widget_level) return;
    vx_widget_read_control(ctx->widget_windows[i], static_cast<char16_t *>(e.value.p), max);
}

// The text of entry i in the caller's coding; empty with false when the
// conversion fails (after its box).
bool entry_text(WidgetContext *ctx, int i, std::string *out)
{
    const WidgetEntry &e = ctx->widget_entries[i];
    char *text = qqGetString(ctx, static_cast<const char16_t *>(e.value.p), e.coding);
    if (text == nullptr) return false;
    *out = text;
    std::free(text);
    return true;
}

// At most kTextMax bytes of text into buf (kTextMax + 1 bytes). A UTF-8
// text is cut before a character that would not fit whole: a character
// may take up to four bytes, so a count of characters could overflow.
void copy_bytes(const std::string &text, int coding, char *buf)
{
    std::size_t n = std::min<std::size_t>(text.size(), kTextMax);
    if (coding == kCodingUtf8 && n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// The "File" entry before a file-name field shows the field (value2 1).
bool shows_file_field(const WidgetContext *ctx, int i)
{
    return i > 0 && ctx->widget_entries[i - 1].kind == kWidgetFileMenu && ctx->widget_entries[i - 1].value2.i == 1;
}

// A text field (10, 12) takes text when it passes the field's mask: at
// most max units into its buffer, the whole text into the control.
void set_field_text(WidgetContext *ctx, int i, const char16_t *text, int max)
{
    WidgetEntry &e = ctx->widget_entries[i];
    if (qqVerifyText(text, e.value2.i) != 0) {
        qqShowError("String does not match verify mask", ctx->widget_routine);
        return;
    }
    if (auto *buf = static_cast<char16_t *>(e.value.p); buf != nullptr) {
        buf[0] = 0;
        qqCopyUnicode(buf, text, max);
    }
    vx_widget_show_text(ctx, i, text);
}

// The lines of a scrolled text's control.
std::vector<std::string> lines_of(VxWidget *w)
{
    std::vector<std::string> lines;
    const std::string all = control_text(w);
    if (all.empty()) return lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t nl = all.find('\n', at);
        lines.push_back(all.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return lines;
}

void set_lines(WidgetContext *ctx, int i, const std::vector<std::string> &lines)
{
    std::string all;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) all.push_back('\n');
        all += lines[k];
    }
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(ctx->widget_windows[i], all.c_str());
    ctx->widget_text_guard = 0;
}

// What typing and Return in a text field do: a change keeps the control's
// text in the entry and calls the callbacks when the TEXT option asks for
// changes (1) or both (2); Return calls them for Return (0) or both, when
// return_calls.
bool note_text(WidgetContext *ctx, int index, int what, bool return_calls)
{
    if (what == VX_NOTE_CHANGE) {
        // A text that a mask turned back notifies once more: not the user's.
        if (ctx->widget_text_guard != 0) return false;
        if (ctx->widget_text_restored != 0) {
            ctx->widget_text_restored = 0;
            return false;
        }
        vx_widget_read_control(ctx->widget_windows[index], static_cast<char16_t *>(ctx->widget_entries[index].value.p),
                               kTextMax);
        return ctx->widget_text_callback == 1 || ctx->widget_text_callback == 2;
    }
    if (what == VX_NOTE_RETURN)
        return return_calls && (ctx->widget_text_callback == 0 || ctx->widget_text_callback == 2);
    return false;
}

} // namespace

char16_t *vx_widget_control_units(VxWidget *w, int max)
{
    // A unit takes at most three bytes of UTF-8, and the toolkit's cut
    // before a character that does not fit whole drops at most three more.
    const std::size_t units = static_cast<std::size_t>(std::max(max, 0));
    std::string text(3 * units + 4, '\0');
    if (w != nullptr) vx_tk()->get_text(w, text.data(), static_cast<int32_t>(text.size()));
    // Only the characters of the first max units are decoded: a character
    // of four bytes gives two units, any other lead byte one.
    std::size_t i = 0;
    for (std::size_t n = 0; n < units && text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    while ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    text[i] = '\0';
    return vx_widget_from_utf8(text.c_str());
}

void vx_widget_read_control(VxWidget *w, char16_t *buf, int max)
{
    // A control that is gone keeps the text saved from it.
    if (buf == nullptr || w == nullptr) return;
    char16_t *wide = vx_widget_control_units(w, max);
    if (wide == nullptr) return;
    qqCopyUnicode(buf, wide, max);
    std::free(wide);
}

char16_t *vx_widget_wide(WidgetContext *ctx, int index, const char *text)
{
    return qqGetUnicode(ctx, text != nullptr ? text : "", ctx->widget_entries[index].coding);
}

void vx_widget_show_text(WidgetContext *ctx, int index, const char16_t *text)
{
    VxWidget *w = ctx->widget_windows[index];
    if (w == nullptr) return;
    char *utf8 = vx_widget_utf8(text);
    if (utf8 == nullptr) return;
    // The program's change: the mask guard and the callbacks stay out.
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(w, utf8);
    ctx->widget_text_guard = 0;
    std::free(utf8);
}

void vx_widget_text_update(WidgetContext *ctx, int index)
{
    if (ctx->widget_text_guard != 0) return;
    const WidgetEntry &e = ctx->widget_entries[index];
    VxWidget *w = ctx->widget_windows[index];
    // What the field's buffer takes of the text is what must pass.
    char16_t *wide = vx_widget_control_units(w, kTextMax);
    if (wide == nullptr) return;
    const bool fails = qqVerifyText(wide, e.value2.i) != 0;
    std::free(wide);
    if (!fails) return;
    vx_tk()->beep(w);
    ctx->widget_text_restored = 1;
    char *saved = vx_widget_utf8(e.value.p != nullptr ? static_cast<const char16_t *>(e.value.p) : u"");
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(w, saved != nullptr ? saved : "");
    ctx->widget_text_guard = 0;
    std::free(saved);
}

void vx_widget_clear_lines(WidgetContext *ctx, int index)
{
    set_lines(ctx, index, {});
    ctx->widget_entries[index].value.i = 0;
}

// ---- The slots of the text kinds -----------------------------------------------

bool vx_widget_note_text(WidgetContext *ctx, int index, int what, int) { return note_text(ctx, index, what, true); }

// Return in a ready-made dialog's text is its own dialog's business.
bool vx_widget_note_dialog_text(WidgetContext *ctx, int index, int what, int)
{
    return note_text(ctx, index, what, false);
}

void vx_widget_save_text(WidgetContext *ctx, int index)
{
    vx_widget_read_control(ctx->widget_windows[index], static_cast<char16_t *>(ctx->widget_entries[index].value.p),
                           kTextMax);
}

// A file name is read from its field only when the field is shown.
void vx_widget_save_file_name(WidgetContext *ctx, int index)
{
    if (index > 0 && ctx->widget_entries[index - 1].value2.i == 1) vx_widget_save_text(ctx, index);
}

void vx_widget_get_text(WidgetContext *ctx, int index) { refresh_text(ctx, index, kTextMax); }

void vx_widget_get_file_name(WidgetContext *ctx, int index)
{
    if (shows_file_field(ctx, index)) refresh_text(ctx, index, kTextMax);
}

void vx_widget_set_field(WidgetContext *ctx, int index, const char *text)
{
    char16_t *wide = vx_widget_wide(ctx, index, text);
    if (wide == nullptr) return;
    set_field_text(ctx, index, wide, kTextMax);
    std::free(wide);
}

// A scrolled text of nsize lines that keeps the last nmax lines given to it.
int wgstxt(int ip, int nsize, int nmax)
{
    WidgetContext *ctx = vx_build::begin("wgstxt", ip, 1);
    if (ctx == nullptr) return -1;
    if (nsize <= 0 || nmax <= 0) {
        qqShowError("Non positive paramter", "wgstxt");
        return -1;
    }
    const int before = ctx->widget_count;
    const int i = vx_build::take(ctx, vx_widget_index(ip), kWidgetScrolledText);
    int x = 0, y = 0, w = 0;
    int h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(nsize) + 2) * ctx->widget_char_height, 1 << 24));
    vx_build::place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    if (vx_build::make(ctx, VxWidgetType::TextArea, i, x, y, w, h, nullptr,
                       VX_STYLE_FRAME | VX_STYLE_SCROLL | VX_STYLE_HSCROLL | VX_STYLE_READ_ONLY) == nullptr)
        return vx_build::give_back(ctx, before);
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = 0;
    e.value2.i = nmax;
    qqSetFont(ctx);
    return i + 1;
}

// A scrolled text takes the text as its last line, the first going when
// the lines are as many as it keeps (value2); value counts them.
void vx_widget_set_line(WidgetContext *ctx, int index, const char *text)
{
    char16_t *wide = vx_widget_wide(ctx, index, text);
    if (wide == nullptr) return;
    char *utf8 = vx_widget_utf8(wide);
    std::free(wide);
    if (utf8 == nullptr) return;
    // A line holds no line break of its own.
    std::string line = utf8;
    std::free(utf8);
    std::replace(line.begin(), line.end(), '\n', ' ');
    WidgetEntry &e = ctx->widget_entries[index];
    VxWidget *w = ctx->widget_windows[index];
    std::vector<std::string> lines = lines_of(w);
    lines.resize(static_cast<std::size_t>(std::clamp(e.value.i, 0, static_cast<int>(lines.size()))));
    if (e.value.i >= e.value2.i && !lines.empty()) {
        lines.erase(lines.begin());
        --e.value.i;
    }
    lines.push_back(line);
    set_lines(ctx, index, lines);
    vx_tk()->set_selection(w, static_cast<int32_t>(lines.size()) - 1);
    ++e.value.i;
}

// A labelled text's label goes with it.
void vx_widget_status_labelled_text(WidgetContext *ctx, int index, int k)
{
    qqSetStatus(ctx, index, k);
    if (index > 0) qqSetStatus(ctx, index - 1, k);
}

// A file name's entry in the "File" menu goes with it.
void vx_widget_status_file_name(WidgetContext *ctx, int index, int k)
{
    qqSetStatus(ctx, index, k);
    if (index > 0 && ctx->widget_entries[index - 1].kind == kWidgetFileMenu)
        vx_tk()->set_enabled(ctx->widget_windows[index - 1], k == 1);
}

// A labelled text takes the background colour of labelled texts (COLOR
// EDIT) when one is set.
void vx_widget_create_labelled_text(WidgetContext *ctx, int index)
{
    if (ctx->widget_colour_set[3] != 0) vx_widget_own_background(ctx, index, ctx->widget_colours[3]);
}

// ---- Getters and setters ----------------------------------------------------------

extern "C" {

VXL_API int gwgint(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwgint");
    if (ctx == nullptr) return 0;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return 0;
    vx_widget_kind_of(ctx, i).get(ctx, i);
    std::string text;
    return entry_text(ctx, i, &text) ? vx_widget_leading_int(text.c_str()) : 0;
}

VXL_API double gwgflt(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwgflt");
    if (ctx == nullptr) return 0.0;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return 0.0;
    vx_widget_kind_of(ctx, i).get(ctx, i);
    std::string text;
    return entry_text(ctx, i, &text) ? vx_widget_leading_double(text.c_str()) : 0.0;
}

VXL_API void gwgtxt(int id, char *buf)
{
    WidgetContext *ctx = vx_widget_getter("gwgtxt");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return;
    vx_widget_kind_of(ctx, i).get(ctx, i);
    std::string text;
    if (buf != nullptr && entry_text(ctx, i, &text)) copy_bytes(text, ctx->widget_entries[i].coding, buf);
}

VXL_API void gwgfil(int id, char *buf)
{
    WidgetContext *ctx = vx_widget_getter("gwgfil");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetFileName) != 0) return;
    vx_widget_kind_of(ctx, i).get(ctx, i);
    std::string text;
    if (buf != nullptr && entry_text(ctx, i, &text)) copy_bytes(text, ctx->widget_entries[i].coding, buf);
}

VXL_API void swgint(int id, int n)
{
    WidgetContext *ctx = vx_widget_setter("swgint");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0 || ctx->widget_entries[i].status == 1) return;
    char text[16];
    qqicha(n, text, static_cast<int>(sizeof text), 0, 0);
    char16_t *wide = vx_widget_wide(ctx, i, text);
    if (wide == nullptr) return;
    set_field_text(ctx, i, wide, 80);
    std::free(wide);
}

VXL_API void swgflt(int id, double x, int ndig)
{
    WidgetContext *ctx = vx_widget_setter("swgflt");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0 || ctx->widget_entries[i].status == 1) return;
    if (ndig < -2) {
        qqShowError("Bad number of digits", "swgflt");
        return;
    }
    if (ndig == -2) ndig = jqqdig(x);
    char text[128];
    qqfcha(x, ndig, text, static_cast<int>(sizeof text), 0);
    char16_t *wide = vx_widget_wide(ctx, i, text);
    if (wide == nullptr) return;
    set_field_text(ctx, i, wide, 80);
    std::free(wide);
}

VXL_API void swgtxt(int id, const char *text)
{
    WidgetContext *ctx = vx_widget_setter("swgtxt");
    if (ctx == nullptr) return;
    // The kinds that show a text of the program's take it.
    const int i = vx_widget_index(id);
    if (i < 0 || i >= ctx->widget_count || vx_widget_kind_of(ctx, i).set == nullptr) {
        qqShowError("Not allowed ID", ctx->widget_routine);
        return;
    }
    if (ctx->widget_entries[i].status == 1) return;
    vx_widget_kind_of(ctx, i).set(ctx, i, text);
}

VXL_API void swgfil(int id, const char *name)
{
    WidgetContext *ctx = vx_widget_setter("swgfil");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetFileName) != 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    char16_t *wide = vx_widget_wide(ctx, i, name);
    if (wide == nullptr) return;
    if (auto *buf = static_cast<char16_t *>(e.value.p); buf != nullptr) {
        buf[0] = 0;
        qqCopyUnicode(buf, wide, kTextMax);
    }
    if (shows_file_field(ctx, i)) vx_widget_show_text(ctx, i, wide);
    std::free(wide);
}

} // extern "C"
