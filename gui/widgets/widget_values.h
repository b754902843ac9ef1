// Reading and changing the values of existing widgets (gui/widgets/widget_values.cpp,
// the texts gui/widgets/widget_text_fields.cpp), the ready-made dialogs
// (gui/widgets/widget_ready.cpp) and the canvases of draw widgets that plots draw
// into through setxid "WIDG" (gui/widgets/widget_canvas.cpp).
#ifndef VEXLAR_GUI_WIDGET_VALUES_H
#define VEXLAR_GUI_WIDGET_VALUES_H

#include <cstdint>
#include <initializer_list>

#include "gui/widgets/widgets.h"

struct PlotState;
struct VxWindow;

// Shows ">>>> text!" in a box captioned caption, as every widget error.
void qqwgerr(const char *text, const char *caption);

// The context of a getter (a dialog was opened at some time) or of a
// setter (a dialog runs); null after the box.
WidgetContext *vx_widget_getter(const char *name);
WidgetContext *vx_widget_setter(const char *name);
// The index of id when it names a widget of one of the kinds; -1 after the
// box "Not allowed ID" captioned with the routine's name.
int vx_widget_of_kind(WidgetContext *ctx, int id, std::initializer_list<uint8_t> kinds);

// ---- Texts of controls (gui/widgets/widget_text_fields.cpp) ----------------------
// The first max units (or fewer, all there are) of what control w shows,
// read from no more of its text than they take: a dialog reads its fields
// at each keystroke, and that costs the same however long the text has
// grown. Allocated with malloc; null when that fails.
char16_t *vx_widget_control_units(VxWidget *w, int max);
// What control w shows, at most max units, into buf (max + 1 units); a
// control that is gone leaves buf as it is.
void vx_widget_read_control(VxWidget *w, char16_t *buf, int max);
// A text in the coding of widget index as a wide text; null after the box.
char16_t *vx_widget_wide(WidgetContext *ctx, int index, const char *text);
// The control of widget index shows text: the program's change, which
// neither the mask check nor the callbacks see.
void vx_widget_show_text(WidgetContext *ctx, int index, const char16_t *text);
// The text of field index is about to change: a text that fails the
// field's mask is put back (the change notice that follows is then not the
// user's) and nothing is called.
void vx_widget_text_update(WidgetContext *ctx, int index);
// swgatt WGST RESE: a scrolled text without lines.
void vx_widget_clear_lines(WidgetContext *ctx, int index);

// out = 1 when *xid is the handle (low 32 bits) of a draw widget with
// scroll bars, else 0.
void qqdcxid(PlotState *s, const int *xid, int *out);

// ---- Canvases of draw widgets ------------------------------------------------
// The window a plot draws into for draw widget index: made at the first
// ask, as large as the widget, shown through the toolkit's picture of the
// widget. Null when it cannot be made (or index is no draw widget).
VxWindow *vx_widget_canvas(WidgetContext *ctx, int index);
// The canvas of draw widget index when it has one, else null.
VxWindow *vx_widget_canvas_of(const WidgetContext *ctx, int index);
// The draw widget whose canvas has the handle (its low 32 bits); -1.
int vx_widget_canvas_widget(const WidgetContext *ctx, int32_t handle);
// Lets go of the canvases of the entries from index from on whose level
// is level (0: any level): a kept picture of one goes with it.
void vx_widget_release_canvases(WidgetContext *ctx, int from, int level);
// The user worked a scroll bar of draw widget index (the note's value: the
// code, the bar and the thumb's position); its canvas scrolls as its own
// bar would, and the toolkit's bars follow.
void vx_widget_draw_scroll(WidgetContext *ctx, int index, int value);
// The toolkit's bars of draw widget index show its canvas's positions.
void vx_widget_canvas_bars(const WidgetContext *ctx, int index);

#endif
