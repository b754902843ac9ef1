// Reading what the user did with a dialog (the gwg* getters), ending waits
// from a script (sendmb; sendok is the dialog loop's own), and changing the
// values, texts, colours, focus and attributes of existing widgets (the
// swg* setters).
//
// Getters work while the dialog runs and after it: a text field is read
// from its control while its dialog is the one running, else from the text
// saved when the dialog was closed with OK. Setters need a running dialog.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "gui/screen/screen.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/ico_read.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace {

constexpr int kTextMax = 256;  // units of a text field's buffer, bytes of a getter's text

bool kind_in(uint8_t kind, std::initializer_list<uint8_t> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The index of id when it names a widget of one of the kinds; -1 after the
// box "Not allowed ID" captioned with the routine's name.
int of_kind(WidgetContext *ctx, int id, std::initializer_list<uint8_t> kinds)
{
    const int i = vx_widget_index(id);
    if (i >= 0 && i < ctx->widget_count && kind_in(ctx->widget_entries[i].kind, kinds)) return i;
    qqShowError("Not allowed ID", ctx->widget_routine);
    return -1;
}

// The index of a widget from a signed id (draw widgets take -id); the
// smallest int has no positive twin and names nothing.
int unsigned_index(int id) { return id == INT32_MIN ? -1 : vx_widget_index(id < 0 ? -id : id); }

// The context of a getter: a dialog must have been opened at some time.
WidgetContext *getter(const char *name)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckInit(ctx) != 0) return nullptr;
    return ctx;
}

// The context of a setter: a dialog must be running.
WidgetContext *setter(const char *name)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return nullptr;
    return ctx;
}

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
    WidgetEntry &e = ctx->widget_entries[i];
    auto *buf = static_cast<char16_t *>(e.value.p);
    VxWidget *w = ctx->widget_windows[i];
    if (buf == nullptr || w == nullptr || !running(ctx) || e.level != ctx->widget_level) return;
    char16_t *wide = vx_widget_from_utf8(control_text(w).c_str());
    if (wide == nullptr) return;
    buf[0] = 0;
    qqCopyUnicode(buf, wide, max);
    std::free(wide);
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

// A text in the widget's coding as a wide text; null after the box.
char16_t *wide_of(WidgetContext *ctx, int i, const char *text)
{
    return qqGetUnicode(ctx, text != nullptr ? text : "", ctx->widget_entries[i].coding);
}

void set_control_text(WidgetContext *ctx, int i, const char16_t *text)
{
    VxWidget *w = ctx->widget_windows[i];
    if (w == nullptr) return;
    char *utf8 = vx_widget_utf8(text);
    if (utf8 == nullptr) return;
    // The program's change: the mask guard and the callbacks stay out.
    ctx->widget_text_guard = 1;
    vx_tk()->set_text(w, utf8);
    ctx->widget_text_guard = 0;
    std::free(utf8);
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
    set_control_text(ctx, i, text);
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

// The dialog window of the level of entry i, whose queue takes its input.
VxWindow *events_of(const WidgetContext *ctx, int i)
{
    const int l = ctx->widget_entries[i].level;
    if (l < 1 || l > kWidgetLevels) return nullptr;
    const int m = ctx->widget_level_main[l - 1] - 1;
    return m >= 0 && m < ctx->widget_count ? static_cast<VxWindow *>(ctx->widget_saved_procs[m]) : nullptr;
}

int32_t colour_of(double r, double g, double b)
{
    const auto c = [](double v) { return static_cast<int32_t>(static_cast<int64_t>(v * 255.0 + 0.5) & 0xFF); };
    return c(r) | c(g) << 8 | c(b) << 16;
}

bool colour_parts_ok(double r, double g, double b)
{
    const auto ok = [](double v) { return v >= -0.00001 && v <= 1.00001; };
    return ok(r) && ok(g) && ok(b);
}

// What a widget shows of its own colours again.
void repaint(WidgetContext *ctx, int i)
{
    const WidgetEntry &e = ctx->widget_entries[i];
    VxWidget *w = ctx->widget_windows[i];
    if (w != nullptr)
        vx_tk()->set_colours(w, ctx->widget_bg_colours[i], ctx->widget_fg_colours[i], e.colour_flags);
    if (e.kind == kWidgetProgress) qqPlotPBars(ctx, i);
    else if (e.kind == kWidgetSeparator) vx_widget_paint_separator(ctx, i);
    else vx_widget_paint_button(ctx, i);
}

void own_colour(const char *name, int id, double r, double g, double b, bool background)
{
    WidgetContext *ctx = setter(name);
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (i < 0 || i >= ctx->widget_count) {
        qqShowError("Not allowed ID", name);
        return;
    }
    if (!colour_parts_ok(r, g, b)) {
        qqShowError("Not allowed parameter", name);
        return;
    }
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    const int32_t c = colour_of(r, g, b);
    if (background) {
        ctx->widget_bg_colours[i] = c;
        ctx->widget_brushes[i] = c;
        e.colour_flags |= 1;
    } else {
        ctx->widget_fg_colours[i] = c;
        e.colour_flags |= 2;
    }
    repaint(ctx, i);
}

// swgatt STAT: the widget and what goes with it.
void set_status(WidgetContext *ctx, int i, int k)
{
    WidgetEntry &e = ctx->widget_entries[i];
    switch (e.kind) {
    case kWidgetBoxButton:
        for (int b = 0; b < ctx->widget_count; ++b)
            if (ctx->widget_entries[b].kind == kWidgetBoxButton && ctx->widget_entries[b].value2.i == i)
                qqSetStatus(ctx, b, k);
        return;
    case kWidgetPopupEntry:
        // A menu entry is greyed, never hidden.
        e.status = static_cast<uint8_t>(k - 1);
        vx_tk()->set_enabled(ctx->widget_windows[i], k == 1);
        return;
    case kWidgetLabelledText:
        qqSetStatus(ctx, i, k);
        if (i > 0) qqSetStatus(ctx, i - 1, k);
        return;
    case kWidgetScaleH:
    case kWidgetScaleV:
        qqSetStatus(ctx, i, k);
        if (i > 0 && ctx->widget_entries[i - 1].kind == kWidgetLabel) qqSetStatus(ctx, i - 1, k);
        if (i + 1 < ctx->widget_count && ctx->widget_entries[i + 1].kind == kWidgetLabel) {
            // A value label kept empty (NOVA, status 2) stays so: it is
            // only greyed or enabled with its scale, or hidden.
            WidgetEntry &label = ctx->widget_entries[i + 1];
            if (label.status == 2 && k != 3) vx_tk()->set_enabled(ctx->widget_windows[i + 1], k == 1);
            else qqSetStatus(ctx, i + 1, k);
        }
        return;
    case kWidgetFileName:
        qqSetStatus(ctx, i, k);
        // Its entry in the "File" menu.
        if (i > 0 && ctx->widget_entries[i - 1].kind == kWidgetFileMenu)
            vx_tk()->set_enabled(ctx->widget_windows[i - 1], k == 1);
        return;
    default:
        qqSetStatus(ctx, i, k);
        return;
    }
}

void set_list(WidgetContext *ctx, int i, const char *list)
{
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.kind != kWidgetList && e.kind != kWidgetDropList) return;
    vx_build::ItemList items;
    // The items in the widget's own coding.
    const uint8_t coding = ctx->widget_coding;
    ctx->widget_coding = e.coding;
    const bool ok = vx_build::items(ctx, list, &items);
    ctx->widget_coding = coding;
    if (!ok) return;
    WidgetEntry &f = ctx->widget_entries[i];
    if (f.value.i > items.size()) f.value.i = 1;
    VxWidget *w = ctx->widget_windows[i];
    vx_tk()->set_items(w, items.items.data(), items.size());
    vx_tk()->set_selection(w, f.value.i - 1);
}

// The icon of every dialog window from an icon file, at the size of its
// first picture; a file that is no icon takes the dialogs' icon away.
void dialog_icon(const char *path)
{
    if (vx_tk()->set_dialog_icon == nullptr) return;
    VxIcon *icons = nullptr;
    int count = 0;
    if (path == nullptr || vx_ico_read_file(path, &icons, &count) != CODEC_OK || count < 1) {
        vx_tk()->set_dialog_icon(nullptr, 0, 0);
        return;
    }
    const VxIcon &icon = icons[0];
    std::vector<uint8_t> rgba(static_cast<std::size_t>(icon.width) * icon.height * 4);
    for (std::size_t p = 0; p < rgba.size() / 4; ++p) {
        const uint32_t c = icon.argb[p];
        rgba[4 * p] = static_cast<uint8_t>(c >> 16);
        rgba[4 * p + 1] = static_cast<uint8_t>(c >> 8);
        rgba[4 * p + 2] = static_cast<uint8_t>(c);
        rgba[4 * p + 3] = static_cast<uint8_t>(c >> 24);
    }
    vx_tk()->set_dialog_icon(rgba.data(), icon.width, icon.height);
    vx_ico_free(icons, count);
}

} // namespace

void qqwgerr(const char *text, const char *caption) { qqShowError(text, caption); }

extern "C" {

// ---- Getters ------------------------------------------------------------------

VXL_API int gwgxid(int id)
{
    WidgetContext *ctx = getter("gwgxid");
    if (ctx == nullptr) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckID(ctx, i) != 0) return -1;
    const WidgetEntry &e = ctx->widget_entries[i];
    // A draw widget's window is the canvas plots draw into; a dialog's is
    // its window of the window system; the others are the toolkit's.
    int64_t handle = 0;
    if (e.kind == kWidgetDraw) {
        VxWindow *canvas = vx_widget_canvas(ctx, i);
        if (canvas == nullptr) return -1;
        handle = vx_ws_window_handle(canvas);
    } else if (e.kind == kWidgetMain) {
        handle = vx_ws_window_handle(static_cast<VxWindow *>(ctx->widget_saved_procs[i]));
    } else {
        handle = static_cast<int64_t>(reinterpret_cast<uintptr_t>(ctx->widget_windows[i]));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(handle));
}

VXL_API int gwgatt(int id, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("gwgatt");
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckID(ctx, i) != 0) return -1;
    if (qqGetOptionIndex("STAT", 1, option, "gwgatt") == 0) return -1;
    return ctx->widget_entries[i].status;
}

VXL_API int gwgbut(int id)
{
    WidgetContext *ctx = getter("gwgbut");
    if (ctx == nullptr) return -1;
    const int i = of_kind(ctx, id, {kWidgetCheck, kWidgetPush});
    return i < 0 ? -1 : ctx->widget_entries[i].value.i;
}

VXL_API int gwglis(int id)
{
    WidgetContext *ctx = getter("gwglis");
    if (ctx == nullptr) return -1;
    const int i = of_kind(ctx, id, {kWidgetList, kWidgetDropList});
    return i < 0 ? -1 : ctx->widget_entries[i].value.i;
}

VXL_API int gwgbox(int id)
{
    WidgetContext *ctx = getter("gwgbox");
    if (ctx == nullptr) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetBoxButton) != 0) return -1;
    return ctx->widget_entries[i].value.i;
}

VXL_API int gwggui(void) { return 3; }

VXL_API double gwgscl(int id)
{
    WidgetContext *ctx = getter("gwgscl");
    if (ctx == nullptr) return -1.0;
    const int i = unsigned_index(id);
    if (i < 0 || i >= ctx->widget_count || !kind_in(ctx->widget_entries[i].kind, {kWidgetScaleH, kWidgetScaleV, kWidgetDraw})) {
        qqShowError("Not allowed ID", "gwgscl");
        return -1.0;
    }
    const WidgetEntry &e = ctx->widget_entries[i];
    if (e.kind != kWidgetDraw) return e.value.f;
    if (e.value.i != 1) return 0.0;
    const VxWindow *canvas = vx_widget_canvas_of(ctx, i);
    if (canvas == nullptr) return 0.0;
    return id > 0 ? canvas->scroll_h.position : canvas->scroll_v.position;
}

VXL_API void gwgsiz(int id, int *width, int *height)
{
    WidgetContext *ctx = getter("gwgsiz");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (i < 0 || i >= ctx->widget_count ||
        kind_in(ctx->widget_entries[i].kind, {kWidgetMain, kWidgetBase, kWidgetPopup, kWidgetPopupEntry})) {
        qqShowError("Not allowed ID", "gwgsiz");
        return;
    }
    if (width != nullptr) *width = ctx->widget_entries[i].width;
    if (height != nullptr) *height = ctx->widget_entries[i].height;
}

VXL_API int gwgint(int id)
{
    WidgetContext *ctx = getter("gwgint");
    if (ctx == nullptr) return 0;
    const int i = of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return 0;
    refresh_text(ctx, i, kTextMax);
    std::string text;
    return entry_text(ctx, i, &text) ? vx_widget_leading_int(text.c_str()) : 0;
}

VXL_API double gwgflt(int id)
{
    WidgetContext *ctx = getter("gwgflt");
    if (ctx == nullptr) return 0.0;
    const int i = of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return 0.0;
    refresh_text(ctx, i, kTextMax);
    std::string text;
    return entry_text(ctx, i, &text) ? vx_widget_leading_double(text.c_str()) : 0.0;
}

VXL_API void gwgtxt(int id, char *buf)
{
    WidgetContext *ctx = getter("gwgtxt");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0) return;
    refresh_text(ctx, i, kTextMax);
    std::string text;
    if (buf != nullptr && entry_text(ctx, i, &text)) copy_bytes(text, ctx->widget_entries[i].coding, buf);
}

VXL_API void gwgfil(int id, char *buf)
{
    WidgetContext *ctx = getter("gwgfil");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetFileName) != 0) return;
    if (shows_file_field(ctx, i)) refresh_text(ctx, i, kTextMax);
    std::string text;
    if (buf != nullptr && entry_text(ctx, i, &text)) copy_bytes(text, ctx->widget_entries[i].coding, buf);
}

// ---- Senders ------------------------------------------------------------------

VXL_API void sendmb(void)
{
    PlotState *s = qqgglb();
    if (s != nullptr) qqwmb2(s);
}

// ---- Setters ------------------------------------------------------------------

VXL_API void swgbut(int id, int state)
{
    WidgetContext *ctx = setter("swgbut");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetCheck, kWidgetPush});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    if (e.kind == kWidgetCheck) {
        e.value.i = state == 1 ? 1 : 0;
        vx_tk()->set_value(ctx->widget_windows[i], e.value.i);
        return;
    }
    if (state != 1) {
        e.value.i = 0;
        return;
    }
    // A click for the dialog's loop: the button acts as if pressed, after
    // this call has returned.
    if (VxWindow *events = events_of(ctx, i); events != nullptr)
        vx_ws_post(VxEvent{events, VxEventKind::Widget, i + 1, VX_NOTE_CLICK, 1});
}

VXL_API void swglis(int id, int sel)
{
    WidgetContext *ctx = setter("swglis");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetList, kWidgetDropList});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    VxWidget *w = ctx->widget_windows[i];
    const int32_t n = vx_tk()->item_count != nullptr ? vx_tk()->item_count(w) : 0;
    if (sel < 0 || sel > n) {
        qqShowError("Not allowed value", "swglis");
        return;
    }
    vx_tk()->set_selection(w, sel - 1);
    e.value.i = sel;
}

VXL_API void swgbox(int id, int sel)
{
    WidgetContext *ctx = setter("swgbox");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetBoxButton) != 0) return;
    if (ctx->widget_entries[i].status == 1) return;
    // The buttons of the box whose first button is i, counted from 1; a
    // selection beyond them checks none.
    int position = 0;
    for (int b = 0; b < ctx->widget_count; ++b) {
        WidgetEntry &button = ctx->widget_entries[b];
        if (button.kind != kWidgetBoxButton || button.value2.i != i) continue;
        ++position;
        vx_tk()->set_value(ctx->widget_windows[b], position == sel ? 1 : 0);
        button.value.i = sel;
    }
}

VXL_API void swgscl(int id, double x)
{
    WidgetContext *ctx = setter("swgscl");
    if (ctx == nullptr) return;
    const int i = unsigned_index(id);
    if (i < 0 || i >= ctx->widget_count ||
        !kind_in(ctx->widget_entries[i].kind, {kWidgetScaleH, kWidgetScaleV, kWidgetDraw})) {
        qqShowError("Not allowed ID", "swgscl");
        return;
    }
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    if (e.kind == kWidgetDraw) {
        VxWindow *canvas = e.value.i == 1 ? vx_widget_canvas(ctx, i) : nullptr;
        if (canvas == nullptr || !std::isfinite(x)) return;
        VxScrollBar &bar = id > 0 ? canvas->scroll_h : canvas->scroll_v;
        const double p = std::clamp(std::floor(x + 0.5), static_cast<double>(bar.minimum),
                                    static_cast<double>(std::max(bar.maximum, bar.minimum)));
        bar.position = static_cast<int32_t>(p);
        vx_widget_canvas_bars(ctx, i);
        // The picture shows at the new offset.
        if (PlotState *s = qqgglb(); s != nullptr) qqwsbf(s);
        return;
    }
    const bool has_label = i + 1 < ctx->widget_count && ctx->widget_entries[i + 1].kind == kWidgetLabel;
    const double mn = has_label ? ctx->widget_entries[i + 1].value.f : 0.0;
    const double mx = has_label ? ctx->widget_entries[i + 1].value2.f : 0.0;
    // The range is kept in single precision: so is the comparison.
    const float xf = static_cast<float>(x);
    if (!(xf >= static_cast<float>(mn) && xf <= static_cast<float>(mx))) {
        qqShowError("Value is out of range", "swgscl");
        return;
    }
    VxWidget *bar = ctx->widget_windows[i];
    int32_t lo = 0, top = 100;
    if (vx_tk()->get_range != nullptr) vx_tk()->get_range(bar, &lo, &top);
    // A scale without range keeps its thumb at the start (0 / 0 otherwise).
    double thumb = 0.0;
    if (mx > mn)
        thumb = e.kind == kWidgetScaleH ? (xf - mn) * top / (mx - mn) : (xf - mx) * top / (mn - mx);
    vx_tk()->set_value(bar, static_cast<int32_t>(std::trunc(thumb)));
    e.value.f = xf;
    if (has_label && ctx->widget_entries[i + 1].status != 2) {
        char text[41];
        qqfcha(xf, e.value2.i, text, static_cast<int>(sizeof text), 0);
        ctx->widget_text_guard = 1;
        vx_tk()->set_text(ctx->widget_windows[i + 1], text);
        ctx->widget_text_guard = 0;
    }
}

VXL_API void swgval(int id, double x)
{
    WidgetContext *ctx = setter("swgval");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetProgress});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    auto *values = static_cast<float *>(e.value.p);
    if (values == nullptr || e.status == 1) return;
    const float xf = static_cast<float>(x);
    if (!(xf >= values[0] && xf <= values[1])) {
        qqShowError("Value is out of range", "swgval");
        return;
    }
    if (xf != values[3]) {
        values[3] = xf;
        qqPlotPBars(ctx, i);
    }
    // A bar advanced in a long computation keeps the dialog answering.
    if (vx_ws_has_input()) vx_ws_dispatch_pending();
}

VXL_API void swgint(int id, int n)
{
    WidgetContext *ctx = setter("swgint");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0 || ctx->widget_entries[i].status == 1) return;
    char text[16];
    qqicha(n, text, static_cast<int>(sizeof text), 0, 0);
    char16_t *wide = wide_of(ctx, i, text);
    if (wide == nullptr) return;
    set_field_text(ctx, i, wide, 80);
    std::free(wide);
}

VXL_API void swgflt(int id, double x, int ndig)
{
    WidgetContext *ctx = setter("swgflt");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id, {kWidgetText, kWidgetLabelledText});
    if (i < 0 || ctx->widget_entries[i].status == 1) return;
    if (ndig < -2) {
        qqShowError("Bad number of digits", "swgflt");
        return;
    }
    if (ndig == -2) ndig = jqqdig(x);
    char text[128];
    qqfcha(x, ndig, text, static_cast<int>(sizeof text), 0);
    char16_t *wide = wide_of(ctx, i, text);
    if (wide == nullptr) return;
    set_field_text(ctx, i, wide, 80);
    std::free(wide);
}

VXL_API void swgtxt(int id, const char *text)
{
    WidgetContext *ctx = setter("swgtxt");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id,
                          {kWidgetLabel, kWidgetCheck, kWidgetPush, kWidgetText, kWidgetScrolledText,
                           kWidgetLabelledText, kWidgetOk, kWidgetQuit});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    VxWidget *w = ctx->widget_windows[i];
    // Labels and buttons that show a picture keep it.
    if ((e.kind == kWidgetLabel || e.kind == kWidgetPush) && e.value2.p != nullptr && e.value2.p == w) return;
    char16_t *wide = wide_of(ctx, i, text);
    if (wide == nullptr) return;
    switch (e.kind) {
    case kWidgetText:
    case kWidgetLabelledText:
        set_field_text(ctx, i, wide, kTextMax);
        break;
    case kWidgetScrolledText: {
        char *utf8 = vx_widget_utf8(wide);
        if (utf8 == nullptr) break;
        // A line holds no line break of its own.
        std::string line = utf8;
        std::free(utf8);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::vector<std::string> lines = lines_of(w);
        lines.resize(static_cast<std::size_t>(std::clamp(e.value.i, 0, static_cast<int>(lines.size()))));
        if (e.value.i >= e.value2.i && !lines.empty()) {
            lines.erase(lines.begin());
            --e.value.i;
        }
        lines.push_back(line);
        set_lines(ctx, i, lines);
        vx_tk()->set_selection(w, static_cast<int32_t>(lines.size()) - 1);
        ++e.value.i;
        break;
    }
    default:
        set_control_text(ctx, i, wide);
        vx_widget_paint_button(ctx, i);
        break;
    }
    std::free(wide);
}

VXL_API void swgfil(int id, const char *name)
{
    WidgetContext *ctx = setter("swgfil");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetFileName) != 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    char16_t *wide = wide_of(ctx, i, name);
    if (wide == nullptr) return;
    if (auto *buf = static_cast<char16_t *>(e.value.p); buf != nullptr) {
        buf[0] = 0;
        qqCopyUnicode(buf, wide, kTextMax);
    }
    if (shows_file_field(ctx, i)) set_control_text(ctx, i, wide);
    std::free(wide);
}

VXL_API void swgbgd(int id, double r, double g, double b) { own_colour("swgbgd", id, r, g, b, true); }

VXL_API void swgfgd(int id, double r, double g, double b) { own_colour("swgfgd", id, r, g, b, false); }

VXL_API void swgfoc(int id)
{
    WidgetContext *ctx = setter("swgfoc");
    if (ctx == nullptr) return;
    const int i = of_kind(ctx, id,
                          {kWidgetCheck, kWidgetPush, kWidgetList, kWidgetText, kWidgetLabelledText, kWidgetFileName,
                           kWidgetOk, kWidgetQuit});
    if (i < 0 || ctx->widget_entries[i].status != 0) return;
    vx_tk()->focus(ctx->widget_windows[i]);
    ctx->widget_focus = i;
}

VXL_API void swgatt(int id, const char *value, const char *option)
{
    WidgetContext *ctx = setter("swgatt");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckID(ctx, i) != 0) return;
    const int which = qqGetOptionIndex("STAT+LIST+CLOS+MENU+MINI+MAXI+ICON+WGST", 8, option, "swgatt");
    if (which == 0) return;
    const uint8_t kind = ctx->widget_entries[i].kind;
    switch (which) {
    case 1: {
        const int k = qqGetOptionIndex("ACTI+INAC+INVI", 3, value, "swgatt");
        if (k != 0) set_status(ctx, i, k);
        return;
    }
    case 2:
        set_list(ctx, i, value);
        return;
    case 3: {
        const int k = qqGetOptionIndex("ACTI+INAC+INVI", 3, value, "swgatt");
        // The dialog's close box: while it is off, a close is dropped.
        if (k != 0 && kind == kWidgetMain)
            vx_ws_set_close_enabled(static_cast<VxWindow *>(ctx->widget_saved_procs[i]), k == 1);
        return;
    }
    case 4:
    case 5:
    case 6: {
        const int k = qqGetOptionIndex("ON  +OFF ", 2, value, "swgatt");
        if (k == 0 || kind != kWidgetMain || vx_tk()->set_frame_button == nullptr) return;
        const int32_t button = which == 4 ? VX_FRAME_MENU : which == 5 ? VX_FRAME_MINIMIZE : VX_FRAME_MAXIMIZE;
        vx_tk()->set_frame_button(ctx->widget_windows[i], button, k == 1);
        return;
    }
    case 7:
        // The icon of the dialogs' window class: every dialog's. Other
        // widgets' classes show no icon.
        if (kind == kWidgetMain) dialog_icon(value);
        return;
    default:
        if (kind != kWidgetScrolledText) return;
        if (qqGetOptionIndex("RESE", 1, value, "swgatt") == 0) return;
        set_lines(ctx, i, {});
        ctx->widget_entries[i].value.i = 0;
        return;
    }
}

} // extern "C"
