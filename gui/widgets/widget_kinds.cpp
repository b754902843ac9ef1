// The widget-kind table: every kind's row, and the walks that several
// kinds share.
#include "gui/widgets/widget_kinds.h"

#include <array>
#include <cstdlib>

#include "platform/toolkit.h"

namespace {

struct Row {
    uint8_t kind;
    WidgetKindOps ops;
};

// The stops of Tab between widgets and of Tab out of a table's cells.
constexpr uint8_t kStops = kTraitTabStop | kTraitCellTabStop;
constexpr uint8_t kTextField = kStops | kTraitMasked;

constexpr Row kRows[] = {
    {kWidgetMain, {.traits = kTraitParent, .free = vx_widget_free_value}},
    {kWidgetBase, {.traits = kTraitParent, .free = vx_widget_free_value}},
    {kWidgetLabel, {.traits = kTraitPicture, .note = vx_widget_note_click, .set = vx_widget_set_picture_caption}},
    {kWidgetCheck, {.traits = kTraitTabStop, .note = vx_widget_note_check, .set = vx_widget_set_caption}},
    {kWidgetPush, {.traits = kStops | kTraitPicture, .press = WidgetPress::ReturnClicks,
                   .note = vx_widget_note_push, .set = vx_widget_set_picture_caption}},
    {kWidgetCommand, {.note = vx_widget_note_command, .free = vx_widget_free_value}},
    {kWidgetList, {.traits = kStops, .note = vx_widget_note_list}},
    {kWidgetDropList, {.note = vx_widget_note_drop_list}},
    {kWidgetBoxButton, {.note = vx_widget_note_box, .status = vx_widget_status_box}},
    {kWidgetText, {.traits = kTextField, .note = vx_widget_note_text, .save = vx_widget_save_text,
                   .get = vx_widget_get_text, .set = vx_widget_set_field, .free = vx_widget_free_value}},
    {kWidgetScrolledText, {.note = vx_widget_note_click, .set = vx_widget_set_line}},
    {kWidgetLabelledText, {.traits = kTextField, .create = vx_widget_create_labelled_text,
                           .note = vx_widget_note_text, .save = vx_widget_save_text, .get = vx_widget_get_text,
                           .set = vx_widget_set_field, .status = vx_widget_status_labelled_text,
                           .free = vx_widget_free_value}},
    {kWidgetDialogText, {.traits = kTextField, .note = vx_widget_note_dialog_text, .save = vx_widget_save_text,
                         .free = vx_widget_free_value}},
    {kWidgetFileMenu, {.note = vx_widget_note_file_menu}},
    {kWidgetFileName, {.traits = kStops | kTraitFileField, .note = vx_widget_note_text,
                       .save = vx_widget_save_file_name, .get = vx_widget_get_file_name,
                       .status = vx_widget_status_file_name, .free = vx_widget_free_values}},
    {kWidgetScaleH, {.create = vx_widget_create_scale, .note = vx_widget_note_scale, .status = vx_widget_status_scale}},
    {kWidgetScaleV, {.create = vx_widget_create_scale, .note = vx_widget_note_scale, .status = vx_widget_status_scale}},
    {kWidgetOk, {.traits = kStops, .press = WidgetPress::Ok, .note = vx_widget_note_click,
                 .set = vx_widget_set_caption}},
    {kWidgetDialogOk, {.traits = kStops, .press = WidgetPress::Ok, .note = vx_widget_note_click}},
    {kWidgetQuit, {.traits = kStops, .press = WidgetPress::Quit, .note = vx_widget_note_click,
                   .set = vx_widget_set_caption}},
    {kWidgetPopup, {.traits = kTraitPicture, .note = vx_widget_note_click}},
    {kWidgetPopupEntry, {.traits = kTraitPicture, .note = vx_widget_note_click,
                         .status = vx_widget_status_menu_entry}},
    {kWidgetDraw, {.note = vx_widget_note_draw}},
    {kWidgetProgress, {.note = vx_widget_note_click, .free = vx_widget_free_values}},
    {kWidgetTable, {.event = vx_widget_table_event, .note = vx_widget_note_table, .save = vx_widget_save_table,
                    .free = vx_widget_free_table}},
    {kWidgetDialogCancel, {.traits = kStops, .press = WidgetPress::Cancel, .note = vx_widget_note_click}},
    {kWidgetSeparator, {.note = vx_widget_note_click, .free = vx_widget_free_value}},
    {kWidgetMenuSeparator, {.note = vx_widget_note_click}},
};

constexpr WidgetKindOps kNoKind{};
constexpr int kCodes = 256;

constexpr std::array<const WidgetKindOps *, kCodes> by_code()
{
    std::array<const WidgetKindOps *, kCodes> rows{};
    for (const WidgetKindOps *&row : rows) row = &kNoKind;
    for (const Row &row : kRows) rows[row.kind] = &row.ops;
    return rows;
}
constexpr std::array<const WidgetKindOps *, kCodes> kByCode = by_code();

constexpr bool each_kind_once()
{
    for (const Row &a : kRows) {
        int n = 0;
        for (const Row &b : kRows) n += a.kind == b.kind ? 1 : 0;
        if (n != 1) return false;
    }
    return true;
}
static_assert(each_kind_once(), "a kind has two rows");

bool stops_at(const WidgetContext *ctx, int i, WidgetTrait stop)
{
    const uint8_t traits = vx_widget_kind_of(ctx, i).traits;
    if ((traits & stop) == 0) return false;
    return (traits & kTraitFileField) == 0 || (i > 0 && ctx->widget_entries[i - 1].value2.i == 1);
}

} // namespace

const WidgetKindOps &vx_widget_kind(uint8_t kind) { return *kByCode[kind]; }

void vx_widget_tab(WidgetContext *ctx, int from, bool shift, WidgetTrait stop)
{
    const int n = ctx->widget_count;
    int to = -1;
    if (!shift) {
        for (int i = from + 1; i < n && to < 0; ++i)
            if (stops_at(ctx, i, stop)) to = i;
        for (int i = 0; i < n && to < 0; ++i)
            if (stops_at(ctx, i, stop)) to = i;
    } else {
        for (int i = from - 1; i >= 0 && to < 0; --i)
            if (stops_at(ctx, i, stop)) to = i;
        for (int i = n - 1; i > from && to < 0; --i)
            if (stops_at(ctx, i, stop)) to = i;
    }
    if (to < 0) return;
    vx_tk()->focus(ctx->widget_windows[to]);
    ctx->widget_focus = to;
}

bool vx_widget_note_click(WidgetContext *, int, int what, int) { return what == VX_NOTE_CLICK; }

void vx_widget_free_value(WidgetEntry &e)
{
    std::free(e.value.p);
    e.value.p = nullptr;
}

void vx_widget_free_values(WidgetEntry &e)
{
    std::free(e.value.p);
    std::free(e.value2.p);
    e.value.p = e.value2.p = nullptr;
}
