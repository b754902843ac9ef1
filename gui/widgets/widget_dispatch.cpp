// Widget callbacks: their registration with the form they were given in,
// the dispatcher qqExecCB, and what a user's action on each kind of widget
// stores in its entry before the callbacks run.
//
// A callback takes its int arguments by value or, in the by-address mode
// of qqdlang, as addresses. The mode in force when a callback is
// registered is kept with it, and the callback is always called through
// the function type of that form: calling a function through another
// function type than its own is undefined, and the mode may change between
// the registration and the event.
#include <cstdlib>

#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/user_code.h"
#include "platform/toolkit.h"

namespace {

using PlainByAddress = void (*)(int *id);
using DataByAddress = void (*)(int *id, void *data);
using TableByAddress = void (*)(int *id, int *a, int *b);
using ValueByAddress = void (*)(int *id, int *value);

// The function a by-address caller registered, back in its own type (it
// reached us converted to the by-value type of the registration routine).
template <class To, class From> To own_type(From f) { return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f)); }

enum : uint8_t { kFormPlain = 1, kFormData = 2, kFormTable = 4, kFormValue = 8 };

void set_form(WidgetContext *ctx, WidgetEntry &e, uint8_t bit)
{
    if (ctx->widget_cb_by_address != 0) e.cb_by_address |= bit;
    else e.cb_by_address &= static_cast<uint8_t>(~bit);
}

void call_table(WidgetContext *ctx, int index, int a, int b)
{
    const WidgetEntry &e = ctx->widget_entries[index];
    if (e.cb_table == nullptr) return;
    int id = index + 1;
    const WidgetCallbackScope in_callback(qqgglb());
    if ((e.cb_by_address & kFormTable) != 0) own_type<TableByAddress>(e.cb_table)(&id, &a, &b);
    else e.cb_table(id, a, b);
}

// The window text of widget index into its 256-unit text buffer.
void take_text(WidgetContext *ctx, VxWidget *w, char16_t *buffer, int max)
{
    if (buffer == nullptr) return;
    const int32_t len = vx_tk()->get_text(w, nullptr, 0);
    auto *utf8 = static_cast<char *>(std::malloc(static_cast<std::size_t>(len) + 1));
    if (utf8 == nullptr) return;
    vx_tk()->get_text(w, utf8, len + 1);
    char16_t *wide = vx_widget_from_utf8(utf8);
    std::free(utf8);
    if (wide == nullptr) return;
    qqCopyUnicode(buffer, wide, max);
    std::free(wide);
}

void box_clicked(WidgetContext *ctx, int index)
{
    const int first = ctx->widget_entries[index].value2.i;
    const int32_t position = index - first + 1;
    for (int i = first; i >= 0 && i < ctx->widget_count; ++i) {
        WidgetEntry &b = ctx->widget_entries[i];
        if (b.kind != kWidgetBoxButton || b.value2.i != first) break;
        b.value.i = position;
        vx_tk()->set_value(ctx->widget_windows[i], i == index ? 1 : 0);
    }
}

// A cell event of table index; item is the cell's place in the cell list.
void table_cell(WidgetContext *ctx, int index, int note, int item)
{
    auto *t = static_cast<TableRecord *>(ctx->widget_entries[index].value.p);
    if (t == nullptr || item < 0 || item >= t->cell_count || t->cells[item] == nullptr) return;
    TableCell *cell = t->cells[item];
    if (note == VX_NOTE_CHANGE) {
        if (cell->editable == 0) return;
        take_text(ctx, cell->window, cell->text, 80);
    } else if (note == VX_NOTE_CLICK || note == VX_NOTE_RETURN) {
        if (cell->editable != 0) return;
    } else {
        return;
    }
    // Header cells call nothing.
    if (cell->row == 0 || cell->column == 0) return;
    WidgetEntry &e = ctx->widget_entries[index];
    if (e.cb_table == nullptr) {
        qqExecCB(ctx, index);
        return;
    }
    void *user = e.cb_user_data;
    e.cb_user_data = &cell->row;  // row and column, side by side
    qqExecCB(ctx, index);
    // The callbacks may have grown the table: find the entry again.
    ctx->widget_entries[index].cb_user_data = user;
}

} // namespace

void vx_widget_set_plain(WidgetContext *ctx, int index, WidgetCallback fn)
{
    WidgetEntry &e = ctx->widget_entries[index];
    e.cb_plain = fn;
    set_form(ctx, e, kFormPlain);
}

void vx_widget_set_data(WidgetContext *ctx, int index, WidgetDataCallback fn, void *data)
{
    WidgetEntry &e = ctx->widget_entries[index];
    e.cb_data = fn;
    e.cb_user_data = data;
    set_form(ctx, e, kFormData);
}

void vx_widget_set_table(WidgetContext *ctx, int index, WidgetTableCallback fn)
{
    WidgetEntry &e = ctx->widget_entries[index];
    e.cb_table = fn;
    set_form(ctx, e, kFormTable);
}

void vx_widget_set_value(WidgetContext *ctx, int index, WidgetValueCallback fn)
{
    WidgetEntry &e = ctx->widget_entries[index];
    e.cb_value = fn;
    set_form(ctx, e, kFormValue);
}

void vx_widget_call_resize(WidgetContext *ctx, int index, int width, int height)
{
    call_table(ctx, index, width, height);
}

void vx_widget_call_wheel(WidgetContext *ctx, int index, int delta)
{
    const WidgetEntry &e = ctx->widget_entries[index];
    if (e.cb_value == nullptr) return;
    int id = index + 1;
    const WidgetCallbackScope in_callback(qqgglb());
    if ((e.cb_by_address & kFormValue) != 0) own_type<ValueByAddress>(e.cb_value)(&id, &delta);
    else e.cb_value(id, delta);
}

void qqExecCB(WidgetContext *ctx, int index)
{
    int id = index + 1;
    // The loop that runs the callbacks still uses the thread's record.
    const WidgetCallbackScope in_callback(qqgglb());
    {
        const WidgetEntry &e = ctx->widget_entries[index];
        if (e.cb_plain != nullptr) {
            if ((e.cb_by_address & kFormPlain) != 0) own_type<PlainByAddress>(e.cb_plain)(&id);
            else e.cb_plain(id);
        }
    }
    // Each callback may create widgets and so move the table: the entry is
    // read afresh before each call.
    {
        const WidgetEntry &e = ctx->widget_entries[index];
        if (e.cb_data != nullptr) {
            id = index + 1;
            if ((e.cb_by_address & kFormData) != 0) own_type<DataByAddress>(e.cb_data)(&id, e.cb_user_data);
            else e.cb_data(id, e.cb_user_data);
        }
    }
    const WidgetEntry &e = ctx->widget_entries[index];
    // The cell callback of a table: the pair is there only during a cell
    // event (a main widget's cb_table is its resize callback, called
    // directly with the new size).
    if (e.cb_table == nullptr || e.kind != kWidgetTable || e.cb_user_data == nullptr) return;
    const int *pair = static_cast<const int *>(e.cb_user_data);
    call_table(ctx, index, pair[0], pair[1]);
}

void qqdlang(PlotState *s, const uint8_t *mode)
{
    if (s == nullptr || s->widget_context == nullptr || mode == nullptr) return;
    s->widget_context->widget_cb_by_address = static_cast<uint8_t>(1 - (*mode != 0 ? 1 : 0));
}

void vx_widget_note(WidgetContext *ctx, int index, int note, int value)
{
    if (index < 0 || index >= ctx->widget_count) return;
    // What the program did itself calls nothing.
    if ((note & VX_NOTE_BY_PROGRAM) != 0) return;
    const int what = note & VX_NOTE_MASK;
    WidgetEntry &e = ctx->widget_entries[index];
    VxWidget *w = ctx->widget_windows[index];
    switch (e.kind) {
    case kWidgetCheck:
        if (what != VX_NOTE_CLICK) return;
        e.value.i = vx_tk()->get_value(w) != 0 ? 1 : 0;
        break;
    case kWidgetPush:
        if (what != VX_NOTE_CLICK) return;
        e.value.i = 1;
        break;
    case kWidgetList:
    case kWidgetDropList:
        if (what != VX_NOTE_SELECT) return;
        e.value.i = value + 1;
        if (e.kind == kWidgetDropList) {
            ctx->widget_dlist_busy = 1;
            qqExecCB(ctx, index);
            ctx->widget_dlist_busy = 0;
            return;
        }
        break;
    case kWidgetBoxButton:
        if (what != VX_NOTE_CLICK) return;
        box_clicked(ctx, index);
        break;
    case kWidgetText:
    case kWidgetLabelledText:
    case kWidgetDialogText:
    case kWidgetFileName:
        if (what == VX_NOTE_CHANGE) {
            // A text that a mask turned back notifies once more: not the user's.
            if (ctx->widget_text_guard != 0) return;
            if (ctx->widget_text_restored != 0) {
                ctx->widget_text_restored = 0;
                return;
            }
            take_text(ctx, w, static_cast<char16_t *>(e.value.p), 256);
            if (ctx->widget_text_callback != 1 && ctx->widget_text_callback != 2) return;
        } else if (what == VX_NOTE_RETURN) {
            if (e.kind == kWidgetDialogText) return;
            if (ctx->widget_text_callback != 0 && ctx->widget_text_callback != 2) return;
        } else {
            return;
        }
        break;
    case kWidgetTable:
        table_cell(ctx, index, what, value);
        return;
    case kWidgetScaleH:
    case kWidgetScaleV:
        if (what == VX_NOTE_SCROLL) vx_widget_scale_scroll(ctx, index, value);
        return;
    case kWidgetCommand:
        if (what == VX_NOTE_CLICK) vx_widget_command(ctx, index);
        return;
    case kWidgetFileMenu:
        if (what == VX_NOTE_CLICK) vx_widget_file_menu(ctx, index);
        return;
    case kWidgetDraw:
        if (what == VX_NOTE_WHEEL) {
            vx_widget_call_wheel(ctx, index, value > 0 ? 1 : -1);
            return;
        }
        if (what == VX_NOTE_SCROLL) {
            vx_widget_draw_scroll(ctx, index, value);
            return;
        }
        if (what != VX_NOTE_CLICK) return;
        break;
    case kWidgetMain:
    case kWidgetBase:
        return;
    default:
        // Labels that notify, scrolled texts, menu entries, command buttons.
        if (what != VX_NOTE_CLICK) return;
        break;
    }
    qqExecCB(ctx, index);
}
