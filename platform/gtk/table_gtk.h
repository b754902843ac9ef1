// Tables of the GTK toolkit (platform/gtk/table_gtk.cpp): a table is a
// GtkScrolledWindow holding a GtkLayout; its cells are GtkEntry controls
// placed in boxes in the layout, and the grid lines the library computes are drawn
// over them. Called on the toolkit thread only.
#ifndef VEXLAR_PLATFORM_GTK_TABLE_GTK_H
#define VEXLAR_PLATFORM_GTK_TABLE_GTK_H

#include <gtk/gtk.h>

#include <cstdint>

// The scrolled window of a table of width x height pixels with the scroll
// bars and frame of its style bits.
GtkWidget *vx_gtk_table_new(int32_t width, int32_t height, uint32_t style);
// A cell's entry put into table at x, y (pixels of the grid), read-only and
// justified by its style bits, showing text. Its parent is a GtkFixed at
// the grid's corner, whose child properties "x" and "y" hold its place.
GtkWidget *vx_gtk_cell_new(GtkWidget *table, int32_t x, int32_t y, int32_t width, int32_t height, const char *text,
                           uint32_t style);
// The grid lines (x0, y0, x1, y1 each) and the size of the grid.
void vx_gtk_table_set_grid(GtkWidget *table, const int32_t *lines, int32_t count, int32_t content_width,
                           int32_t content_height);

#endif
