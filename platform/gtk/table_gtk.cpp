// Tables of the GTK toolkit: a GtkScrolledWindow with a GtkLayout of the
// grid's size, GtkEntry cells at the pixel places the library computes (in
// boxes of cells inside the layout), and the library's grid lines drawn
// over the cells. GTK scrolls the
// layout itself, and keeps the focused cell in view.
#include "platform/gtk/table_gtk.h"

#include <algorithm>
#include <vector>

#include "platform/toolkit.h"

namespace {

constexpr const char *kGridKey = "vexlar-grid";

// Cells go into boxes inside the layout rather than into the layout
// itself: GTK goes through a container's children each time one is put
// into it (their styles are checked again), so n cells put straight into
// the layout would cost n * n. A box is a GtkFixed at the layout's corner,
// its cells at their places in the grid; a new box takes as many cells as
// there are boxes already (at least kLeastCells), which keeps both lists
// near the root of the cell count long.
constexpr int kLeastCells = 64;
constexpr const char *kBoxKey = "vexlar-cell-box";         // the newest box
constexpr const char *kBoxCellsKey = "vexlar-box-cells";   // cells put into it
constexpr const char *kBoxCountKey = "vexlar-cell-boxes";  // boxes in the layout

// Cells are plain boxes of text: no frame, no rounding, little padding.
void install_cell_css()
{
    static bool done = false;
    if (done) return;
    done = true;
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "entry.vexlar-cell { border: none; border-radius: 0; box-shadow: none;"
                                    " min-height: 0; min-width: 0; padding: 0 2px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_object_unref(css);
}

GtkWidget *layout_of(GtkWidget *table) { return table != nullptr ? gtk_bin_get_child(GTK_BIN(table)) : nullptr; }

int object_int(GtkWidget *w, const char *key) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), key)); }

void set_object_int(GtkWidget *w, const char *key, int value)
{
    g_object_set_data(G_OBJECT(w), key, GINT_TO_POINTER(value));
}

// The box the next cell of the layout goes into: its newest, or a new one
// once that is full.
GtkWidget *cell_box(GtkWidget *layout)
{
    auto *box = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(layout), kBoxKey));
    const int boxes = object_int(layout, kBoxCountKey);
    if (box != nullptr && object_int(layout, kBoxCellsKey) < std::max(kLeastCells, boxes)) return box;
    box = gtk_fixed_new();
    gtk_layout_put(GTK_LAYOUT(layout), box, 0, 0);
    gtk_widget_show(box);
    // The layout owns its boxes; they go only with it.
    g_object_set_data(G_OBJECT(layout), kBoxKey, box);
    set_object_int(layout, kBoxCellsKey, 0);
    set_object_int(layout, kBoxCountKey, boxes + 1);
    return box;
}

void free_grid(gpointer p) { delete static_cast<std::vector<int32_t> *>(p); }

// After the cells: the grid lines, one pixel wide, in the grid's pixels.
gboolean draw_grid(GtkWidget *layout, cairo_t *cr, gpointer)
{
    GdkWindow *bin = gtk_layout_get_bin_window(GTK_LAYOUT(layout));
    if (!gtk_cairo_should_draw_window(cr, bin)) return FALSE;
    const auto *lines = static_cast<const std::vector<int32_t> *>(g_object_get_data(G_OBJECT(layout), kGridKey));
    if (lines == nullptr || lines->empty()) return FALSE;
    cairo_save(cr);
    gtk_cairo_transform_to_window(cr, layout, bin);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t k = 0; k + 3 < lines->size(); k += 4) {
        const int32_t x0 = (*lines)[k], y0 = (*lines)[k + 1], x1 = (*lines)[k + 2], y1 = (*lines)[k + 3];
        cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    return FALSE;
}

} // namespace

GtkWidget *vx_gtk_table_new(int32_t width, int32_t height, uint32_t style)
{
    install_cell_css();
    GtkWidget *sw = gtk_scrolled_window_new(nullptr, nullptr);
    GtkScrolledWindow *s = GTK_SCROLLED_WINDOW(sw);
    gtk_scrolled_window_set_policy(s, (style & VX_STYLE_HSCROLL) != 0 ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER,
                                   (style & VX_STYLE_SCROLL) != 0 ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER);
    gtk_scrolled_window_set_overlay_scrolling(s, FALSE);
    gtk_scrolled_window_set_shadow_type(s, (style & VX_STYLE_FRAME) != 0 ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
    GtkWidget *layout = gtk_layout_new(nullptr, nullptr);
    gtk_layout_set_size(GTK_LAYOUT(layout), static_cast<guint>(std::max(width, 1)),
                        static_cast<guint>(std::max(height, 1)));
    gtk_container_add(GTK_CONTAINER(sw), layout);
    // The focused cell is scrolled into view.
    gtk_container_set_focus_hadjustment(GTK_CONTAINER(layout), gtk_scrolled_window_get_hadjustment(s));
    gtk_container_set_focus_vadjustment(GTK_CONTAINER(layout), gtk_scrolled_window_get_vadjustment(s));
    g_signal_connect_after(layout, "draw", G_CALLBACK(draw_grid), nullptr);
    gtk_widget_show(layout);
    return sw;
}

GtkWidget *vx_gtk_cell_new(GtkWidget *table, int32_t x, int32_t y, int32_t width, int32_t height, const char *text,
                           uint32_t style)
{
    GtkWidget *layout = layout_of(table);
    if (layout == nullptr) return nullptr;
    GtkWidget *entry = gtk_entry_new();
    GtkEntry *e = GTK_ENTRY(entry);
    gtk_style_context_add_class(gtk_widget_get_style_context(entry), "vexlar-cell");
    gtk_entry_set_has_frame(e, FALSE);
    gtk_entry_set_width_chars(e, 1);
    gtk_entry_set_text(e, text != nullptr ? text : "");
    gtk_editable_set_editable(GTK_EDITABLE(e), (style & VX_STYLE_READ_ONLY) == 0);
    gtk_entry_set_alignment(e, (style & VX_STYLE_CENTRE) != 0 ? 0.5f : (style & VX_STYLE_RIGHT) != 0 ? 1.0f : 0.0f);
    gtk_widget_set_size_request(entry, std::max(width, 1), std::max(height, 1));
    GtkWidget *box = cell_box(layout);
    gtk_fixed_put(GTK_FIXED(box), entry, x, y);
    set_object_int(layout, kBoxCellsKey, object_int(layout, kBoxCellsKey) + 1);
    gtk_widget_show(entry);
    return entry;
}

void vx_gtk_table_set_grid(GtkWidget *table, const int32_t *lines, int32_t count, int32_t content_width,
                           int32_t content_height)
{
    GtkWidget *layout = layout_of(table);
    if (layout == nullptr) return;
    const std::size_t n = lines != nullptr && count > 0 ? 4 * static_cast<std::size_t>(count) : 0;
    auto *grid = new std::vector<int32_t>(lines, lines + n);
    g_object_set_data_full(G_OBJECT(layout), kGridKey, grid, free_grid);
    gtk_layout_set_size(GTK_LAYOUT(layout), static_cast<guint>(std::max(content_width, 1)),
                        static_cast<guint>(std::max(content_height, 1)));
    gtk_widget_queue_draw(layout);
}
