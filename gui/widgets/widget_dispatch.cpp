// Widget callbacks: their registration with the form they were given in,
// the dispatcher qqExecCB, and the dispatch of a user's action to the note
// of the widget's kind, which stores what changed before the callbacks run.
//
// A callback takes its int arguments by value or, in the by-address mode
// of qqdlang, as addresses. The mode in force when a callback is
// registered is kept with it, and the callback is always called through
// the function type of that form: calling a function through another
// function type than its own is undefined, and the mode may change between
// the registration and the event.
#include "gui/widgets/widget_kinds.h"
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
    const WidgetKindOps &kind = vx_widget_kind_of(ctx, index);
    if (kind.note != nullptr && kind.note(ctx, index, note & VX_NOTE_MASK, value)) qqExecCB(ctx, index);
}
