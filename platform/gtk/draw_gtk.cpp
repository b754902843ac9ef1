// Draw widgets with scroll bars on GTK: the drawing area that shows the
// library's picture, with a GtkScrollbar of positions 0..100 on its right
// and one below it, in a grid as large as the widget. The bars are the
// library's: a step, a page or an end only reports its code, and the thumb
// goes where the library then puts it (set_bars); a dragged thumb moves
// with the pointer and reports where it is, while the button is held as
// the thumb's track and at the release as its position.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/gtk/gtk_toolkit.h"

namespace {

struct Bar {
    VxWidget *self = nullptr;
    bool vertical = false;
    GtkAdjustment *adjustment = nullptr;
    bool pressed = false, dragged = false;
};

struct Bars {
    Bar bar[2];  // horizontal, vertical
};

// Toolkit thread only.
std::unordered_map<VxWidget *, Bars *> g_bars;

int32_t thumb_of(const Bar *b)
{
    const double v = gtk_adjustment_get_value(b->adjustment);
    return static_cast<int32_t>(std::clamp(std::isfinite(v) ? std::round(v) : 0.0, 0.0, 100.0));
}

void post(const Bar *b, int32_t code, int32_t thumb)
{
    vx_gtk_post_note(b->self, VX_NOTE_SCROLL,
                code | (b->vertical ? VX_SCROLL_VERTICAL_BAR : 0) | thumb << VX_SCROLL_THUMB_SHIFT);
}

gboolean on_change(GtkRange *, GtkScrollType scroll, gdouble value, gpointer data)
{
    auto *b = static_cast<Bar *>(data);
    const int32_t code = vx_gtk_scroll_code(scroll);
    switch (scroll) {
    case GTK_SCROLL_JUMP: {
        const double v = std::isfinite(value) ? std::round(value) : 0.0;
        const auto thumb = static_cast<int32_t>(std::clamp(v, 0.0, 100.0));
        if (b->pressed) b->dragged = true;
        post(b, b->pressed ? VX_SCROLL_THUMB_TRACK : VX_SCROLL_THUMB_POSITION, thumb);
        // The thumb follows the pointer at once.
        return FALSE;
    }
    default:
        if (code < 0) return TRUE;
    }
    post(b, code, thumb_of(b));
    return TRUE;
}

gboolean on_press(GtkWidget *, GdkEventButton *ev, gpointer data)
{
    auto *b = static_cast<Bar *>(data);
    if (ev->type == GDK_BUTTON_PRESS) {
        b->pressed = true;
        b->dragged = false;
    }
    return FALSE;
}

gboolean on_release(GtkWidget *, GdkEventButton *, gpointer data)
{
    auto *b = static_cast<Bar *>(data);
    if (!b->pressed) return FALSE;
    b->pressed = false;
    if (b->dragged) post(b, VX_SCROLL_THUMB_POSITION, thumb_of(b));
    b->dragged = false;
    return FALSE;
}

void on_gone(GtkWidget *, gpointer data)
{
    auto *bars = static_cast<Bars *>(data);
    const auto it = g_bars.find(bars->bar[0].self);
    if (it != g_bars.end() && it->second == bars) g_bars.erase(it);
    delete bars;
}

} // namespace

GtkWidget *vx_gtk_draw_with_bars(VxWidget *w, GtkWidget *area, int32_t width, int32_t height)
{
    auto *bars = new Bars;
    GtkWidget *grid = gtk_grid_new();
    const int32_t inner_w = std::max(width - VX_DRAW_BAR_WIDTH, 1), inner_h = std::max(height - VX_DRAW_BAR_WIDTH, 1);
    gtk_widget_set_size_request(area, inner_w, inner_h);
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_grid_attach(GTK_GRID(grid), area, 0, 0, 1, 1);
    for (int k = 0; k < 2; ++k) {
        Bar &b = bars->bar[k];
        b.self = w;
        b.vertical = k == 1;
        b.adjustment = gtk_adjustment_new(0, 0, 100, 1, 10, 0);
        GtkWidget *sb = gtk_scrollbar_new(b.vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL,
                                          b.adjustment);
        if (b.vertical) gtk_widget_set_size_request(sb, VX_DRAW_BAR_WIDTH, inner_h);
        else gtk_widget_set_size_request(sb, inner_w, VX_DRAW_BAR_WIDTH);
        g_signal_connect(sb, "change-value", G_CALLBACK(on_change), &b);
        g_signal_connect(sb, "button-press-event", G_CALLBACK(on_press), &b);
        g_signal_connect(sb, "button-release-event", G_CALLBACK(on_release), &b);
        gtk_grid_attach(GTK_GRID(grid), sb, b.vertical ? 1 : 0, b.vertical ? 0 : 1, 1, 1);
    }
    gtk_widget_show_all(grid);
    g_bars[w] = bars;
    g_signal_connect(grid, "destroy", G_CALLBACK(on_gone), bars);
    return grid;
}

void vx_gtk_set_bars(VxWidget *w, int32_t horizontal, int32_t vertical)
{
    vx_gtk_thread_call([w, horizontal, vertical] {
        const auto it = g_bars.find(w);
        if (it == g_bars.end()) return;
        gtk_adjustment_set_value(it->second->bar[0].adjustment, horizontal);
        gtk_adjustment_set_value(it->second->bar[1].adjustment, vertical);
    });
}
