// The widget-kind table: what a widget of each kind does at the common
// steps of its life, as the device tables are for the writers. The store,
// the dialog's handler, the getters and the setters look up the row of an
// entry's kind (vx_widget_kind) and call its slots instead of testing
// kinds. A null slot means the kind does nothing at that step (status: the
// widget alone takes it). Every row is in the one list of
// gui/widgets/widget_kinds.cpp; the slots live with their kinds' creators
// or, when several kinds share them, in the file of their family. A new
// kind is one row there and one file for its creator and slots.
#ifndef VEXLAR_GUI_WIDGET_KINDS_H
#define VEXLAR_GUI_WIDGET_KINDS_H

#include <cstdint>

#include "gui/widgets/widgets.h"

// What a kind is, for the checks and walks that treat several kinds alike.
enum WidgetTrait : uint8_t {
    kTraitParent = 1,        // children are placed in it (main and base widgets)
    kTraitTabStop = 2,       // Tab and Shift+Tab between the widgets stop at it
    kTraitCellTabStop = 4,   // Tab out of a table's cells stops at it
    kTraitFileField = 8,     // a Tab stop only while its "File" entry shows the field
    kTraitMasked = 16,       // typing that fails the field's verify mask is put back
    kTraitPicture = 32,      // value2 names its control while the control shows a picture
};

// What a click or Return of the user on the widget does to its dialog
// before (or instead of) the widget's note.
enum class WidgetPress : uint8_t {
    Note,          // nothing: the note alone
    Ok,            // the dialog's values are kept and it ends (result 1)
    Cancel,        // the dialog ends
    Quit,          // the dialog ends, and the process with it
    ReturnClicks,  // Return acts as a click
};

struct WidgetKindOps {
    uint8_t traits = 0;  // WidgetTrait bits
    WidgetPress press = WidgetPress::Note;
    // A new entry of the kind was taken (qqSetWidget): its own defaults.
    void (*create)(WidgetContext *ctx, int index) = nullptr;
    // The widget takes the dialog's events itself, before Tab and the mask
    // check: note with its bits, value its value.
    void (*event)(WidgetContext *ctx, int index, int note, int value) = nullptr;
    // The user's action on the widget (what: a VxWidgetNote without its
    // bits; value: its value): the entry takes what changed; true when the
    // widget's callbacks run then.
    bool (*note)(WidgetContext *ctx, int index, int what, int value) = nullptr;
    // The dialog ends with its values (OK, sendok, the close box with CLOS
    // OK): the entry keeps what its control shows.
    void (*save)(WidgetContext *ctx, int index) = nullptr;
    // A getter reads the entry: what the control shows now, first, while
    // the widget's dialog runs.
    void (*get)(WidgetContext *ctx, int index) = nullptr;
    // swgtxt: the widget shows text (in its coding). Kinds without it are
    // refused ("Not allowed ID").
    void (*set)(WidgetContext *ctx, int index, const char *text) = nullptr;
    // swgatt STAT: status k (1 active, 2 inactive, 3 invisible) for the
    // widget and the widgets that go with it.
    void (*status)(WidgetContext *ctx, int index, int k) = nullptr;
    // The widget paints its picture afresh from its entry (it has no
    // control that draws itself): after its caption, colours or status
    // changed, and when the dialog repaints.
    void (*paint)(WidgetContext *ctx, int index) = nullptr;
    // The entry's own data goes (its dialog ends, or the store).
    void (*free)(WidgetEntry &e) = nullptr;
};

// The row of kind; an empty row for a code that names no kind.
const WidgetKindOps &vx_widget_kind(uint8_t kind);
inline const WidgetKindOps &vx_widget_kind_of(const WidgetContext *ctx, int index)
{
    return vx_widget_kind(ctx->widget_entries[index].kind);
}
inline bool vx_widget_has(const WidgetContext *ctx, int index, WidgetTrait trait)
{
    return (vx_widget_kind_of(ctx, index).traits & trait) != 0;
}
// Widget index paints its picture afresh when its kind paints itself.
inline void vx_widget_repaint(WidgetContext *ctx, int index)
{
    if (const WidgetKindOps &row = vx_widget_kind_of(ctx, index); row.paint != nullptr) row.paint(ctx, index);
}

// Tab (shift: Shift+Tab) from widget from: the focus goes to the next
// widget (the one before) whose kind has the trait stop, around the end;
// nothing when there is none.
void vx_widget_tab(WidgetContext *ctx, int from, bool shift, WidgetTrait stop);

// ---- The slots ---------------------------------------------------------------
// Shared by several kinds (gui/widgets/widget_kinds.cpp).
bool vx_widget_note_click(WidgetContext *ctx, int index, int what, int value);
void vx_widget_free_value(WidgetEntry &e);
void vx_widget_free_values(WidgetEntry &e);

// Labels and buttons (gui/widgets/widget_creators.cpp).
bool vx_widget_note_check(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_push(WidgetContext *ctx, int index, int what, int value);
void vx_widget_set_caption(WidgetContext *ctx, int index, const char *text);
void vx_widget_set_picture_caption(WidgetContext *ctx, int index, const char *text);

// Text fields of every kind (gui/widgets/widget_text_fields.cpp).
bool vx_widget_note_text(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_dialog_text(WidgetContext *ctx, int index, int what, int value);
void vx_widget_save_text(WidgetContext *ctx, int index);
void vx_widget_save_file_name(WidgetContext *ctx, int index);
void vx_widget_get_text(WidgetContext *ctx, int index);
void vx_widget_get_file_name(WidgetContext *ctx, int index);
void vx_widget_set_field(WidgetContext *ctx, int index, const char *text);
void vx_widget_set_line(WidgetContext *ctx, int index, const char *text);
void vx_widget_status_labelled_text(WidgetContext *ctx, int index, int k);
void vx_widget_status_file_name(WidgetContext *ctx, int index, int k);
void vx_widget_create_labelled_text(WidgetContext *ctx, int index);

// Lists, command buttons, draw widgets (gui/widgets/widget_lists.cpp,
// gui/widgets/widget_events.cpp, gui/widgets/widget_canvas.cpp).
bool vx_widget_note_list(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_drop_list(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_command(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_file_menu(WidgetContext *ctx, int index, int what, int value);
bool vx_widget_note_draw(WidgetContext *ctx, int index, int what, int value);

// Scales, boxes of radio buttons, menu entries (gui/widgets/widget_composites.cpp).
bool vx_widget_note_scale(WidgetContext *ctx, int index, int what, int value);
void vx_widget_create_scale(WidgetContext *ctx, int index);
void vx_widget_status_scale(WidgetContext *ctx, int index, int k);
bool vx_widget_note_box(WidgetContext *ctx, int index, int what, int value);
void vx_widget_status_box(WidgetContext *ctx, int index, int k);
void vx_widget_status_menu_entry(WidgetContext *ctx, int index, int k);

// Painted widgets (gui/widgets/widget_paint.cpp): a progress bar, a
// separator, an owner-drawn button (push, OK, Quit: face, caption, border).
void vx_widget_paint_bar(WidgetContext *ctx, int index);
void vx_widget_paint_separator(WidgetContext *ctx, int index);
void vx_widget_paint_button(WidgetContext *ctx, int index);

// Tables (gui/widgets/widget_tables.cpp).
void vx_widget_table_event(WidgetContext *ctx, int index, int note, int value);
bool vx_widget_note_table(WidgetContext *ctx, int index, int what, int value);
void vx_widget_save_table(WidgetContext *ctx, int index);
void vx_widget_free_table(WidgetEntry &e);

#endif
