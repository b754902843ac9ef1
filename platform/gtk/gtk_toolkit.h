// The GTK plug-in's own parts: the toolkit thread that owns GTK, and the
// widgets made on it. Only the GTK plug-in includes this.
#ifndef VEXLAR_PLATFORM_GTK_GTK_TOOLKIT_H
#define VEXLAR_PLATFORM_GTK_GTK_TOOLKIT_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/toolkit_hop.h"
#include "platform/toolkit_plugin.h"

// ---- platform/gtk/gtk_thread.cpp -------------------------------------------
// Starts the toolkit thread: gtk_init there, then its main loop. False with
// the reason when GTK cannot open the display.
bool gtk_thread_start(char *why, std::size_t why_size);
bool gtk_thread_is_current();
// Runs fn on the toolkit thread and waits for it (at once on the thread
// itself). False, without running fn, once the display is lost: a caller
// waiting then is let go as soon as the thread has ended.
bool gtk_thread_call(const std::function<void()> &fn);
// The display went away (the thread then ends without another GTK call).
bool gtk_display_lost();
// Asks the server whether the display is still there (a round trip on the
// toolkit thread) and tells whether it is lost.
bool gtk_check_display();
// Run on the toolkit thread as it ends after a loss.
void gtk_set_lost_hook(void (*hook)());
// An answer that a library thread waits for while the toolkit thread's
// loop goes on (a message box's button): the toolkit thread finishes it,
// the library thread awaits it. Await is false when the thread ended on a
// lost display first.
using GtkAwaited = VxToolkitHop::Awaited;
void gtk_thread_finish(GtkAwaited *a, int value);
bool gtk_thread_await(GtkAwaited *a);

// ---- The controls of images, lists, scales, painted widgets, menus' image
// entries, tooltips and the file dialog (platform/gtk/widgets_gtk.cpp and
// platform/gtk/file_dialog_gtk.cpp), and what they use of the widget records
// of platform/gtk/toolkit_gtk.cpp. The gtk_tk_ calls run on the toolkit
// thread only.
typedef struct _GtkWidget GtkWidget;
// Wraps the members of the table that these controls change or add; the
// members it finds there stay in use for the kinds they already serve.
void gtk_widgets_extend(VxToolkit &k);
// The toolkit's file_dialog (null or "" title: Open or Save).
int32_t gtk_file_dialog(VxWidget *owner, const char *filters, const char *folder, char *name, int32_t size,
                        int32_t save, const char *title);
// Whether a widget is still there (any thread).
bool gtk_tk_known(VxWidget *w);
// The GTK control of a widget (a dialog's: its window); null for none.
GtkWidget *gtk_tk_control(VxWidget *w);
// Makes control the widget's own in place of the one it had (destroyed):
// put at its place in the dialog when place_it, else left where it is.
void gtk_tk_attach(VxWidget *w, GtkWidget *control, bool place_it);
// Posts a note of the widget to its dialog's thread.
void gtk_tk_post(VxWidget *w, int32_t note, int32_t c);
// A line "<id> <what> <a> <b>" in the test trace (VEXLAR_UI_TRACE), when
// there is one: a scale's range and the values the user moved it to.
void gtk_tk_trace(VxWidget *w, const char *what, int32_t a, int32_t b);

// ---- platform/gtk/values_gtk.cpp ----------------------------------------------
// The toolkit's message_box.
int32_t vx_gtk_message_box(const char *text, const char *caption, int32_t buttons);
// A modal message box with fallback as its default button (the answer when
// the display is gone), optionally above other windows.
int32_t vx_gtk_show_box(const char *text, const char *caption, int32_t buttons, int32_t fallback, bool topmost);

// ---- platform/gtk/draw_gtk.cpp --------------------------------------------------
// A draw widget's control with its scroll bars around its drawing area
// (toolkit thread), and the toolkit's set_bars.
GtkWidget *vx_gtk_draw_with_bars(VxWidget *w, GtkWidget *area, int32_t width, int32_t height);
void vx_gtk_set_bars(VxWidget *w, int32_t horizontal, int32_t vertical);

// ---- platform/gtk/frame_gtk.cpp --------------------------------------------------
// Adds the frame buttons and the dialogs' icon to the table (after
// gtk_widgets_extend: it wraps create once more).
void gtk_frames_extend(VxToolkit &k);

// ---- platform/gtk/place_gtk.cpp ------------------------------------------------
// A GtkFixed that asks for its own size request alone (where it has one),
// gives each child the rectangle of its place and size request (a child
// without a size request reaches to the box's edge) and shows nothing of a
// child outside it. Toolkit thread.
GtkWidget *vx_gtk_place_new();
// The size of what shows of a child of such a box (its allocation cut to
// its rectangle); false when child is in no such box.
bool vx_gtk_place_shown(GtkWidget *child, int *width, int *height);
// Texts of buttons, check and radio buttons, and drop-down lists end in
// an ellipsis where their control is too narrow, instead of widening it.
// Again after each new text of a button (GTK then makes a new label).
void vx_gtk_ellipsize(GtkWidget *control);

// The library's scroll code of a step, page or end move of a GTK bar or
// scale (VX_SCROLL_LINE_BACK ... VX_SCROLL_END), -1 for any other move.
int32_t vx_gtk_scroll_code(int gtk_scroll_type);

#endif
