// The GTK toolkit, libvexlar-gtk.so: dialog widgets as GTK 3 controls in a
// GtkFixed at the pixel positions the library's layout computes, all made
// and changed on the toolkit thread (platform/gtk/gtk_thread.cpp).
//
// What the user does is posted to the queue of the thread that owns the
// dialog, as the headless toolkit does it, so a widget's callback runs on
// the script's own thread. Each widget keeps what it last reported (its
// text, value and selection): reading them needs no trip to the toolkit
// thread, and after the display is lost a dialog's values are still those
// the user saw last.
//
// VEXLAR_UI_TRACE names a file that receives, for tests, a line
//   <id> <kind> <x> <y> <width> <height>
// for each widget as it is shown or moved, in root coordinates (the
// dialog's line gives its client area), a line
//   <id> entry <parent id> "<text>"
// for each menu and menu entry of a dialog as it is shown, and a scale's
// range and the values the user moves it to ("<id> range 0 100", "<id>
// value 70 0").
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/gtk/dialog_gtk.h"
#include "platform/gtk/colours_gtk.h"
#include "platform/gtk/mask_gtk.h"
#include "platform/gtk/table_gtk.h"

struct VxWidget {
    VxWidgetType type;
    VxWidget *parent;
    VxWidget *dialog;  // the dialog that holds it (itself for a dialog)
    std::vector<VxWidget *> children;
    int32_t id, item;
    uint32_t style;
    int32_t x, y, width, height;
    GtkWidget *widget = nullptr;  // the control; a dialog's GtkWindow; null for kinds without one
    // Dialogs: the client area and the menu bar.
    GtkWidget *fixed = nullptr, *menubar = nullptr, *scrolled = nullptr;
    VxWindow *events = nullptr;
    guint settle = 0;             // the pending end of a resize
    int32_t reported_w = -1, reported_h = -1;
    int32_t window_state = 0;     // 1 minimised, 2 maximised
    bool mapped = false;
    // Menus: the popup of a menu-bar entry.
    GtkWidget *submenu = nullptr;
    int setting = 0;              // inside a program's change
    // What the widget last reported (guarded by g_shadow).
    std::string text;
    int32_t value = 0, selection = -1;
    std::vector<std::string> items;
};

namespace {

const VxToolkitHost *g_host = nullptr;
// Guards the widgets' reported values and the set of live widgets. Never
// held across a GTK call, which may run the handlers below.
std::mutex g_shadow;
std::set<VxWidget *> g_alive;
std::vector<VxWidget *> g_dialogs;
int32_t g_char_width = 0, g_line_height = 0;
FILE *g_trace = nullptr;

bool alive(VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    return w != nullptr && g_alive.count(w) != 0;
}

void post(VxWidget *d, VxEventKind kind, int32_t a, int32_t b, int32_t c)
{
    if (d == nullptr || d->events == nullptr || g_host == nullptr) return;
    g_host->post(VxEvent{d->events, kind, a, b, c});
}

void post_note(VxWidget *w, int32_t note, int32_t c) { post(w->dialog, VxEventKind::Widget, w->id, note, c); }

// "&OK" as GTK's mnemonic "_OK"; a "_" of the text stays one.
std::string mnemonic(const char *text)
{
    std::string out;
    for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '&' && p[1] == '&') {
            out += '&';
            ++p;
        } else if (*p == '&') {
            out += '_';
        } else if (*p == '_') {
            out += "__";
        } else {
            out += *p;
        }
    }
    return out;
}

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

// GTK takes UTF-8 only: a text that is none (the library's converters
// never give one) is shown with its bad bytes replaced.
std::string valid_utf8(const char *text)
{
    if (text == nullptr) return std::string();
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar *made = g_utf8_make_valid(text, -1);
    std::string out = made;
    g_free(made);
    return out;
}

// ---- The trace for tests ----------------------------------------------------------

void trace(VxWidget *w)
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

// A menu or entry by its text and the menu it belongs to, whether shown
// or not, so that a test can open the way to it:
//   <id> entry <parent id> "<text>"
void trace_entry(VxWidget *w)
{
    if (g_trace == nullptr || (w->type != VxWidgetType::Menu && w->type != VxWidgetType::MenuItem)) return;
    std::string text;
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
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

void trace_dialog(VxWidget *d)
{
    trace(d);
    std::vector<VxWidget *> todo(d->children.begin(), d->children.end());
    while (!todo.empty()) {
        VxWidget *w = todo.back();
        todo.pop_back();
        trace(w);
        trace_entry(w);
        todo.insert(todo.end(), w->children.begin(), w->children.end());
    }
}

// ---- Signals (on the toolkit thread) ---------------------------------------------------

void on_allocate(GtkWidget *, GdkRectangle *, gpointer data) { trace(static_cast<VxWidget *>(data)); }

void on_entry_map(GtkWidget *, gpointer data) { trace(static_cast<VxWidget *>(data)); }

gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data)
{
    // Closing is decided by the dialog's handler, never by GTK.
    post(static_cast<VxWidget *>(data), VxEventKind::Close, 0, 0, 0);
    return TRUE;
}

gboolean on_map(GtkWidget *, GdkEvent *, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    d->mapped = true;
    // The size the dialog is shown with is its first: the dialog takes it
    // as the start, and the user's first resize is then a change.
    GtkAllocation a;
    gtk_widget_get_allocation(d->scrolled != nullptr ? d->scrolled : d->fixed, &a);
    d->reported_w = a.width;
    d->reported_h = a.height;
    post(d, VxEventKind::Size, a.width, a.height, d->window_state);
    trace_dialog(d);
    return FALSE;
}

gboolean on_window_state(GtkWidget *, GdkEventWindowState *e, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    const auto s = e->new_window_state;
    d->window_state = (s & GDK_WINDOW_STATE_ICONIFIED) != 0 ? 1 : (s & GDK_WINDOW_STATE_MAXIMIZED) != 0 ? 2 : 0;
    return FALSE;
}

gboolean settle_done(gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    d->settle = 0;
    post(d, VxEventKind::ExitSizeMove, 0, 0, 0);
    return G_SOURCE_REMOVE;
}

// The client area got a new size: Size at once, ExitSizeMove once the
// size has been quiet for a while.
void on_client_allocate(GtkWidget *, GdkRectangle *a, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    trace(d);
    if (!d->mapped || (a->width == d->reported_w && a->height == d->reported_h)) return;
    d->reported_w = a->width;
    d->reported_h = a->height;
    post(d, VxEventKind::Size, a->width, a->height, d->window_state);
    if (d->settle != 0) g_source_remove(d->settle);
    d->settle = g_timeout_add(150, settle_done, d);
}

void on_clicked(GtkWidget *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (w->setting == 0) post_note(w, VX_NOTE_CLICK, 1);
}

void on_toggled(GtkToggleButton *b, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
        w->value = gtk_toggle_button_get_active(b) ? 1 : 0;
    }
    if (w->setting == 0) post_note(w, VX_NOTE_CLICK, 1);
}

void on_changed(GtkEditable *e, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
        w->text = gtk_entry_get_text(GTK_ENTRY(e));
    }
    const int32_t by = w->setting != 0 ? VX_NOTE_BY_PROGRAM : 0;
    // A table's cell tells its place in the table.
    const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
    post_note(w, VX_NOTE_UPDATE | by, c);
    post_note(w, VX_NOTE_CHANGE | by, c);
}

void on_activate(GtkEntry *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    post_note(w, VX_NOTE_RETURN, w->type == VxWidgetType::Cell ? w->item : 0);
}

gboolean on_cell_click(GtkWidget *, GdkEventButton *e, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (e->button == 1) post_note(w, VX_NOTE_CLICK, w->item);
    return FALSE;
}

// Tab and Shift+Tab move the focus in the library's own order.
gboolean on_key(GtkWidget *, GdkEventKey *e, gpointer data)
{
    // Escape is told (it cancels the ready-made dialogs) and goes on to GTK.
    if (e->keyval == GDK_KEY_Escape && static_cast<VxWidget *>(data)->type != VxWidgetType::Cell) {
        post_note(static_cast<VxWidget *>(data), VX_NOTE_KEY, VX_KEY_ESCAPE);
        return FALSE;
    }
    if (e->keyval != GDK_KEY_Tab && e->keyval != GDK_KEY_ISO_Left_Tab && e->keyval != GDK_KEY_KP_Tab) return FALSE;
    const bool shift = (e->state & GDK_SHIFT_MASK) != 0 || e->keyval == GDK_KEY_ISO_Left_Tab;
    auto *w = static_cast<VxWidget *>(data);
    if (w->type == VxWidgetType::Cell) post_note(w, VX_NOTE_CELL_TAB | (shift ? VX_NOTE_SHIFT : 0), w->item);
    else post_note(w, VX_NOTE_KEY | (shift ? VX_NOTE_SHIFT : 0), '\t');
    return TRUE;
}

void on_menu_activate(GtkMenuItem *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (w->submenu == nullptr) post_note(w, VX_NOTE_CLICK, 1);
}

// A table's view scrolled by the user (GTK scrolls it itself, also to show
// the focused cell): the bar's thumb position 0..100 is the table's value,
// told to the library as the thumb's move, and its cells are traced at
// their new places.
void on_table_scrolled(GtkAdjustment *a, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    const double range = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
    const int32_t position =
        range > 0 ? std::clamp<int32_t>(std::lround(100.0 * gtk_adjustment_get_value(a) / range), 0, 100) : 0;
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(a), "vexlar-position")) == position + 1) return;
    g_object_set_data(G_OBJECT(a), "vexlar-position", GINT_TO_POINTER(position + 1));
    const bool vertical = a == gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w->widget));
    std::vector<VxWidget *> cells;
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
        w->value = position;
        cells = w->children;
    }
    post_note(w, VX_NOTE_SCROLL, VX_SCROLL_THUMB_POSITION | (vertical ? VX_SCROLL_VERTICAL_BAR : 0));
    for (VxWidget *c : cells) trace(c);
}

// The offset by which the library has scrolled a table's cells: their
// places in the GTK view stay those of the unscrolled grid, since GTK
// scrolls the view itself. Read off any cell but skip.
void library_offset(VxWidget *table, VxWidget *skip, int *ox, int *oy)
{
    *ox = *oy = 0;
    for (VxWidget *c : table->children) {
        if (c == skip || c->type != VxWidgetType::Cell || c->widget == nullptr) continue;
        GtkWidget *layout = gtk_widget_get_parent(c->widget);
        if (layout == nullptr || !GTK_IS_LAYOUT(layout)) continue;
        int cx = 0, cy = 0;
        gtk_container_child_get(GTK_CONTAINER(layout), c->widget, "x", &cx, "y", &cy, nullptr);
        *ox = cx - c->x;
        *oy = cy - c->y;
        return;
    }
}

// ---- Making widgets (on the toolkit thread) -----------------------------------------------

// Controls take the size the layout gives them, not the theme's larger
// minimum; a button's text keeps a narrow margin to its sides.
void install_css()
{
    static bool done = false;
    if (done) return;
    done = true;
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "window.vexlar entry, window.vexlar button { min-height: 0; min-width: 0;"
                                    " padding-top: 0; padding-bottom: 0; }"
                                    " window.vexlar button { padding-left: 2px; padding-right: 2px; }"
                                    " window.vexlar checkbutton { min-height: 0; padding-top: 0; padding-bottom: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// The em size at which font d's character cell (ascent and descent) is
// height pixels high: a widget font's height is its cell's, as the dialog
// settings give it, not its em. From the font's own proportions, taken at
// a size large enough that rounding does not matter. Toolkit thread only
// (its cache is not locked).
double em_for_cell(PangoContext *pc, PangoFontDescription *d, int height)
{
    static std::map<std::string, double> ratios;  // cell / em by font
    pango_font_description_unset_fields(d, PANGO_FONT_MASK_SIZE);
    gchar *name = pango_font_description_to_string(d);
    const std::string key = name;
    g_free(name);
    auto it = ratios.find(key);
    if (it == ratios.end()) {
        constexpr double kReference = 1000.0;
        pango_font_description_set_absolute_size(d, kReference * PANGO_SCALE);
        PangoFontMetrics *m = pango_context_get_metrics(pc, d, nullptr);
        const double cell = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
        pango_font_metrics_unref(m);
        it = ratios.emplace(key, cell > 0 ? cell / kReference : 1.0).first;
    }
    return height / it->second;
}

// The Pango font nearest to a request: the face, the height in pixels (0:
// the dialog font's own; above 0 the cell's height, below 0 the em's),
// bold and italic.
PangoFontDescription *font_of(PangoContext *pc, const VxFontSpec *font)
{
    PangoFontDescription *d = pango_font_description_copy(pango_context_get_font_description(pc));
    if (font == nullptr) return d;
    if (font->face != nullptr && *font->face != '\0') pango_font_description_set_family(d, font->face);
    pango_font_description_set_weight(d, font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (font->height > 0)
        pango_font_description_set_absolute_size(d, em_for_cell(pc, d, font->height) * PANGO_SCALE);
    else if (font->height < 0)
        pango_font_description_set_absolute_size(d, -double(font->height) * PANGO_SCALE);
    return d;
}

// The average character width and the height of a label's line in a font.
// The average character width and the height of a line in a font: a font
// of the font cache was scaled to a cell of its height; the dialog font
// (null) has the height of a label's line.
void measure(const VxFontSpec *font, int32_t *char_width, int32_t *line_height)
{
    GtkWidget *label = gtk_label_new("Xg");
    g_object_ref_sink(label);
    PangoContext *pc = gtk_widget_get_pango_context(label);
    PangoFontDescription *d = font_of(pc, font);
    PangoFontMetrics *m = pango_context_get_metrics(pc, d, nullptr);
    *char_width = static_cast<int32_t>(std::ceil(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
    pango_font_metrics_unref(m);
    if (font != nullptr && font->height > 0) {
        *line_height = font->height;
    } else {
        PangoLayout *layout = gtk_label_get_layout(GTK_LABEL(label));
        pango_layout_set_font_description(layout, d);
        int height = 0;
        pango_layout_get_pixel_size(layout, nullptr, &height);
        *line_height = height;
    }
    pango_font_description_free(d);
    g_object_unref(label);
}

void read_metrics()
{
    if (g_line_height > 0) return;
    // The dialog font's average character width, and the height of a line
    // as a label lays it out.
    measure(nullptr, &g_char_width, &g_line_height);
    if (g_char_width < 1) g_char_width = 8;
    if (g_line_height < 1) g_line_height = 16;
}

void make_dialog(VxWidget *d, const VxWidgetSpec *spec)
{
    install_css();
    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    d->widget = win;
    gtk_style_context_add_class(gtk_widget_get_style_context(win), "vexlar");
    gtk_window_set_title(GTK_WINDOW(win), valid_utf8(spec->text).c_str());
    gtk_window_move(GTK_WINDOW(win), spec->x, spec->y);
    gtk_window_set_resizable(GTK_WINDOW(win), (spec->style & VX_STYLE_FIXED_SIZE) == 0);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(win), box);
    // The menu bar is cut off where the window is narrower, and never
    // widens it: the client area alone decides the window's width.
    GtkWidget *bar = vx_gtk_place_new();
    gtk_widget_set_size_request(bar, 1, -1);
    d->menubar = gtk_menu_bar_new();
    gtk_fixed_put(GTK_FIXED(bar), d->menubar, 0, 0);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_widget_show(bar);
    d->fixed = vx_gtk_place_new();
    GtkWidget *client = d->fixed;
    if ((spec->style & VX_STYLE_SCROLL) != 0) {
        d->scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_container_add(GTK_CONTAINER(d->scrolled), d->fixed);
        client = d->scrolled;
    }
    gtk_widget_set_size_request(client, std::max(1, spec->width), std::max(1, spec->height));
    gtk_box_pack_start(GTK_BOX(box), client, TRUE, TRUE, 0);
    gtk_widget_show(box);
    gtk_widget_show(d->fixed);
    if (d->scrolled != nullptr) gtk_widget_show(d->scrolled);
    g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), d);
    g_signal_connect(win, "map-event", G_CALLBACK(on_map), d);
    g_signal_connect(win, "window-state-event", G_CALLBACK(on_window_state), d);
    g_signal_connect(client, "size-allocate", G_CALLBACK(on_client_allocate), d);
}

void place(VxWidget *w)
{
    VxWidget *d = w->dialog;
    gtk_widget_set_size_request(w->widget, std::max(1, w->width), std::max(1, w->height));
    gtk_fixed_put(GTK_FIXED(d->fixed), w->widget, w->x, w->y);
    g_signal_connect(w->widget, "size-allocate", G_CALLBACK(on_allocate), w);
    gtk_widget_show(w->widget);
}

float justification(uint32_t style) { return (style & VX_STYLE_CENTRE) != 0 ? 0.5f : (style & VX_STYLE_RIGHT) != 0 ? 1.0f : 0.0f; }

void make_control(VxWidget *w, const VxWidgetSpec *spec)
{
    const std::string valid = valid_utf8(spec->text);
    const char *text = valid.c_str();
    switch (w->type) {
    case VxWidgetType::Label:
        w->widget = gtk_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(w->widget), justification(w->style));
        gtk_label_set_ellipsize(GTK_LABEL(w->widget), PANGO_ELLIPSIZE_END);
        place(w);
        break;
    case VxWidgetType::PushButton:
        w->widget = gtk_button_new_with_label(text);
        vx_gtk_ellipsize(w->widget);
        g_signal_connect(w->widget, "clicked", G_CALLBACK(on_clicked), w);
        g_signal_connect(w->widget, "key-press-event", G_CALLBACK(on_key), w);
        place(w);
        break;
    case VxWidgetType::CheckButton:
        w->widget = gtk_check_button_new_with_label(text);
        vx_gtk_ellipsize(w->widget);
        g_signal_connect(w->widget, "toggled", G_CALLBACK(on_toggled), w);
        g_signal_connect(w->widget, "key-press-event", G_CALLBACK(on_key), w);
        place(w);
        break;
    case VxWidgetType::TextField: {
        w->widget = gtk_entry_new();
        GtkEntry *e = GTK_ENTRY(w->widget);
        gtk_entry_set_text(e, text);
        gtk_entry_set_visibility(e, (w->style & VX_STYLE_PASSWORD) == 0);
        gtk_editable_set_editable(GTK_EDITABLE(e), (w->style & VX_STYLE_READ_ONLY) == 0);
        gtk_entry_set_has_frame(e, (w->style & VX_STYLE_FRAME) != 0);
        gtk_entry_set_alignment(e, justification(w->style));
        // As narrow as the layout says, not the theme's width.
        gtk_entry_set_width_chars(e, 1);
        gtk_entry_verify_mask(w->widget, int((w->style & VX_STYLE_MASK_BITS) >> VX_STYLE_MASK_SHIFT), &w->setting);
        g_signal_connect(w->widget, "changed", G_CALLBACK(on_changed), w);
        g_signal_connect(w->widget, "activate", G_CALLBACK(on_activate), w);
        g_signal_connect(w->widget, "key-press-event", G_CALLBACK(on_key), w);
        place(w);
        break;
    }
    case VxWidgetType::Table: {
        w->widget = vx_gtk_table_new(1, 1, w->style);
        GtkScrolledWindow *sw = GTK_SCROLLED_WINDOW(w->widget);
        for (GtkAdjustment *a : {gtk_scrolled_window_get_hadjustment(sw), gtk_scrolled_window_get_vadjustment(sw)})
            g_signal_connect(a, "value-changed", G_CALLBACK(on_table_scrolled), w);
        place(w);
        break;
    }
    case VxWidgetType::Cell: {
        int ox = 0, oy = 0;
        library_offset(w->parent, w, &ox, &oy);
        w->widget = vx_gtk_cell_new(w->parent->widget, w->x + ox, w->y + oy, w->width, w->height, text, w->style);
        if (w->widget == nullptr) break;
        g_signal_connect(w->widget, "size-allocate", G_CALLBACK(on_allocate), w);
        g_signal_connect(w->widget, "changed", G_CALLBACK(on_changed), w);
        g_signal_connect(w->widget, "activate", G_CALLBACK(on_activate), w);
        g_signal_connect(w->widget, "key-press-event", G_CALLBACK(on_key), w);
        g_signal_connect(w->widget, "button-release-event", G_CALLBACK(on_cell_click), w);
        break;
    }
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem: {
        w->widget = gtk_menu_item_new_with_mnemonic(mnemonic(text).c_str());
        if (w->type == VxWidgetType::Menu) {
            w->submenu = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(w->widget), w->submenu);
        }
        GtkWidget *shell = w->parent->type == VxWidgetType::Menu ? w->parent->submenu : w->dialog->menubar;
        if (shell == nullptr) shell = w->dialog->menubar;
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), w->widget);
        g_signal_connect(w->widget, "activate", G_CALLBACK(on_menu_activate), w);
        g_signal_connect(w->widget, "size-allocate", G_CALLBACK(on_allocate), w);
        // A popup's entries get their place before their window is made.
        g_signal_connect(w->widget, "map", G_CALLBACK(on_entry_map), w);
        gtk_widget_show(w->widget);
        gtk_widget_show(w->dialog->menubar);
        break;
    }
    default:
        // Kinds still without a GTK control keep their state only.
        break;
    }
}

void forget(VxWidget *w)
{
    for (VxWidget *c : w->children) forget(c);
    g_alive.erase(w);
}

void delete_records(VxWidget *w)
{
    for (VxWidget *c : w->children) delete_records(c);
    if (w->settle != 0 && !gtk_display_lost()) g_source_remove(w->settle);
    delete w;
}

// ---- The table ---------------------------------------------------------------------

void tk_metrics(int32_t *char_width, int32_t *line_height)
{
    gtk_thread_call(read_metrics);
    if (char_width != nullptr) *char_width = g_char_width > 0 ? g_char_width : 8;
    if (line_height != nullptr) *line_height = g_line_height > 0 ? g_line_height : 16;
}

VxWidget *tk_create(const VxWidgetSpec *spec)
{
    const bool dialog = spec->type == VxWidgetType::Dialog;
    if (!dialog && !alive(spec->parent)) return nullptr;
    auto *w = new VxWidget{};
    w->type = spec->type;
    w->parent = dialog ? nullptr : spec->parent;
    w->dialog = dialog ? w : spec->parent->dialog;
    w->id = spec->id;
    w->item = spec->item;
    w->style = spec->style;
    w->x = spec->x;
    w->y = spec->y;
    w->width = spec->width;
    w->height = spec->height;
    w->text = spec->text != nullptr ? spec->text : "";
    w->events = dialog ? spec->events : nullptr;
    const bool made = gtk_thread_call([&] {
        w->setting = 1;
        if (dialog) make_dialog(w, spec);
        else make_control(w, spec);
        w->setting = 0;
    });
    if (!made) {
        delete w;
        return nullptr;
    }
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (w->parent != nullptr) w->parent->children.push_back(w);
    g_alive.insert(w);
    if (dialog) g_dialogs.push_back(w);
    return w;
}

void tk_destroy(VxWidget *w)
{
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
        if (w == nullptr || g_alive.count(w) == 0) return;
        forget(w);
        g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), w), g_dialogs.end());
        if (w->parent != nullptr) {
            auto &sib = w->parent->children;
            sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
        }
    }
    // After a loss the GTK objects are left as they are: only the records go.
    gtk_thread_call([w] {
        if (w->widget != nullptr) gtk_widget_destroy(w->widget);
    });
    if (gtk_display_lost()) {
        const std::lock_guard<std::mutex> hold(g_shadow);
        delete_records(w);
        return;
    }
    gtk_thread_call([w] { delete_records(w); });
}

void tk_set_text(VxWidget *w, const char *utf8)
{
    if (!alive(w)) return;
    const std::string text = valid_utf8(utf8);
    gtk_thread_call([w, &text] {
        if (!alive(w)) return;
        ++w->setting;
        switch (w->type) {
        case VxWidgetType::Label: gtk_label_set_text(GTK_LABEL(w->widget), text.c_str()); break;
        case VxWidgetType::PushButton:
        case VxWidgetType::CheckButton:
            gtk_button_set_label(GTK_BUTTON(w->widget), text.c_str());
            vx_gtk_ellipsize(w->widget);
            break;
        case VxWidgetType::Cell:
        case VxWidgetType::TextField: {
            // A text put back keeps the caret where it was, as far as the
            // text reaches.
            const int at = gtk_editable_get_position(GTK_EDITABLE(w->widget));
            gtk_entry_set_text(GTK_ENTRY(w->widget), text.c_str());
            gtk_editable_set_position(GTK_EDITABLE(w->widget), std::min<int>(at, g_utf8_strlen(text.c_str(), -1)));
            break;
        }
        case VxWidgetType::Dialog: gtk_window_set_title(GTK_WINDOW(w->widget), text.c_str()); break;
        case VxWidgetType::Menu:
        case VxWidgetType::MenuItem: gtk_menu_item_set_label(GTK_MENU_ITEM(w->widget), mnemonic(text.c_str()).c_str()); break;
        default: break;
        }
        --w->setting;
    });
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (g_alive.count(w) != 0 && w->type != VxWidgetType::TextField && w->type != VxWidgetType::Cell) w->text = text;
}

int32_t tk_get_text(VxWidget *w, char *buf, int32_t size)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (buf != nullptr && size > 0) buf[0] = '\0';
    if (w == nullptr || g_alive.count(w) == 0) return 0;
    if (buf != nullptr && size > 0) {
        std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(size - 1));
        while (n > 0 && n < w->text.size() && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(buf, w->text.data(), n);
        buf[n] = '\0';
    }
    return static_cast<int32_t>(std::min<std::size_t>(w->text.size(), INT32_MAX));
}

void tk_set_value(VxWidget *w, int32_t value)
{
    if (!alive(w)) return;
    {
        const std::lock_guard<std::mutex> hold(g_shadow);
        w->value = value;
    }
    if (w->type != VxWidgetType::CheckButton) return;
    gtk_thread_call([w, value] {
        ++w->setting;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->widget), value != 0);
        --w->setting;
    });
}

int32_t tk_get_value(VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    return w != nullptr && g_alive.count(w) != 0 ? w->value : 0;
}

void tk_set_items(VxWidget *w, const char *const *items, int32_t count)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (w == nullptr || g_alive.count(w) == 0) return;
    w->items.clear();
    for (int32_t i = 0; i < count; ++i) w->items.emplace_back(items[i] != nullptr ? items[i] : "");
    if (w->selection >= count) w->selection = -1;
}

void tk_set_selection(VxWidget *w, int32_t index)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (w != nullptr && g_alive.count(w) != 0) w->selection = index;
}

int32_t tk_get_selection(VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    return w != nullptr && g_alive.count(w) != 0 ? w->selection : -1;
}

void tk_set_enabled(VxWidget *w, bool enabled)
{
    if (!alive(w)) return;
    gtk_thread_call([w, enabled] {
        if (w->widget != nullptr) gtk_widget_set_sensitive(w->widget, enabled);
    });
}

void tk_set_visible(VxWidget *w, bool visible)
{
    if (!alive(w)) return;
    gtk_thread_call([w, visible] {
        if (w->widget == nullptr) return;
        if (w->type == VxWidgetType::Dialog && w->menubar != nullptr) {
            // A dialog without menus shows no empty bar.
            GList *entries = gtk_container_get_children(GTK_CONTAINER(w->menubar));
            if (entries == nullptr) gtk_widget_hide(w->menubar);
            g_list_free(entries);
        }
        gtk_widget_set_visible(w->widget, visible);
    });
}

void tk_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!alive(w)) return;
    gtk_thread_call([=] {
        w->x = x;
        w->y = y;
        w->width = width;
        w->height = height;
        if (w->type == VxWidgetType::Dialog) {
            gtk_window_move(GTK_WINDOW(w->widget), x, y);
            GtkWidget *client = w->scrolled != nullptr ? w->scrolled : w->fixed;
            gtk_widget_set_size_request(client, std::max(1, width), std::max(1, height));
            if (gtk_widget_get_visible(w->widget)) gtk_window_resize(GTK_WINDOW(w->widget), 1, 1);
        } else if (w->widget != nullptr && gtk_widget_get_parent(w->widget) == w->dialog->fixed) {
            gtk_fixed_move(GTK_FIXED(w->dialog->fixed), w->widget, x, y);
            gtk_widget_set_size_request(w->widget, std::max(1, width), std::max(1, height));
        }
    });
}

void tk_set_colours(VxWidget *w, int32_t background, int32_t text, uint8_t flags)
{
    if (!alive(w)) return;
    gtk_thread_call([=] { gtk_widget_colours(w->widget, background, text, flags); });
}

void tk_set_font(VxWidget *w, const VxFontSpec *font)
{
    if (!alive(w)) return;
    gtk_thread_call([w, font] {
        if (w->widget == nullptr) return;
        PangoFontDescription *d = font_of(gtk_widget_get_pango_context(w->widget), font);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_widget_override_font(w->widget, d);
        if (GtkWidget *child = GTK_IS_BIN(w->widget) ? gtk_bin_get_child(GTK_BIN(w->widget)) : nullptr)
            gtk_widget_override_font(child, d);
        G_GNUC_END_IGNORE_DEPRECATIONS
        pango_font_description_free(d);
    });
}

bool tk_font_measure(const VxFontSpec *font, int32_t *char_width, int32_t *line_height)
{
    int32_t cw = 0, lh = 0;
    if (!gtk_thread_call([&] { measure(font, &cw, &lh); }) || cw < 1 || lh < 1) return false;
    if (char_width != nullptr) *char_width = cw;
    if (line_height != nullptr) *line_height = lh;
    return true;
}

void tk_focus(VxWidget *w)
{
    if (!alive(w)) return;
    gtk_thread_call([w] {
        if (w->widget != nullptr) gtk_widget_grab_focus(w->widget);
    });
}

void on_box_response(GtkDialog *, int response, gpointer data)
{
    gtk_thread_finish(static_cast<std::shared_ptr<GtkAwaited> *>(data)->get(), response);
}

void free_box_answer(gpointer data, GClosure *) { delete static_cast<std::shared_ptr<GtkAwaited> *>(data); }

} // namespace

// The box is shown by one trip to the toolkit thread and the caller waits
// for its answer apart, while the toolkit thread's own loop goes on: no
// loop of GTK's nests in it, so a display lost meanwhile ends the thread as
// at any other time and lets the caller go. With the display gone the box
// cannot be asked: fallback, its default button, is the answer.

int32_t vx_gtk_show_box(const char *text, const char *caption, int32_t buttons, int32_t fallback, bool topmost)
{
    buttons &= VX_BOX_BUTTONS_MASK;
    const std::string t = valid_utf8(text), c = valid_utf8(caption);
    const bool has_cancel = buttons == VX_BOX_OK_CANCEL || buttons == VX_BOX_YES_NO_CANCEL;
    auto answer = std::make_shared<GtkAwaited>();
    GtkWidget *box = nullptr;
    const bool shown = gtk_thread_call([&] {
        box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", t.c_str());
        // Escape or the close box destroys the box after its answer: it is
        // kept until it is destroyed below.
        g_object_ref(box);
        gtk_window_set_title(GTK_WINDOW(box), c.c_str());
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        if (topmost) gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
        GtkDialog *dlg = GTK_DIALOG(box);
        switch (buttons) {
        case VX_BOX_OK_CANCEL:
            gtk_dialog_add_buttons(dlg, "_OK", VX_ANSWER_OK, "_Cancel", VX_ANSWER_CANCEL, nullptr);
            break;
        case VX_BOX_YES_NO: gtk_dialog_add_buttons(dlg, "_Yes", VX_ANSWER_YES, "_No", VX_ANSWER_NO, nullptr); break;
        case VX_BOX_YES_NO_CANCEL:
            gtk_dialog_add_buttons(dlg, "_Yes", VX_ANSWER_YES, "_No", VX_ANSWER_NO, "_Cancel", VX_ANSWER_CANCEL,
                                   nullptr);
            break;
        default: gtk_dialog_add_button(dlg, "_OK", VX_ANSWER_OK); break;
        }
        gtk_dialog_set_default_response(dlg, fallback);
        if (GtkWidget *def = gtk_dialog_get_widget_for_response(dlg, fallback)) gtk_widget_grab_focus(def);
        g_signal_connect_data(box, "response", G_CALLBACK(on_box_response), new std::shared_ptr<GtkAwaited>(answer),
                              free_box_answer, GConnectFlags(0));
        gtk_widget_show(box);
    });
    if (!shown || !gtk_thread_await(answer.get())) return fallback;
    gtk_thread_call([box] {
        gtk_widget_destroy(box);
        g_object_unref(box);
    });
    const int r = answer->value;
    if (r == VX_ANSWER_OK || r == VX_ANSWER_CANCEL || r == VX_ANSWER_YES || r == VX_ANSWER_NO) return r;
    // Closed without a button.
    if (has_cancel) return VX_ANSWER_CANCEL;
    return buttons == VX_BOX_YES_NO ? VX_ANSWER_NO : VX_ANSWER_OK;
}

namespace {

// After a loss every open dialog ends as by its close box.
void display_lost()
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    for (VxWidget *d : g_dialogs) post(d, VxEventKind::Close, 0, 0, 0);
}

bool start(const VxToolkitHost *host, char *why, std::size_t why_size)
{
    g_host = host;
    if (const char *path = std::getenv("VEXLAR_UI_TRACE"); path != nullptr && *path != '\0')
        g_trace = std::fopen(path, "a");
    gtk_set_lost_hook(display_lost);
    // Dialogs draw nothing through GL. Without it GDK also leaves no hook of
    // the GL library on its connection, which would hang the end of the
    // process once the display is lost. Set before the toolkit thread
    // exists, from the thread that opens the plug-in.
    setenv("GDK_GL", "disable", 0);
    return gtk_thread_start(why, why_size);
}

bool lost(bool ask_server) { return ask_server ? gtk_check_display() : gtk_display_lost(); }

// A table's grid lines (platform/gtk/table_gtk.cpp draws them).
void tk_set_grid(VxWidget *w, const int32_t *lines, int32_t count, int32_t content_width, int32_t content_height)
{
    if (!alive(w)) return;
    gtk_thread_call([=] {
        if (w->widget == nullptr) return;
        // The lines come scrolled as the library scrolled the cells; the view
        // holds them unscrolled.
        int ox = 0, oy = 0;
        library_offset(w, nullptr, &ox, &oy);
        std::vector<int32_t> shifted(lines, lines + (lines != nullptr && count > 0 ? 4 * std::size_t(count) : 0));
        for (std::size_t k = 0; k < shifted.size(); ++k) shifted[k] += k % 2 == 0 ? ox : oy;
        vx_gtk_table_set_grid(w->widget, shifted.data(), count, content_width, content_height);
    });
}

// Widget values: the items a list shows.
int32_t tk_item_count(VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    return w != nullptr && g_alive.count(w) != 0 ? static_cast<int32_t>(w->items.size()) : 0;
}

// Every member is set (the plug-in's chooser checks it).
const VxToolkit *table()
{
    static const VxToolkit t = [] {
        VxToolkit k{};
        k.name = "gtk";
        k.metrics = tk_metrics;
        k.create = tk_create;
        k.destroy = tk_destroy;
        k.set_text = tk_set_text;
        k.get_text = tk_get_text;
        k.set_value = tk_set_value;
        k.get_value = tk_get_value;
        k.set_items = tk_set_items;
        k.set_selection = tk_set_selection;
        k.get_selection = tk_get_selection;
        k.set_enabled = tk_set_enabled;
        k.set_visible = tk_set_visible;
        k.set_rect = tk_set_rect;
        k.set_colours = tk_set_colours;
        k.set_font = tk_set_font;
        k.focus = tk_focus;
        k.message_box = vx_gtk_message_box;
        k.font_measure = tk_font_measure;
        k.set_content_size = vx_gtk_set_content_size;
        k.set_backdrop = vx_gtk_set_backdrop;
        k.beep = vx_gtk_beep;
        gtk_widgets_extend(k);
        k.set_grid = tk_set_grid;
        k.item_count = tk_item_count;
        k.set_bars = vx_gtk_set_bars;
        gtk_frames_extend(k);
        return k;
    }();
    return &t;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const VxToolkitPlugin *vx_toolkit_plugin(void)
{
    static const VxToolkitPlugin plugin = {kVxToolkitInterface, table(), start, lost};
    return &plugin;
}

// For the parts kept in files of their own (platform/gtk/dialog_gtk.cpp).
bool vx_gtk_parts(VxWidget *w, VxGtkParts *out)
{
    const std::lock_guard<std::mutex> hold(g_shadow);
    if (w == nullptr || g_alive.count(w) == 0) return false;
    *out = VxGtkParts{w->widget, w->fixed, w->scrolled};
    return true;
}

// ---- For the plug-in's other widget files (platform/gtk/gtk_toolkit.h) ------------

GtkWidget *gtk_tk_control(VxWidget *w) { return w != nullptr ? w->widget : nullptr; }

void gtk_tk_attach(VxWidget *w, GtkWidget *control, bool place_it)
{
    if (w->widget != nullptr && w->widget != control) gtk_widget_destroy(w->widget);
    w->widget = control;
    if (place_it) place(w);
}

void gtk_tk_post(VxWidget *w, int32_t note, int32_t c) { post_note(w, note, c); }

void gtk_tk_trace(VxWidget *w, const char *what, int32_t a, int32_t b)
{
    if (g_trace == nullptr || w == nullptr) return;
    std::fprintf(g_trace, "%d %s %d %d\n", w->id, what, a, b);
    std::fflush(g_trace);
}
