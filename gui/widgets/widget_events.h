// Command buttons, what the dialog procedure does for scales and file
// widgets, the file dialog and tooltips (gui/widgets/widget_events.cpp).
#ifndef VEXLAR_GUI_WIDGET_EVENTS_H
#define VEXLAR_GUI_WIDGET_EVENTS_H

#include <vector>

#include "gui/widgets/widgets.h"

// A scale's bar was worked (code a VxScroll); the thumb, the value, the
// value label and the callbacks as the scale's options say.
void vx_widget_scale_scroll(WidgetContext *ctx, int index, int code);
// A command button was pressed: its program started, or the failure box;
// then its callbacks.
void vx_widget_command(WidgetContext *ctx, int index);
// The "File" entry of a file widget was chosen: the file dialog, and the
// chosen name in the name field with its callbacks.
void vx_widget_file_menu(WidgetContext *ctx, int index);
// The filter list of a file widget's mask (description, pattern, ... each
// ended by a zero, a second zero at the end), as UTF-8 for the toolkit.
std::vector<char> vx_widget_file_filter(const char16_t *mask, int mask_option);
// The open or save dialog for the name in path (257 units) owned by the
// dialog window: nonzero when a file was chosen, its name then in path.
int qqGetFile(WidgetContext *ctx, VxWidget *owner, char16_t *path, const char *filters,
              const char *title = nullptr);
// A tooltip with the wide text on the widget.
void qqQuickInfo(VxWidget *window, const char16_t *text);

#endif
