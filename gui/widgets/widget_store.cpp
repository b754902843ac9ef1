// The widget store: the thread's WidgetContext and its table, the checks
// and error boxes of the widget routines, the keyword matcher, and the
// release of widget data.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widgets.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"

namespace {

// Tests: the allocation after this many more fails (-1: none fails).
std::atomic<int> g_fail_after{-1};

// Counts down one step per allocation. Set to 2, the first two calls take it to 1 and 0 and return
// false; the third takes it to -1 and returns true, and later ones succeed again. The exchange
// reloads n when another thread was faster.
bool injected_failure()
{
    int n = g_fail_after.load();
    while (n >= 0)
        if (g_fail_after.compare_exchange_weak(n, n - 1)) return n == 0;
    return false;
}

void *store_calloc(std::size_t count, std::size_t size)
{
    if (injected_failure()) return nullptr;
    return std::calloc(count, size);
}

// A per-widget array grown from old_n to new_n elements, the new ones
// zeroed; null (the old block kept) when it cannot be had.
template <class T> T *grow(T *old, int32_t old_n, int32_t new_n)
{
    if (injected_failure()) return nullptr;
    // After success the old pointer is no longer valid, so the caller must store the result.
    // Elements are moved as raw bytes, which limits T to plain data.
    auto *p = static_cast<T *>(std::realloc(old, sizeof(T) * static_cast<std::size_t>(new_n)));
    if (p == nullptr) return nullptr;
    std::memset(static_cast<void *>(p + old_n), 0, sizeof(T) * static_cast<std::size_t>(new_n - old_n));
    return p;
}

// Frees the arrays but not what the entries point to; qqFreeWidgets has to run before it. Null
// arrays are fine, so it also clears up a half-built context.
void free_arrays(WidgetContext *ctx)
{
    std::free(ctx->widget_entries);
    std::free(ctx->widget_windows);
    std::free(ctx->widget_ws_windows);
    std::free(ctx->widget_bg_colours);
    std::free(ctx->widget_fg_colours);
}

// Sets the values that differ from zero and relies on the context coming zeroed from calloc.
// widget_capacity must equal the number of elements qqInitWidgets allocated for each array.
void initial_values(WidgetContext *ctx)
{
    ctx->widget_capacity = kWidgetGrowth;
    ctx->widget_separator = '|';
    ctx->widget_width = 20;
    ctx->widget_table_rows = 8;
    ctx->widget_list_rows = 8;
    ctx->widget_icon = -1;
    ctx->widget_hspace = 4.0f;
    ctx->widget_vspace = 0.5f;
    ctx->widget_scale_step = -1.0f;
    ctx->widget_draw_ratio = 1.0f;
    ctx->widget_menu_ok = ctx->widget_menu_quit = ctx->widget_menu_help = 1;
    ctx->widget_button_justify = 1;
    ctx->widget_exit_on_close = 1;
    ctx->widget_pbar_background = 1;
    ctx->widget_pbar_frame = 1;
    ctx->widget_table_justify = 1;
    ctx->widget_table_border = 1;
    ctx->widget_frame_option = 1;
    ctx->widget_file_field = 1;
    vx_tk()->metrics(&ctx->widget_char_width, &ctx->widget_char_height);
}

void copy_routine(WidgetContext *ctx, const char *name)
{
    // Kept as the caption for error boxes shown later by checks that receive no name; a longer
    // name is cut to the array.
    std::snprintf(ctx->widget_routine, sizeof ctx->widget_routine, "%s", name != nullptr ? name : "");
}

// An 8-bit text (the ANSI code page) as UTF-8 for the toolkit.
std::string latin1_to_utf8(const char *text)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p));
        } else {
            // Two bytes are enough for any value up to 0xFF: 0xE9 becomes 0xC0 | 3 = 0xC3 and 0x80
            // | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
            out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
        }
    }
    return out;
}

// The variable exists for its initialiser, which registers qqdfree while the program starts.
const bool g_release_registered = vx_register_release_hook(qqdfree);

// The steps of the floors above the store. Written only by static
// initialisers, before main and before any thread exists; read afterwards.
VxWidgetClosing g_closing = nullptr;
constexpr int kMaxReleasing = 4;
VxWidgetReleasing g_releasing[kMaxReleasing];
int g_releasing_count = 0;

} // namespace

void vx_widget_fail_allocation_after(int successes) { g_fail_after.store(successes < 0 ? -1 : successes); }

// There is room for one closing step; a null or a second one is refused with false, and the first
// stays.
bool vx_widget_register_closing(VxWidgetClosing step)
{
    if (step == nullptr || g_closing != nullptr) return false;
    g_closing = step;
    return true;
}

// Steps run in the order they were registered, at the start of qqFreeWidgets. A null step or one
// beyond kMaxReleasing is refused with false.
bool vx_widget_register_releasing(VxWidgetReleasing step)
{
    if (step == nullptr || g_releasing_count >= kMaxReleasing) return false;
    g_releasing[g_releasing_count++] = step;
    return true;
}

// Gives the widget context of the plot state, building it on the first call; later calls just
// record the routine's name. Null means that jqqlev refused or memory ran out, and callers return
// without doing anything.
WidgetContext *qqInitWidgets(const char *name)
{
    PlotState *s = jqqlev(0, 3, name);
    if (s == nullptr) return nullptr;
    if (s->widget_context != nullptr) {
        copy_routine(s->widget_context, name);
        return s->widget_context;
    }
    auto *ctx = static_cast<WidgetContext *>(store_calloc(1, sizeof(WidgetContext)));
    if (ctx == nullptr) {
        qqShowError("Not enough memory", name);
        return nullptr;
    }
    ctx->widget_entries = static_cast<WidgetEntry *>(store_calloc(kWidgetGrowth, sizeof(WidgetEntry)));
    ctx->widget_windows = static_cast<VxWidget **>(store_calloc(kWidgetGrowth, sizeof(VxWidget *)));
    ctx->widget_ws_windows = static_cast<VxWindow **>(store_calloc(kWidgetGrowth, sizeof(VxWindow *)));
    ctx->widget_bg_colours = static_cast<int32_t *>(store_calloc(kWidgetGrowth, sizeof(int32_t)));
    ctx->widget_fg_colours = static_cast<int32_t *>(store_calloc(kWidgetGrowth, sizeof(int32_t)));
    if (ctx->widget_entries == nullptr || ctx->widget_windows == nullptr || ctx->widget_ws_windows == nullptr ||
        ctx->widget_bg_colours == nullptr || ctx->widget_fg_colours == nullptr) {
        free_arrays(ctx);
        std::free(ctx);
        qqShowError("Not enough memory", "wgini");
        return nullptr;
    }
    initial_values(ctx);
    copy_routine(ctx, name);
    // Attached last, when nothing can fail any more: after a failed attempt the state still has no
    // context, and the next widget call tries again.
    s->widget_context = ctx;
    return ctx;
}

// Makes room for n more widgets, returning 0 on success and 1 after a box. Growth may move the
// arrays, so pointers or references into them taken before the call must be fetched again.
int qqCheckSpace(WidgetContext *ctx, int n)
{
    const int64_t c = ctx->widget_count, cap = ctx->widget_capacity;
    if (c + n - 1 < cap) return 0;
    // Counts the growth steps needed. If kWidgetGrowth were 50, a count and capacity of 100 with n
    // = 60 would give 59 / 50 + 1 = 2 steps and a capacity of 200.
    const int64_t k = (c + n - 1 - cap) / kWidgetGrowth + 1;
    const int64_t want = cap + kWidgetGrowth * k;
    if (want > INT32_MAX / static_cast<int64_t>(sizeof(WidgetEntry))) {
        qqShowError("Too many widgets", ctx->widget_routine);
        return 1;
    }
    const auto old_n = static_cast<int32_t>(cap), new_n = static_cast<int32_t>(want);
    // Each array that grows is kept at once: a later failure leaves it
    // larger, with its contents, and the capacity as it was.
    bool ok = true;
    const auto step = [&](auto **array) {
        if (!ok) return;
        auto *p = grow(*array, old_n, new_n);
        if (p == nullptr) ok = false;
        else *array = p;
    };
    step(&ctx->widget_entries);
    step(&ctx->widget_windows);
    step(&ctx->widget_ws_windows);
    step(&ctx->widget_bg_colours);
    step(&ctx->widget_fg_colours);
    if (!ok) {
        qqShowError("Too many widgets", ctx->widget_routine);
        return 1;
    }
    // Raised after all five arrays have grown, since one capacity serves them all. After a partial
    // failure the next attempt starts from the old capacity and zeroes the new part again.
    ctx->widget_capacity = new_n;
    return 0;
}

// Asks just for an opened dialog and passes after it was closed, unlike qqCheckLevel. Failure is
// -1 here and 1 in the other checks.
int qqCheckInit(WidgetContext *ctx)
{
    if (ctx->widget_dialog_open != 0) return 0;
    qqShowError("No call to wgini before", ctx->widget_routine);
    return -1;
}

int qqCheckLevel(WidgetContext *ctx)
{
    if (ctx->widget_dialog_open != 0 && ctx->widget_dialog_closed == 0) return 0;
    qqShowError("No call between wgini and wgfin", ctx->widget_routine);
    return 1;
}

int qqCheckParent(WidgetContext *ctx, int index)
{
    // Tested first so that a call outside a dialog shows one box, about the level, and not a
    // second about the ID.
    if (qqCheckLevel(ctx) != 0) return 1;
    if (index >= 0 && index < ctx->widget_count && vx_widget_has(ctx, index, kTraitParent)) return 0;
    qqShowError("Not allowed parent ID", ctx->widget_routine);
    return 1;
}

// Takes the 0-based index, not the script's id, which is one higher.
int qqCheckID(WidgetContext *ctx, int index)
{
    if (index >= 0 && index < ctx->widget_count) return 0;
    qqShowError("Not allowed widget ID", ctx->widget_routine);
    return 1;
}

int qqCheckType(WidgetContext *ctx, int index, int kind)
{
    if (index >= 0 && index < ctx->widget_count && ctx->widget_entries[index].kind == kind) return 0;
    qqShowError("Not allowed ID", ctx->widget_routine);
    return 1;
}

int qqShowError(const char *text, const char *caption)
{
    char box[133];
    // The box holds 132 characters: five go to the prefix, so a text of up to 126 still keeps its
    // exclamation mark and a longer one is cut.
    std::snprintf(box, sizeof box, ">>>> %s!", text != nullptr ? text : "");
    return vx_tk_message_box(latin1_to_utf8(box).c_str(), latin1_to_utf8(caption != nullptr ? caption : "").c_str(),
                             VX_BOX_OK);
}

// Returns the keyword's position counted from 1, or 0 after showing the box. Only the option is
// upper-cased, so the list must be written in capitals; four characters count, and "ok" matches
// "OK  ".
int qqGetOptionIndex(const char *list, int n, const char *option, const char *caption)
{
    if (option == nullptr) option = "";
    char key[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && option[i] != '\0'; ++i) {
        const char c = option[i];
        key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::size_t len = list != nullptr ? std::strlen(list) : 0;
    for (int k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * 5;
        // Guards against an n larger than the list, or a null list.
        if (at >= len) break;
        bool same = true;
        for (std::size_t i = 0; i < 4 && same; ++i) {
            // Past the end the list reads as blanks, so a short last keyword such as "OCT" matches
            // without padding.
            const char c = at + i < len ? list[at + i] : ' ';
            same = c == key[i];
        }
        if (same) return k + 1;
    }
    char box[81];
    std::snprintf(box, sizeof box, "Not allowed parameter %s", option);
    qqShowError(box, caption);
    return 0;
}

// Fills the entry at widget_count without raising the count, so space must have been secured with
// qqCheckSpace. Colours and coding are copied from the current settings; changing those later does
// not alter this entry.
void qqSetWidget(WidgetContext *ctx, int parent, int kind)
{
    const int i = ctx->widget_count;
    WidgetEntry &e = ctx->widget_entries[i];
    e.kind = static_cast<uint8_t>(kind);
    e.status = 0;
    e.level = static_cast<uint8_t>(ctx->widget_level);
    e.parent = parent;
    e.width = e.height = 0;
    e.cb_plain = nullptr;
    e.cb_data = nullptr;
    e.cb_table = nullptr;
    e.cb_value = nullptr;
    e.cb_by_address = 0;
    e.colour_flags = 0;
    e.coding = ctx->widget_coding;
    if (ctx->widget_colour_set[0] != 0) vx_widget_own_background(ctx, i, ctx->widget_colours[0]);
    if (ctx->widget_colour_set[1] != 0) {
        ctx->widget_fg_colours[i] = ctx->widget_colours[1];
        e.colour_flags |= 2;
    }
    // Runs last, so the kind's own step finds the common fields and colours already set.
    if (const WidgetKindOps &row = vx_widget_kind(e.kind); row.create != nullptr) row.create(ctx, i);
}

void vx_widget_own_background(WidgetContext *ctx, int index, int32_t colour)
{
    ctx->widget_bg_colours[index] = colour;
    ctx->widget_entries[index].colour_flags |= 1;
}

int qqGetWidgetID(const WidgetContext *ctx, const VxWidget *window)
{
    for (int i = 0; i < ctx->widget_count; ++i)
        if (ctx->widget_windows[i] == window) return i;
    return -1;
}

// k is 1 for active, 2 for inactive and 3 for hidden, stored as 0 to 2; other values are ignored.
// Hiding leaves the enabled state alone, and showing sets it first, so the widget does not appear
// in its old state.
void qqSetStatus(WidgetContext *ctx, int index, int k)
{
    if (k < 1 || k > 3) return;
    VxWidget *w = ctx->widget_windows[index];
    ctx->widget_entries[index].status = static_cast<uint8_t>(k - 1);
    if (k == 3) {
        vx_tk()->set_visible(w, false);
        return;
    }
    vx_tk()->set_enabled(w, k == 1);
    vx_tk()->set_visible(w, true);
    // A widget that paints itself shows the state (an owner-drawn button in
    // the caption's colour).
    vx_widget_repaint(ctx, index);
}

// Works on the last counted widget, so the count must already include the new one.
void qqSetFont(WidgetContext *ctx)
{
    if (ctx->widget_count < 1) return;
    vx_widget_apply_font(ctx, ctx->widget_windows[ctx->widget_count - 1]);
}

void qqSetFocus(WidgetContext *ctx)
{
    // A nonzero widget_focus means that an earlier widget has the focus, and later ones do not
    // take it away.
    if (ctx->widget_focus != 0 || ctx->widget_count < 1) return;
    vx_tk()->focus(ctx->widget_windows[ctx->widget_count - 1]);
    ctx->widget_focus = ctx->widget_count - 1;
}

void qqSaveValues(WidgetContext *ctx)
{
    for (int i = 0; i < ctx->widget_count; ++i)
        if (const WidgetKindOps &row = vx_widget_kind_of(ctx, i); row.save != nullptr) row.save(ctx, i);
}

// Turns a 1-based row and column into a 0-based cell number, header cells included. For row 2,
// column 1 of 3 columns, headers 0 to 3 give 3, 6, 5 and 9. The widget must be a table, since its
// value is read as a TableRecord unchecked.
int qqGetCellIndex(const WidgetContext *ctx, int index, int row, int column)
{
    const auto *t = static_cast<const TableRecord *>(ctx->widget_entries[index].value.p);
    const int c = t->columns;
    switch (t->header) {
    case 0: return column + c * (row - 1) - 1;
    case 1: return column + c * row - 1;
    case 2: return column + (row - 1) * (c + 1);
    default: return column + row * (c + 1);
    }
}

void qqFreeWidgets(WidgetContext *ctx, int from)
{
    // The registered steps go first, while the entries still hold their data. They get from as
    // passed, whereas the loop below treats a negative one as 0. The count is not lowered here.
    for (int k = 0; k < g_releasing_count; ++k) g_releasing[k](ctx, from);
    for (int i = std::max(from, 0); i < ctx->widget_count; ++i)
        if (const WidgetKindOps &row = vx_widget_kind_of(ctx, i); row.free != nullptr) row.free(ctx->widget_entries[i]);
}

void qqdfree(PlotState *s)
{
    WidgetContext *ctx = s != nullptr ? s->widget_context : nullptr;
    // While a dialog's loop runs its data stays: the loop still uses it
    // (delglb and thrfin refuse in its callbacks). Dialogs left open
    // without a loop end here.
    if (ctx == nullptr || (g_closing != nullptr && !g_closing(ctx))) return;
    // Must come before free_arrays: the kinds and the data to release are read from the entries.
    qqFreeWidgets(ctx, 0);
    std::free(ctx->widget_help);
    for (int l = 0; l < kWidgetLevels; ++l) {
        std::free(ctx->widget_level_help[l]);
        std::free(ctx->widget_level_title[l]);
    }
    vx_widget_release_fonts(ctx);
    std::free(ctx->widget_background);
    std::free(ctx->widget_table_widths);
    free_arrays(ctx);
    std::free(ctx);
    // Makes a second call return at once and lets the next qqInitWidgets build a fresh context.
    s->widget_context = nullptr;
}
