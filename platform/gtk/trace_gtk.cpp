// The GTK toolkit's trace for tests: VEXLAR_UI_TRACE names a file that
// receives a line
//   <id> <kind> <x> <y> <width> <height>
// for each widget as it is shown or moved, in root coordinates (the
// dialog's line gives its client area; a table's cell is
//   cell <table id> <item> <x> <y> <width> <height>),
// a line
//   <id> entry <parent id> "<text>"
// for each menu and menu entry of a dialog as it is shown, and a scale's
// range and the values the user moves it to ("<id> range 0 100", "<id>
// value 70 0"). Written on the toolkit thread only.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/gtk_toolkit.h"

namespace {

FILE *g_trace = nullptr;

const char *kind_name(VxWidgetType t)
{
    switch (t) {
    case VxWidgetType::Dialog: return "dialog";
    case VxWidgetType::Label: return "label";
    case VxWidgetType::PushButton: return "push";
    case VxWidgetType::CheckButton: return "check";
    case VxWidgetType::TextField: return "text";
    case VxWidgetType::Menu: return "menu";
    case VxWidgetType::MenuItem: return "item";
    default: return "other";
    }
}

// A menu or entry by its text and the menu it belongs to, whether shown
// or not, so that a test can open the way to it.
void trace_entry(VxWidget *w)
{
    if (g_trace == nullptr || (w->type != VxWidgetType::Menu && w->type != VxWidgetType::MenuItem)) return;
    std::string text;
    {
        const std::lock_guard<std::mutex> hold(vx_gtk_lock());
        text = w->text;
    }
    std::string quoted;
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    std::fprintf(g_trace, "%d entry %d \"%s\"\n", w->id, w->parent != nullptr ? w->parent->id : 0, quoted.c_str());
    std::fflush(g_trace);
}

} // namespace

void vx_gtk_trace_open()
{
    if (const char *path = std::getenv("VEXLAR_UI_TRACE"); path != nullptr && *path != '\0')
        g_trace = std::fopen(path, "a");
}

void vx_gtk_trace(VxWidget *w)
{
    if (g_trace == nullptr || w->widget == nullptr || !w->dialog->mapped) return;
    GtkWidget *shown = w->type == VxWidgetType::Dialog ? (w->scrolled != nullptr ? w->scrolled : w->fixed) : w->widget;
    if (!gtk_widget_get_realized(shown) || !gtk_widget_get_visible(shown)) return;
    GtkAllocation a;
    gtk_widget_get_allocation(shown, &a);
    // A control cut off at its rectangle shows that much.
    vx_gtk_place_shown(shown, &a.width, &a.height);
    GtkWidget *top = gtk_widget_get_toplevel(shown);
    int ox = 0, oy = 0, tx = 0, ty = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    gtk_widget_translate_coordinates(shown, top, 0, 0, &tx, &ty);
    // A cell by its table's id and its place in the cell list, in a line
    // of its own kind, so that the table's own rectangle stays its line.
    if (w->type == VxWidgetType::Cell)
        std::fprintf(g_trace, "cell %d %d %d %d %d %d\n", w->id, w->item, ox + tx, oy + ty, a.width, a.height);
    else
        std::fprintf(g_trace, "%d %s %d %d %d %d\n", w->id, kind_name(w->type), ox + tx, oy + ty, a.width, a.height);
    std::fflush(g_trace);
}

void vx_gtk_trace_dialog(VxWidget *d)
{
    vx_gtk_trace(d);
    std::vector<VxWidget *> todo(d->children.begin(), d->children.end());
    while (!todo.empty()) {
        VxWidget *w = todo.back();
        todo.pop_back();
        vx_gtk_trace(w);
        trace_entry(w);
        todo.insert(todo.end(), w->children.begin(), w->children.end());
    }
}

void vx_gtk_trace_value(VxWidget *w, const char *what, int32_t a, int32_t b)
{
    if (g_trace == nullptr || w == nullptr) return;
    std::fprintf(g_trace, "%d %s %d %d\n", w->id, what, a, b);
    std::fflush(g_trace);
}
