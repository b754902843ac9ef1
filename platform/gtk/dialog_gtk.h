// The GTK toolkit's scrolling dialogs, background pictures and the beep of
// refused input (platform/gtk/dialog_gtk.cpp). Only the GTK plug-in
// includes this.
#ifndef VEXLAR_PLATFORM_GTK_DIALOG_GTK_H
#define VEXLAR_PLATFORM_GTK_DIALOG_GTK_H

#include <gtk/gtk.h>

#include <cstdint>

struct VxWidget;

// The GTK parts of a live widget: its control (a dialog's window) and, for
// a dialog, the box of its widgets and its scrolled window (null when it
// does not scroll). False when w is no live widget. Kept by
// platform/gtk/toolkit_gtk.cpp, which owns the widget records.
struct VxGtkParts {
    GtkWidget *widget, *fixed, *scrolled;
};
bool vx_gtk_parts(VxWidget *w, VxGtkParts *out);

// The members of the toolkit table.
void vx_gtk_set_content_size(VxWidget *dialog, int32_t width, int32_t height);
void vx_gtk_set_backdrop(VxWidget *dialog, const uint8_t *rgba, int32_t width, int32_t height);
void vx_gtk_beep(VxWidget *w);

#endif
