// A widget's own colours in the GTK plug-in, as a style sheet of its own.
#ifndef VEXLAR_PLATFORM_GTK_COLOURS_GTK_H
#define VEXLAR_PLATFORM_GTK_COLOURS_GTK_H

#include <gtk/gtk.h>

#include <cstdint>

// Colours 0x00BBGGRR; flags bit 0 the background, bit 1 the text colour is
// the widget's own (a colour without its bit is the theme's again). On the
// toolkit thread.
void vx_gtk_widget_colours(GtkWidget *w, int32_t background, int32_t text, uint8_t flags);

#endif
