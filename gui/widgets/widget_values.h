// Reading and changing the values of existing widgets (gui/widgets/widget_values.cpp),
// the ready-made dialogs (gui/widgets/widget_ready.cpp) and the canvases of draw
// widgets that plots draw into through setxid "WIDG"
// (gui/widgets/widget_canvas.cpp).
#ifndef VEXLAR_GUI_WIDGET_VALUES_H
#define VEXLAR_GUI_WIDGET_VALUES_H

#include <cstdint>

#include "gui/widgets/widgets.h"

struct PlotState;
struct VxWindow;

// Shows ">>>> text!" in a box captioned caption, as every widget error.
void qqwgerr(const char *text, const char *caption);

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
