// Reading what the user did with a dialog (the gwg* getters), ending waits
// from a script (sendmb; sendok is the dialog loop's own), and changing the
// values, colours, focus and attributes of existing widgets (the swg*
// setters); the texts of text fields are gui/widgets/widget_text_fields.cpp's.
//
// Getters work while the dialog runs and after it. Setters need a running
// dialog.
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
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/codecs/ico_read.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace {

// A linear search; callers check the index against widget_count before they read the kind passed
// in here.
bool kind_in(uint8_t kind, std::initializer_list<uint8_t> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The index of a widget from a signed id (draw widgets take -id); the
// smallest int has no positive twin and names nothing.
int unsigned_index(int id) { return id == INT32_MIN ? -1 : vx_widget_index(id < 0 ? -id : id); }

// The dialog window of the level of entry i, whose queue takes its input.
VxWindow *events_of(const WidgetContext *ctx, int i)
{
    // An entry's level counts from 1, while the per-level arrays count from 0, hence l - 1 below.
    // An entry outside levels 1 to 8 has no window to post to.
    const int l = ctx->widget_entries[i].level;
    if (l < 1 || l > kWidgetLevels) return nullptr;
    // widget_level_main holds an id counted from 1, so a level whose main widget has id 1 gives
    // index 0, and a stored 0 gives -1, which the next line turns into null.
    const int m = ctx->widget_level_main[l - 1] - 1;
    return m >= 0 && m < ctx->widget_count ? ctx->widget_ws_windows[m] : nullptr;
}

// Packs three parts of 0 to 1 as 0x00BBGGRR, the byte order of the colour arrays. Each part is
// scaled by 255 and rounded by adding 0.5 before the cast truncates: (1, 0.5, 0) gives 255, 128
// and 0, so 0x000080FF.
int32_t colour_of(double r, double g, double b)
{
    const auto c = [](double v) { return static_cast<int32_t>(static_cast<int64_t>(v * 255.0 + 0.5) & 0xFF); };
    return c(r) | c(g) << 8 | c(b) << 16;
}

// Allows a small rounding error at either end. colour_of still yields a proper byte there:
// -0.00001 scales to about 0.497 and truncates to 0, 1.00001 to about 255.503 and truncates to
// 255. A NaN fails both comparisons and is refused.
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
    vx_widget_repaint(ctx, i);
}

// Shared body of swgbgd and swgfgd. Everything is checked before the entry is touched, so a
// refused call leaves the old colour and its flag as they were.
void own_colour(const char *name, int id, double r, double g, double b, bool background)
{
    WidgetContext *ctx = vx_widget_setter(name);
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
    // An inactive widget ignores the change without a box. An invisible one (status 2) passes and
    // keeps the new colour.
    if (e.status == 1) return;
    const int32_t c = colour_of(r, g, b);
    if (background) {
        ctx->widget_bg_colours[i] = c;
        // The colour array has a value for each entry, so the flag is what marks the background as
        // the widget's own; bit 1 below does the same for the text colour.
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
    // k is the place of the keyword in "ACTI+INAC+INVI", from 1 to 3, and not the stored status,
    // which runs from 0 to 2. A kind with its own status slot handles the change entirely, and
    // qqSetStatus is then not called from here.
    const WidgetKindOps &row = vx_widget_kind_of(ctx, i);
    if (row.status != nullptr) row.status(ctx, i, k);
    else qqSetStatus(ctx, i, k);
}

void set_list(WidgetContext *ctx, int i, const char *list)
{
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.kind != kWidgetList && e.kind != kWidgetDropList) return;
    vx_build::ItemList items;
    // The items in the widget's own coding.
    const uint8_t coding = ctx->widget_coding;
    // The context's coding is swapped for the parse alone and put back before the result is
    // tested, so a failed parse can't leave later texts read in this widget's coding.
    ctx->widget_coding = e.coding;
    const bool ok = vx_build::items(ctx, list, &items);
    ctx->widget_coding = coding;
    if (!ok) return;
    WidgetEntry &f = ctx->widget_entries[i];
    // The old selection stays when the new list still reaches it; otherwise the first item is
    // taken. With item 5 selected, a new list of 3 items selects item 1, one of 8 items keeps 5.
    if (f.value.i > items.size()) f.value.i = 1;
    VxWidget *w = ctx->widget_windows[i];
    vx_tk()->set_items(w, items.items.data(), items.size());
    // The entry counts items from 1 and the toolkit from 0. The items must be set first, since the
    // selection refers to the new list.
    vx_tk()->set_selection(w, f.value.i - 1);
}

// The icon of every dialog window from an icon file, at the size of its
// first picture; a file that is no icon takes the dialogs' icon away.
void dialog_icon(const char *path)
{
    VxIcon *icons = nullptr;
    int count = 0;
    if (path == nullptr || vx_ico_read_file(path, &icons, &count) != CODEC_OK || count < 1) {
        vx_tk()->set_dialog_icon(nullptr, 0, 0);
        return;
    }
    const VxIcon &icon = icons[0];
    // The width is widened to size_t before multiplying, so the byte count isn't computed in
    // 32-bit int. There are four bytes to a pixel.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(icon.width) * icon.height * 4);
    // Reorders each packed ARGB value into the bytes R, G, B, A: 0x80FF4000 becomes FF, 40, 00,
    // 80.
    for (std::size_t p = 0; p < rgba.size() / 4; ++p) {
        const uint32_t c = icon.argb[p];
        rgba[4 * p] = static_cast<uint8_t>(c >> 16);
        rgba[4 * p + 1] = static_cast<uint8_t>(c >> 8);
        rgba[4 * p + 2] = static_cast<uint8_t>(c);
        rgba[4 * p + 3] = static_cast<uint8_t>(c >> 24);
    }
    vx_tk()->set_dialog_icon(rgba.data(), icon.width, icon.height);
    // This must come last: icon refers into the array released here, and its width and height are
    // still read by the call above.
    vx_ico_free(icons, count);
}

} // namespace

void qqwgerr(const char *text, const char *caption) { qqShowError(text, caption); }

WidgetContext *vx_widget_getter(const char *name)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckInit(ctx) != 0) return nullptr;
    return ctx;
}

// Differs from the getter in its check: qqCheckLevel in place of qqCheckInit. Setters call this
// before any other step and return at once on null, the box having been shown already.
WidgetContext *vx_widget_setter(const char *name)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return nullptr;
    return ctx;
}

// The range test stands before the kind test, so an entry beyond widget_count is never read.
// Callers must stop on -1 but need no box of their own.
int vx_widget_of_kind(WidgetContext *ctx, int id, std::initializer_list<uint8_t> kinds)
{
    const int i = vx_widget_index(id);
    if (i >= 0 && i < ctx->widget_count && kind_in(ctx->widget_entries[i].kind, kinds)) return i;
    qqShowError("Not allowed ID", ctx->widget_routine);
    return -1;
}

extern "C" {

// ---- Getters ------------------------------------------------------------------

VXL_API int gwgxid(int id)
{
    // For a draw widget this call can have an effect: vx_widget_canvas makes the canvas at the
    // first ask, so a program can fetch the handle before anything was plotted.
    WidgetContext *ctx = vx_widget_getter("gwgxid");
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
        handle = vx_ws_window_handle(ctx->widget_ws_windows[i]);
    } else {
        handle = static_cast<int64_t>(reinterpret_cast<uintptr_t>(ctx->widget_windows[i]));
    }
    // Keeps the low 32 bits, the form in which qqdcxid and vx_widget_canvas_widget take a handle.
    // A handle with bit 31 set therefore comes back negative, so the sign alone doesn't tell
    // failure.
    return static_cast<int32_t>(static_cast<uint32_t>(handle));
}

VXL_API int gwgatt(int id, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("gwgatt");
    // Unlike the other getters this one makes the setters' check, so it needs a running dialog.
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return -1;
    const int i = vx_widget_index(id);
    if (qqCheckID(ctx, i) != 0) return -1;
    if (qqGetOptionIndex("STAT", 1, option, "gwgatt") == 0) return -1;
    // The result is the stored status, 0 active, 1 inactive or 2 invisible; -1 stands for a
    // refused call.
    return ctx->widget_entries[i].status;
}

VXL_API int gwgbut(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwgbut");
    if (ctx == nullptr) return -1;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetCheck, kWidgetPush});
    return i < 0 ? -1 : ctx->widget_entries[i].value.i;
}

VXL_API int gwglis(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwglis");
    if (ctx == nullptr) return -1;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetList, kWidgetDropList});
    return i < 0 ? -1 : ctx->widget_entries[i].value.i;
}

VXL_API int gwgbox(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwgbox");
    if (ctx == nullptr) return -1;
    const int i = vx_widget_index(id);
    // Takes the value of the button named by id. swgbox writes the selection into every button of
    // the box, so after it each of them gives the same answer.
    if (qqCheckType(ctx, i, kWidgetBoxButton) != 0) return -1;
    return ctx->widget_entries[i].value.i;
}

VXL_API int gwggui(void) { return 3; }

VXL_API double gwgscl(int id)
{
    WidgetContext *ctx = vx_widget_getter("gwgscl");
    if (ctx == nullptr) return -1.0;
    // The sign of id picks the bar of a draw widget: with the widget of id 5, 5 reads the
    // horizontal bar and -5 the vertical one, both from index 4. For a scale the sign makes no
    // difference.
    const int i = unsigned_index(id);
    if (i < 0 || i >= ctx->widget_count || !kind_in(ctx->widget_entries[i].kind, {kWidgetScaleH, kWidgetScaleV, kWidgetDraw})) {
        qqShowError("Not allowed ID", "gwgscl");
        return -1.0;
    }
    const WidgetEntry &e = ctx->widget_entries[i];
    if (e.kind != kWidgetDraw) return e.value.f;
    // In a draw widget value.i is 1 when it has scroll bars; without them the position reads as 0
    // and no box appears.
    if (e.value.i != 1) return 0.0;
    // Looks up an existing canvas without making one, so reading a position has no side effect.
    // Before the first plot the answer is 0.
    const VxWindow *canvas = vx_widget_canvas_of(ctx, i);
    if (canvas == nullptr) return 0.0;
    return id > 0 ? canvas->scroll_h.position : canvas->scroll_v.position;
}

VXL_API void gwgsiz(int id, int *width, int *height)
{
    WidgetContext *ctx = vx_widget_getter("gwgsiz");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    // On refusal neither output is written, so the caller's variables keep what they held. The
    // range test comes first and guards the read of the kind.
    if (i < 0 || i >= ctx->widget_count ||
        kind_in(ctx->widget_entries[i].kind, {kWidgetMain, kWidgetBase, kWidgetPopup, kWidgetPopupEntry})) {
        qqShowError("Not allowed ID", "gwgsiz");
        return;
    }
    // Either pointer may be null when the caller wants just the other measure.
    if (width != nullptr) *width = ctx->widget_entries[i].width;
    if (height != nullptr) *height = ctx->widget_entries[i].height;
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
    WidgetContext *ctx = vx_widget_setter("swgbut");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetCheck, kWidgetPush});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    // A check button changes at once, in the entry and on the screen. Any state but 1 counts as
    // unchecked.
    if (e.kind == kWidgetCheck) {
        e.value.i = state == 1 ? 1 : 0;
        vx_tk()->set_value(ctx->widget_windows[i], e.value.i);
        return;
    }
    // For a push button, any state but 1 merely clears the stored value. State 1 leaves the value
    // alone here and posts a click, so gwgbut right after this call doesn't show the press yet.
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
    WidgetContext *ctx = vx_widget_setter("swglis");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetList, kWidgetDropList});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    if (e.status == 1) return;
    VxWidget *w = ctx->widget_windows[i];
    // The bound comes from the toolkit's current item count, so it also follows a list replaced
    // through swgatt LIST.
    const int32_t n = vx_tk()->item_count(w);
    // 0 is allowed and stands for no item: it reaches the toolkit as -1, while 1 to n become 0 to
    // n - 1.
    if (sel < 0 || sel > n) {
        qqShowError("Not allowed value", "swglis");
        return;
    }
    vx_tk()->set_selection(w, sel - 1);
    e.value.i = sel;
}

VXL_API void swgbox(int id, int sel)
{
    WidgetContext *ctx = vx_widget_setter("swgbox");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckType(ctx, i, kWidgetBoxButton) != 0) return;
    if (ctx->widget_entries[i].status == 1) return;
    // The buttons of the box whose first button is i, counted from 1; a
    // selection beyond them checks none.
    int position = 0;
    for (int b = 0; b < ctx->widget_count; ++b) {
        WidgetEntry &button = ctx->widget_entries[b];
        // value2.i of a button holds the index of its box's first button, which ties the buttons
        // together; other boxes in the dialog are passed over. The id must therefore be that of
        // the first button.
        if (button.kind != kWidgetBoxButton || button.value2.i != i) continue;
        ++position;
        vx_tk()->set_value(ctx->widget_windows[b], position == sel ? 1 : 0);
        // Every button stores the selection, not its own checked state. With sel 2 in a box of
        // three, the second is checked and all three hold 2.
        button.value.i = sel;
    }
}

VXL_API void swgscl(int id, double x)
{
    WidgetContext *ctx = vx_widget_setter("swgscl");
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
        // Infinities and NaN are dropped here, since the cast to an integer below has no defined
        // result for them.
        if (canvas == nullptr || !std::isfinite(x)) return;
        VxScrollBar &bar = id > 0 ? canvas->scroll_h : canvas->scroll_v;
        // Rounds to the nearest whole position, so 12.4 gives 12 and 12.5 gives 13, then limits it
        // to the bar's range without a box. The inner max keeps the upper limit from falling below
        // the lower one, which std::clamp requires.
        const double p = std::clamp(std::floor(x + 0.5), static_cast<double>(bar.minimum),
                                    static_cast<double>(std::max(bar.maximum, bar.minimum)));
        bar.position = static_cast<int32_t>(p);
        // The position must be stored before this: the toolkit's bars are set from the canvas's
        // positions.
        vx_widget_canvas_bars(ctx, i);
        // The picture shows at the new offset.
        if (PlotState *s = qqgglb(); s != nullptr) qqwsbf(s);
        return;
    }
    // A scale keeps its range in the label entry right after it, minimum in value and maximum in
    // value2. Without such a label both limits are 0, and 0 is the one value accepted.
    const bool has_label = i + 1 < ctx->widget_count && ctx->widget_entries[i + 1].kind == kWidgetLabel;
    const double mn = has_label ? ctx->widget_entries[i + 1].value.f : 0.0;
    const double mx = has_label ? ctx->widget_entries[i + 1].value2.f : 0.0;
    // The range is kept in single precision: so is the comparison.
    const float xf = static_cast<float>(x);
    // With a minimum of 0.3 kept as a float (about 0.300000012), the double 0.3 would compare as
    // smaller and be refused; as a float it is equal. The test is negated so that a NaN is refused
    // too.
    if (!(xf >= static_cast<float>(mn) && xf <= static_cast<float>(mx))) {
        qqShowError("Value is out of range", "swgscl");
        return;
    }
    VxWidget *bar = ctx->widget_windows[i];
    int32_t lo = 0, top = 100;
    vx_tk()->get_range(bar, &lo, &top);
    // A scale without range keeps its thumb at the start (0 / 0 otherwise).
    double thumb = 0.0;
    // A horizontal scale measures from the minimum, a vertical one from the maximum, so its
    // largest value sits at thumb position 0. In a range of 0 to 10 with top 100, the value 2.5
    // puts the thumb at 25 horizontally and at 75 vertically.
    if (mx > mn)
        thumb = e.kind == kWidgetScaleH ? (xf - mn) * top / (mx - mn) : (xf - mx) * top / (mn - mx);
    vx_tk()->set_value(bar, static_cast<int32_t>(std::trunc(thumb)));
    // Stores the exact value and not the truncated thumb position, so gwgscl returns what was set,
    // in single precision.
    e.value.f = xf;
    // The label shows the value as text; an invisible one is left alone.
    if (has_label && ctx->widget_entries[i + 1].status != 2) {
        char text[41];
        qqfcha(xf, e.value2.i, text, static_cast<int>(sizeof text), 0);
        // The guard marks the text change as the program's own, so it must be up around set_text
        // and down again straight after, or the user's later edits would be taken for the
        // program's.
        ctx->widget_text_guard = 1;
        vx_tk()->set_text(ctx->widget_windows[i + 1], text);
        ctx->widget_text_guard = 0;
    }
}

VXL_API void swgval(int id, double x)
{
    WidgetContext *ctx = vx_widget_setter("swgval");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id, {kWidgetProgress});
    if (i < 0) return;
    WidgetEntry &e = ctx->widget_entries[i];
    // The bar's record is an array of floats: the limits are in values[0] and values[1], the
    // current value in values[3].
    auto *values = static_cast<float *>(e.value.p);
    if (values == nullptr || e.status == 1) return;
    const float xf = static_cast<float>(x);
    if (!(xf >= values[0] && xf <= values[1])) {
        qqShowError("Value is out of range", "swgval");
        return;
    }
    // Setting the same value again skips the redraw, though waiting input is still dispatched
    // below.
    if (xf != values[3]) {
        values[3] = xf;
        qqPlotPBars(ctx, i);
    }
    // A bar advanced in a long computation keeps the dialog answering.
    if (vx_ws_has_input()) vx_ws_dispatch_pending();
}

VXL_API void swgbgd(int id, double r, double g, double b) { own_colour("swgbgd", id, r, g, b, true); }

VXL_API void swgfgd(int id, double r, double g, double b) { own_colour("swgfgd", id, r, g, b, false); }

VXL_API void swgfoc(int id)
{
    WidgetContext *ctx = vx_widget_setter("swgfoc");
    if (ctx == nullptr) return;
    const int i = vx_widget_of_kind(ctx, id,
                          {kWidgetCheck, kWidgetPush, kWidgetList, kWidgetText, kWidgetLabelledText, kWidgetFileName,
                           kWidgetOk, kWidgetQuit});
    // Stricter than the other setters: an invisible widget is refused as well as an inactive one,
    // both without a box.
    if (i < 0 || ctx->widget_entries[i].status != 0) return;
    vx_tk()->focus(ctx->widget_windows[i]);
    ctx->widget_focus = i;
}

VXL_API void swgatt(int id, const char *value, const char *option)
{
    WidgetContext *ctx = vx_widget_setter("swgatt");
    if (ctx == nullptr) return;
    const int i = vx_widget_index(id);
    if (qqCheckID(ctx, i) != 0) return;
    // Keywords are four characters each, joined by plus signs, and the result is their place
    // counted from 1: STAT is 1, WGST is 8. 0 means no match. The case labels below depend on this
    // order.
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
            vx_ws_set_close_enabled(ctx->widget_ws_windows[i], k == 1);
        return;
    }
    case 4:
    case 5:
    case 6: {
        // The keywords are padded with blanks to the common width of four, so ON is 1 and OFF is
        // 2.
        const int k = qqGetOptionIndex("ON  +OFF ", 2, value, "swgatt");
        if (k == 0 || kind != kWidgetMain) return;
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
        // Reached with which equal to 8 (WGST), as 1 to 7 have their own cases. A keyword added to
        // the list above needs a case of its own, or it would land here.
        if (kind != kWidgetScrolledText) return;
        if (qqGetOptionIndex("RESE", 1, value, "swgatt") == 0) return;
        vx_widget_clear_lines(ctx, i);
        return;
    }
}

} // extern "C"
