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

// Each row says what the entry's two values hold for its kind ("owned":
// allocated for the entry and freed by its free slot; "-": unused).
constexpr Row kRows[] = {
    // value.p the dialog's LayoutFrame (owned); value2.i 1 when the close
    // box keeps the values (swgopt CLOS OK, or the display was lost).
    {kWidgetMain, {.traits = kTraitParent, .free = vx_widget_free_value}},
    // value.p its LayoutFrame (owned); value2 -.
    {kWidgetBase, {.traits = kTraitParent, .free = vx_widget_free_value}},
    // A scale's value label: value.f the scale's minimum, value2.f its
    // maximum. Any other label: value2.p the control while it shows a
    // picture.
    {kWidgetLabel, {.traits = kTraitPicture, .note = vx_widget_note_click, .set = vx_widget_set_picture_caption}},
    // value.i 1 checked, 0 not; value2 -.
    {kWidgetCheck, {.traits = kTraitTabStop, .note = vx_widget_note_check, .set = vx_widget_set_caption}},
    // value.i 1 after a press (swgbut 0 clears it); value2.p the control
    // while it shows a picture, else null.
    {kWidgetPush, {.traits = kStops | kTraitPicture, .press = WidgetPress::ReturnClicks,
                   .note = vx_widget_note_push, .set = vx_widget_set_picture_caption,
                   .paint = vx_widget_paint_button}},
    // value.p the command line, wide (owned); value2 -.
    {kWidgetCommand, {.note = vx_widget_note_command, .free = vx_widget_free_value}},
    // value.i the chosen item, from 1 (0 none); value2 -.
    {kWidgetList, {.traits = kStops, .note = vx_widget_note_list}},
    // value.i the chosen item, from 1 (0 none); value2.i the width it was
    // placed with.
    {kWidgetDropList, {.note = vx_widget_note_drop_list}},
    // value.i the position of the box's checked button, from 1 (the same in
    // every button of the box); value2.i the index of the box's first
    // button, which is the box's id.
    {kWidgetBoxButton, {.note = vx_widget_note_box, .status = vx_widget_status_box}},
    // value.p the text, 257 wide units (owned); value2.i the verify mask.
    {kWidgetText, {.traits = kTextField, .note = vx_widget_note_text, .save = vx_widget_save_text,
                   .get = vx_widget_get_text, .set = vx_widget_set_field, .free = vx_widget_free_value}},
    // value.i the lines it shows; value2.i the most it keeps.
    {kWidgetScrolledText, {.note = vx_widget_note_click, .set = vx_widget_set_line}},
    // value.p the text, 257 wide units (owned); value2.i the verify mask.
    {kWidgetLabelledText, {.traits = kTextField, .create = vx_widget_create_labelled_text,
                           .note = vx_widget_note_text, .save = vx_widget_save_text, .get = vx_widget_get_text,
                           .set = vx_widget_set_field, .status = vx_widget_status_labelled_text,
                           .free = vx_widget_free_value}},
    // dwgtxt's field: value.p the text, 257 wide units (owned); value2.i
    // the verify mask (0).
    {kWidgetDialogText, {.traits = kTextField, .note = vx_widget_note_dialog_text, .save = vx_widget_save_text,
                         .free = vx_widget_free_value}},
    // The "File" entry of a file widget: value -; value2.i 1 when the file
    // name that follows it shows its field (swgopt FILE).
    {kWidgetFileMenu, {.note = vx_widget_note_file_menu}},
    // value.p the file name, 257 wide units (owned); value2.p the file
    // mask, 133 wide units (owned).
    {kWidgetFileName, {.traits = kStops | kTraitFileField, .note = vx_widget_note_text,
                       .save = vx_widget_save_file_name, .get = vx_widget_get_file_name,
                       .status = vx_widget_status_file_name, .free = vx_widget_free_values}},
    // value.f the value; value2.i the digits the value label shows (the
    // range is the value label's, the next entry).
    {kWidgetScaleH, {.create = vx_widget_create_scale, .note = vx_widget_note_scale, .status = vx_widget_status_scale}},
    {kWidgetScaleV, {.create = vx_widget_create_scale, .note = vx_widget_note_scale, .status = vx_widget_status_scale}},
    // value -; value2 -.
    {kWidgetOk, {.traits = kStops, .press = WidgetPress::Ok, .note = vx_widget_note_click,
                 .set = vx_widget_set_caption, .paint = vx_widget_paint_button}},
    // dwgtxt's and dwglis's OK: value -; value2 -.
    {kWidgetDialogOk, {.traits = kStops, .press = WidgetPress::Ok, .note = vx_widget_note_click}},
    // value -; value2 -.
    {kWidgetQuit, {.traits = kStops, .press = WidgetPress::Quit, .note = vx_widget_note_click,
                   .set = vx_widget_set_caption, .paint = vx_widget_paint_button}},
    // Popups and their entries: value -; value2.p the menu control while it
    // shows a picture, else null.
    {kWidgetPopup, {.traits = kTraitPicture, .note = vx_widget_note_click}},
    {kWidgetPopupEntry, {.traits = kTraitPicture, .note = vx_widget_note_click,
                         .status = vx_widget_status_menu_entry}},
    // value.i 1 with scroll bars (swgtyp SCRO DRAW), else 0; value2 -. Its
    // canvas is in widget_ws_windows.
    {kWidgetDraw, {.note = vx_widget_note_draw}},
    // value.p 8 floats: minimum, maximum, step, value, x, y, width,
    // height (owned); value2.p 4 ints: the style bits (1 smooth, 2
    // vertical, 4 percentage, 8 background, 16 frame), then the
    // background, text and bar colours (owned).
    {kWidgetProgress, {.note = vx_widget_note_click, .paint = vx_widget_paint_bar, .free = vx_widget_free_values}},
    // value.p its TableRecord with the cells (owned); value2 -.
    {kWidgetTable, {.event = vx_widget_table_event, .note = vx_widget_note_table, .save = vx_widget_save_table,
                    .free = vx_widget_free_table}},
    // dwgtxt's and dwglis's Cancel: value -; value2 -.
    {kWidgetDialogCancel, {.traits = kStops, .press = WidgetPress::Cancel, .note = vx_widget_note_click}},
    // value.p 6 ints: x, y, width, height, 1 when vertical, the style
    // (owned); value2 -.
    {kWidgetSeparator, {.note = vx_widget_note_click, .paint = vx_widget_paint_separator,
                        .free = vx_widget_free_value}},
    // A separator in a popup: value -; value2 -.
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
