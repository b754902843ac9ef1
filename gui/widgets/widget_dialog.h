// What the files of the dialogs share: the dialog's life
// (gui/widgets/widget_dialogs.cpp), the handler of its events
// (gui/widgets/widget_dialog_events.cpp) and the layout of its widgets
// (gui/widgets/widget_layout.cpp).
//
// A dialog is a toolkit widget of type Dialog. Its close box, its size
// changes and what the user does in its widgets arrive as events on a
// hidden window of the window system opened on the dialog's thread (the
// "events window"), whose handler is VxlWidget. The main widget's slot in
// widget_ws_windows holds that window.
#ifndef VEXLAR_GUI_WIDGET_DIALOG_H
#define VEXLAR_GUI_WIDGET_DIALOG_H

#include <cstdint>

#include "gui/widgets/widgets.h"

struct VxWindow;

// Menu commands of the dialog's menu bar. They are kept apart from widget
// indices (negative ids), so no widget can ever act as a menu entry.
constexpr int32_t kMenuQuit = -900, kMenuOk = -901, kMenuHelp = -999;

// The layout frame of a parent (main or base widget) index.
inline LayoutFrame *vx_widget_frame(WidgetContext *ctx, int index)
{
    return static_cast<LayoutFrame *>(ctx->widget_entries[index].value.p);
}

// The main widget of the dialog of level; -1 for a level outside 1..8.
inline int vx_widget_main_of_level(const WidgetContext *ctx, int level)
{
    if (level < 1 || level > kWidgetLevels) return -1;
    return ctx->widget_level_main[level - 1] - 1;
}

// The handler of every dialog's events window; its parameter is the main
// widget's index.
long VxlWidget(VxWindow *w, const VxEvent &e, void *param);

// What ends the dialog of main widget m. destroy: its toolkit window goes
// (the widgets with it) and the loop of wgfin ends; while
// widget_exit_on_close is set the process ends with it. close: the close
// box (CLOS OK keeps the values). ok: the values are kept and the dialog
// ends. quit: the close box's end, then the process's.
void vx_dialog_destroy(WidgetContext *ctx, int m);
void vx_dialog_close(WidgetContext *ctx, int m);
void vx_dialog_ok(WidgetContext *ctx, int m);
[[noreturn]] void vx_dialog_quit(WidgetContext *ctx, int m);

#endif
