// The GTK plug-in's own parts: the toolkit thread that owns GTK, the record
// of a widget, and the members of the toolkit table with the file of each.
// Only the GTK plug-in includes this.
#ifndef VEXLAR_PLATFORM_GTK_GTK_TOOLKIT_H
#define VEXLAR_PLATFORM_GTK_GTK_TOOLKIT_H

#include <gtk/gtk.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/toolkit_hop.h"
#include "platform/toolkit_plugin.h"
#include "platform/toolkit_record.h"

// ---- platform/gtk/gtk_thread.cpp -------------------------------------------
// Starts the toolkit thread: gtk_init there, then its main loop. False with
// the reason when GTK cannot open the display.
bool vx_gtk_thread_start(char *why, std::size_t why_size);
bool vx_gtk_thread_is_current();
// Runs fn on the toolkit thread and waits for it (at once on the thread
// itself). False, without running fn, once the display is lost: a caller
// waiting then is let go as soon as the thread has ended.
bool vx_gtk_thread_call(const std::function<void()> &fn);
// The display went away (the thread then ends without another GTK call).
bool vx_gtk_display_lost();
// Asks the server whether the display is still there (a round trip on the
// toolkit thread) and tells whether it is lost.
bool vx_gtk_check_display();
// Run on the toolkit thread as it ends after a loss.
void vx_gtk_set_lost_hook(void (*hook)());
// An answer that a library thread waits for while the toolkit thread's
// loop goes on (a message box's button): the toolkit thread finishes it,
// the library thread awaits it. Await is false when the thread ended on a
// lost display first.
using VxGtkAwaited = VxToolkitHop::Awaited;
void vx_gtk_thread_finish(VxGtkAwaited *a, int value);
bool vx_gtk_thread_await(VxGtkAwaited *a);

// ---- The record of a widget -------------------------------------------------
// The common record holds what the controls last reported, so that reading
// a value needs no trip to the toolkit thread, and after the display is
// lost a dialog's values are still those the user saw last. The GTK parts
// below are made and changed on the toolkit thread only.
struct VxWidget : VxWidgetRecord {
    GtkWidget *widget = nullptr;  // the control; a dialog's GtkWindow; null for kinds without one
    GtkWidget *inner = nullptr;   // the text or tree view inside a scrolled window
    GtkWidget *submenu = nullptr;  // a menu's popup
    GtkListStore *store = nullptr;        // a list's items
    GtkAdjustment *adjustment = nullptr;  // a scale's positions
    bool pressed = false, dragged = false;  // a scale's button is down; its thumb was moved
    cairo_surface_t *picture = nullptr;  // what a painted widget or button face shows
    std::atomic<bool> image{false};      // a label shown as its picture
    bool face = false;                   // a button showing a painted face over it
    int setting = 0;                     // inside a program's change
    // Dialogs: the client area (in a scrolled window when the dialog
    // scrolls) and the menu bar; the pending end of a resize and the size
    // last told; the window's state (1 minimised, 2 maximised); the radio
    // button made last, which a box's next one joins.
    GtkWidget *fixed = nullptr, *scrolled = nullptr, *menubar = nullptr;
    guint settle = 0;
    int32_t reported_w = -1, reported_h = -1;
    int32_t window_state = 0;
    bool mapped = false;
    VxWidget *last_radio = nullptr;
    int32_t last_radio_item = -1;
};

// ---- platform/gtk/toolkit_gtk.cpp: the table, the widgets' life and place,
// fonts ------------------------------------------------------------------------
// Guards the values the controls report into the records (text, value,
// selection, items, range, tooltip), the records' children and the set of
// live widgets. Never held across a GTK call, which may run the handlers of
// the controls' signals.
std::mutex &vx_gtk_lock();
// Whether w is a live widget: the first takes the lock, the second is
// called with it held.
bool vx_gtk_alive(const VxWidget *w);
bool vx_gtk_alive_locked(const VxWidget *w);
// Posts an event to the queue of the thread that owns the dialog; a note
// of a widget to its dialog's.
void vx_gtk_post(VxWidget *dialog, VxEventKind kind, int32_t a, int32_t b, int32_t c);
void vx_gtk_post_note(VxWidget *w, int32_t note, int32_t c);
// The height of a line of the dialog font, once a widget was made.
int32_t vx_gtk_line_height();
void vx_gtk_metrics(int32_t *char_width, int32_t *line_height);
bool vx_gtk_font_measure(const VxFontSpec *font, int32_t *char_width, int32_t *line_height);
VxWidget *vx_gtk_create(const VxWidgetSpec *spec);
void vx_gtk_destroy(VxWidget *w);
void vx_gtk_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height);
void vx_gtk_set_visible(VxWidget *w, bool visible);
void vx_gtk_set_enabled(VxWidget *w, bool enabled);
void vx_gtk_focus(VxWidget *w);
void vx_gtk_set_colours(VxWidget *w, int32_t background, int32_t text, uint8_t flags);
void vx_gtk_set_font(VxWidget *w, const VxFontSpec *font);

// ---- platform/gtk/widgets_gtk.cpp: the controls, made on the toolkit
// thread ----------------------------------------------------------------------
// The control of w, a widget other than a dialog, with its signals.
void vx_gtk_make_control(VxWidget *w, const VxWidgetSpec *spec);
// Makes control the widget's own in place of the one it had (destroyed):
// put at its place in the dialog when place_it, else left where it is.
void vx_gtk_attach(VxWidget *w, GtkWidget *control, bool place_it);
// The offset by which the library has scrolled a table's cells: their
// places in the GTK view stay those of the unscrolled grid, since GTK
// scrolls the view itself. Read off any cell but skip.
void vx_gtk_table_offset(VxWidget *table, VxWidget *skip, int *ox, int *oy);
// The library's scroll code of a step, page or end move of a GTK bar or
// scale (VX_SCROLL_LINE_BACK ... VX_SCROLL_END), -1 for any other move.
int32_t vx_gtk_scroll_code(int gtk_scroll_type);
// GTK takes UTF-8 only: a text that is none (the library's converters
// never give one) is shown with its bad bytes replaced.
std::string vx_gtk_utf8(const char *text);
// "&OK" as GTK's mnemonic "_OK"; a "_" of the text stays one.
std::string vx_gtk_mnemonic(const char *text);
// The horizontal alignment of a text by its style bits.
float vx_gtk_justification(uint32_t style);

// ---- platform/gtk/values_gtk.cpp: texts, values, lists, scales, tooltips
// and table grids ---------------------------------------------------------------
void vx_gtk_set_tooltip(VxWidget *w, const char *utf8);
int32_t vx_gtk_get_tooltip(VxWidget *w, char *buf, int32_t size);
void vx_gtk_set_text(VxWidget *w, const char *utf8);
int32_t vx_gtk_get_text(VxWidget *w, char *buf, int32_t size);
void vx_gtk_set_value(VxWidget *w, int32_t value);
int32_t vx_gtk_get_value(VxWidget *w);
void vx_gtk_set_items(VxWidget *w, const char *const *items, int32_t count);
int32_t vx_gtk_item_count(VxWidget *w);
void vx_gtk_set_selection(VxWidget *w, int32_t index);
int32_t vx_gtk_get_selection(VxWidget *w);
void vx_gtk_set_drop_width(VxWidget *w, int32_t width);
void vx_gtk_set_range(VxWidget *w, int32_t minimum, int32_t maximum);
void vx_gtk_get_range(VxWidget *w, int32_t *minimum, int32_t *maximum);
void vx_gtk_set_grid(VxWidget *table, const int32_t *lines, int32_t count, int32_t content_width,
                     int32_t content_height);

// ---- platform/gtk/pictures_gtk.cpp ------------------------------------------------
// A copy of R, G, B, A rows as a surface that cairo paints unchanged
// (B, G, R, A words premultiplied by alpha, each product over 255 rounded
// to the nearest when rounded, else down: a dialog's backdrop is rounded,
// a widget's picture is not); null when cairo has no room for it.
cairo_surface_t *vx_gtk_surface_of(const uint8_t *rgba, int32_t width, int32_t height, bool rounded);
void vx_gtk_set_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height);
// The draw handler of a control that shows the picture of the widget in
// data (toolkit thread).
gboolean vx_gtk_draw_picture(GtkWidget *control, cairo_t *cr, gpointer widget);

// ---- platform/gtk/draw_gtk.cpp ----------------------------------------------------
// A draw widget's control with its scroll bars around its drawing area
// (toolkit thread), and the toolkit's set_bars.
GtkWidget *vx_gtk_draw_with_bars(VxWidget *w, GtkWidget *area, int32_t width, int32_t height);
void vx_gtk_set_bars(VxWidget *w, int32_t horizontal, int32_t vertical);

// ---- platform/gtk/dialog_gtk.cpp: dialog windows, scrolling dialogs,
// backdrops and the beep ----------------------------------------------------------
// The window of dialog d with its client area and menu bar, and their
// signals (toolkit thread).
void vx_gtk_make_dialog(VxWidget *d, const VxWidgetSpec *spec);
void vx_gtk_set_content_size(VxWidget *dialog, int32_t width, int32_t height);
void vx_gtk_set_backdrop(VxWidget *dialog, const uint8_t *rgba, int32_t width, int32_t height);
void vx_gtk_beep(VxWidget *w);

// ---- platform/gtk/frame_gtk.cpp ---------------------------------------------------
void vx_gtk_set_frame_button(VxWidget *dialog, int32_t button, bool shown);
void vx_gtk_set_dialog_icon(const uint8_t *rgba, int32_t width, int32_t height);
// A new dialog's window shows the dialogs' icon, when one was set (toolkit
// thread).
void vx_gtk_show_dialog_icon(GtkWidget *window);

// ---- platform/gtk/message_box_gtk.cpp and platform/gtk/file_dialog_gtk.cpp --------
int32_t vx_gtk_message_box(const char *text, const char *caption, int32_t buttons);
// null or "" title: Open or Save.
int32_t vx_gtk_file_dialog(VxWidget *owner, const char *filters, const char *folder, char *name, int32_t size,
                           int32_t save, const char *title);

// ---- platform/gtk/trace_gtk.cpp ------------------------------------------------------
// The trace for tests (VEXLAR_UI_TRACE), opened as the toolkit starts. The
// calls run on the toolkit thread and do nothing without a trace.
void vx_gtk_trace_open();
// A widget's rectangle as shown, in root coordinates.
void vx_gtk_trace(VxWidget *w);
// A shown dialog: its rectangle and those of its widgets, its menus and
// menu entries.
void vx_gtk_trace_dialog(VxWidget *d);
// A line "<id> <what> <a> <b>": a scale's range and the values the user
// moved it to.
void vx_gtk_trace_value(VxWidget *w, const char *what, int32_t a, int32_t b);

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

#endif
