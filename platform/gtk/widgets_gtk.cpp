// The GTK controls of the widget kinds, made on the toolkit thread with
// their signals: labels (GtkLabel), push, check and radio buttons, text
// fields (GtkEntry, with the verify mask checked as text is typed),
// scrolled texts (GtkTextView), lists (GtkTreeView), drop-down lists
// (GtkComboBoxText), scales (GtkScrollbar), tables and their cells
// (platform/gtk/table_gtk.cpp), the widgets the library paints
// (GtkDrawingArea: draw widgets, progress bars, separators), and menus,
// menu entries and menu separators in the dialog's menu bar.
//
// A signal of what the user did is posted as a note to the dialog's
// thread; a value it changes goes into the widget's record first. While a
// program's change runs (the record's setting) a control's signals tell
// nothing.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/gtk/mask_gtk.h"
#include "platform/gtk/table_gtk.h"

namespace {

using Hold = std::lock_guard<std::mutex>;

// ---- Signals of labels, buttons, text fields, tables and menus -------------------

void on_allocate(GtkWidget *, GdkRectangle *, gpointer data) { vx_gtk_trace(static_cast<VxWidget *>(data)); }

void on_entry_map(GtkWidget *, gpointer data) { vx_gtk_trace(static_cast<VxWidget *>(data)); }

void on_clicked(GtkWidget *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (w->setting == 0) vx_gtk_post_note(w, VX_NOTE_CLICK, 1);
}

void on_toggled(GtkToggleButton *b, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    {
        const Hold hold(vx_gtk_lock());
        w->value = gtk_toggle_button_get_active(b) ? 1 : 0;
    }
    if (w->setting == 0) vx_gtk_post_note(w, VX_NOTE_CLICK, 1);
}

void on_changed(GtkEditable *e, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    {
        const Hold hold(vx_gtk_lock());
        w->text = gtk_entry_get_text(GTK_ENTRY(e));
    }
    const int32_t by = w->setting != 0 ? VX_NOTE_BY_PROGRAM : 0;
    // A table's cell tells its place in the table.
    const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
    vx_gtk_post_note(w, VX_NOTE_UPDATE | by, c);
    vx_gtk_post_note(w, VX_NOTE_CHANGE | by, c);
}

void on_activate(GtkEntry *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    vx_gtk_post_note(w, VX_NOTE_RETURN, w->type == VxWidgetType::Cell ? w->item : 0);
}

gboolean on_cell_click(GtkWidget *, GdkEventButton *e, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (e->button == 1) vx_gtk_post_note(w, VX_NOTE_CLICK, w->item);
    return FALSE;
}

// Tab and Shift+Tab move the focus in the library's own order.
gboolean on_key(GtkWidget *, GdkEventKey *e, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    // Escape is told (it cancels the ready-made dialogs) and goes on to GTK.
    if (e->keyval == GDK_KEY_Escape && w->type != VxWidgetType::Cell) {
        vx_gtk_post_note(w, VX_NOTE_KEY, VX_KEY_ESCAPE);
        return FALSE;
    }
    if (e->keyval != GDK_KEY_Tab && e->keyval != GDK_KEY_ISO_Left_Tab && e->keyval != GDK_KEY_KP_Tab) return FALSE;
    const bool shift = (e->state & GDK_SHIFT_MASK) != 0 || e->keyval == GDK_KEY_ISO_Left_Tab;
    if (w->type == VxWidgetType::Cell) vx_gtk_post_note(w, VX_NOTE_CELL_TAB | (shift ? VX_NOTE_SHIFT : 0), w->item);
    else vx_gtk_post_note(w, VX_NOTE_KEY | (shift ? VX_NOTE_SHIFT : 0), '\t');
    return TRUE;
}

void on_menu_activate(GtkMenuItem *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (w->submenu == nullptr) vx_gtk_post_note(w, VX_NOTE_CLICK, 1);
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
        const Hold hold(vx_gtk_lock());
        w->value = position;
        cells = w->children;
    }
    vx_gtk_post_note(w, VX_NOTE_SCROLL, VX_SCROLL_THUMB_POSITION | (vertical ? VX_SCROLL_VERTICAL_BAR : 0));
    for (VxWidget *c : cells) vx_gtk_trace(c);
}

// ---- Signals of painted widgets, radio buttons, lists and scrolled texts ------------

gboolean on_draw_press(GtkWidget *, GdkEventButton *ev, gpointer data)
{
    if (ev->type == GDK_BUTTON_PRESS && ev->button == 1)
        vx_gtk_post_note(static_cast<VxWidget *>(data), VX_NOTE_CLICK, 1);
    return TRUE;
}

gboolean on_wheel(GtkWidget *, GdkEventScroll *ev, gpointer data)
{
    int32_t delta = 0;
    if (ev->direction == GDK_SCROLL_UP) delta = 1;
    else if (ev->direction == GDK_SCROLL_DOWN) delta = -1;
    else if (ev->direction == GDK_SCROLL_SMOOTH && ev->delta_y != 0) delta = ev->delta_y < 0 ? 1 : -1;
    if (delta != 0) vx_gtk_post_note(static_cast<VxWidget *>(data), VX_NOTE_WHEEL, delta);
    return TRUE;
}

void on_radio_toggled(GtkToggleButton *b, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    const bool on = gtk_toggle_button_get_active(b) != 0;
    {
        const Hold hold(vx_gtk_lock());
        w->value = on ? 1 : 0;
    }
    // The box's other buttons are set by the library.
    if (on && w->setting == 0) vx_gtk_post_note(w, VX_NOTE_CLICK, w->item);
}

void on_list_changed(GtkTreeSelection *sel, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    GtkTreeModel *model = nullptr;
    GtkTreeIter it;
    int32_t index = -1;
    if (gtk_tree_selection_get_selected(sel, &model, &it)) {
        GtkTreePath *path = gtk_tree_model_get_path(model, &it);
        index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    {
        const Hold hold(vx_gtk_lock());
        w->selection = index;
    }
    if (w->setting == 0 && index >= 0) vx_gtk_post_note(w, VX_NOTE_SELECT, index);
}

// Escape in a list is told as in the other controls (it cancels the
// ready-made list dialog) and goes on to GTK.
gboolean on_list_key(GtkWidget *, GdkEventKey *ev, gpointer data)
{
    if (ev->keyval == GDK_KEY_Escape) vx_gtk_post_note(static_cast<VxWidget *>(data), VX_NOTE_KEY, VX_KEY_ESCAPE);
    return FALSE;
}

void on_combo_changed(GtkComboBox *combo, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    const int32_t index = gtk_combo_box_get_active(combo);
    {
        const Hold hold(vx_gtk_lock());
        w->selection = index;
    }
    if (w->setting == 0 && index >= 0) vx_gtk_post_note(w, VX_NOTE_SELECT, index);
}

void on_text_changed(GtkTextBuffer *buffer, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gchar *text = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
    {
        const Hold hold(vx_gtk_lock());
        w->text = text;
    }
    g_free(text);
    if (w->setting != 0) return;
    vx_gtk_post_note(w, VX_NOTE_UPDATE, 0);
    vx_gtk_post_note(w, VX_NOTE_CHANGE, 0);
}

// ---- Signals of scales ---------------------------------------------------------------

// A scale: the thumb dragged reports its track while the button is down,
// its position once released, and every scroll ends with the end of
// scroll: the order a scroll bar's owner expects.
gboolean on_scale_change(GtkRange *, GtkScrollType scroll, gdouble value, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (w->setting != 0) return FALSE;
    int32_t code = vx_gtk_scroll_code(scroll);
    bool moves = false;  // GTK moves the thumb itself
    switch (scroll) {
    case GTK_SCROLL_JUMP: {
        int32_t top = 0, moved_to = 0;
        {
            const Hold hold(vx_gtk_lock());
            top = std::max(w->range_max, 0);
            const double v = std::isfinite(value) ? std::round(value) : 0.0;
            w->value = moved_to = static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(top)));
        }
        vx_gtk_trace_value(w, "value", moved_to, 0);
        code = w->pressed ? VX_SCROLL_THUMB_TRACK : VX_SCROLL_THUMB_POSITION;
        if (w->pressed) w->dragged = true;
        moves = true;
        break;
    }
    default:
        if (code < 0) return TRUE;
    }
    vx_gtk_post_note(w, VX_NOTE_SCROLL, code);
    // Without a button held (keys, the wheel) the scroll ends at once.
    if (!w->pressed) vx_gtk_post_note(w, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    // The library puts the thumb where a step leads.
    return moves ? FALSE : TRUE;
}

gboolean on_scale_press(GtkWidget *, GdkEventButton *ev, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (ev->type == GDK_BUTTON_PRESS) {
        w->pressed = true;
        w->dragged = false;
    }
    return FALSE;
}

gboolean on_scale_release(GtkWidget *, GdkEventButton *, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (!w->pressed) return FALSE;
    w->pressed = false;
    if (w->dragged) vx_gtk_post_note(w, VX_NOTE_SCROLL, VX_SCROLL_THUMB_POSITION);
    w->dragged = false;
    vx_gtk_post_note(w, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    return FALSE;
}

// The scroll code of a key on a scale, -1 for none.
int32_t scale_key_code(guint keyval)
{
    switch (keyval) {
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return VX_SCROLL_START;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return VX_SCROLL_END;
    case GDK_KEY_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Up: return VX_SCROLL_LINE_BACK;
    case GDK_KEY_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Down: return VX_SCROLL_LINE_ON;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return VX_SCROLL_PAGE_BACK;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return VX_SCROLL_PAGE_ON;
    default: return -1;
    }
}

// GTK gives a scroll bar no keys and no focus (only its scale has key
// bindings): the scale takes the focus when clicked and its keys here, as
// the steps of the owner's scroll codes. Tab goes on in the library's order.
gboolean on_scale_key(GtkWidget *, GdkEventKey *ev, gpointer data)
{
    auto *w = static_cast<VxWidget *>(data);
    if (ev->keyval == GDK_KEY_Tab || ev->keyval == GDK_KEY_KP_Tab || ev->keyval == GDK_KEY_ISO_Left_Tab) {
        const bool shift = (ev->state & GDK_SHIFT_MASK) != 0 || ev->keyval == GDK_KEY_ISO_Left_Tab;
        vx_gtk_post_note(w, VX_NOTE_KEY | (shift ? VX_NOTE_SHIFT : 0), '\t');
        return TRUE;
    }
    const int32_t code = scale_key_code(ev->keyval);
    if (code < 0) return FALSE;
    vx_gtk_post_note(w, VX_NOTE_SCROLL, code);
    vx_gtk_post_note(w, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    return TRUE;
}

// ---- Making the controls (toolkit thread) ------------------------------------------------

void place(VxWidget *w)
{
    VxWidget *d = w->dialog;
    gtk_widget_set_size_request(w->widget, std::max(1, w->width), std::max(1, w->height));
    gtk_fixed_put(GTK_FIXED(d->fixed), w->widget, w->x, w->y);
    g_signal_connect(w->widget, "size-allocate", G_CALLBACK(on_allocate), w);
    gtk_widget_show(w->widget);
}

// inner in a scrolled window with the scroll bars and frame of w's style.
GtkWidget *scrolled(VxWidget *w, GtkWidget *inner)
{
    GtkWidget *s = gtk_scrolled_window_new(nullptr, nullptr);
    const GtkPolicyType shown = (w->style & VX_STYLE_KEEP_BARS) != 0 ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), (w->style & VX_STYLE_HSCROLL) != 0 ? shown : GTK_POLICY_NEVER,
                                   (w->style & VX_STYLE_SCROLL) != 0 ? shown : GTK_POLICY_NEVER);
    if ((w->style & VX_STYLE_FRAME) != 0) gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(s), inner);
    gtk_widget_show(inner);
    w->inner = inner;
    return s;
}

// A menu or menu entry goes before its sibling.
void move_before(GtkWidget *item, GtkWidget *sibling)
{
    GtkWidget *shell = gtk_widget_get_parent(item);
    if (shell == nullptr || sibling == nullptr || gtk_widget_get_parent(sibling) != shell) return;
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    const int at = g_list_index(children, sibling);
    g_list_free(children);
    if (at < 0) return;
    g_object_ref(item);
    gtk_container_remove(GTK_CONTAINER(shell), item);
    gtk_menu_shell_insert(GTK_MENU_SHELL(shell), item, at);
    g_object_unref(item);
}

GtkWidget *control_of(const VxWidget *w) { return w != nullptr ? w->widget : nullptr; }

void make_label(VxWidget *w, const char *text)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), vx_gtk_justification(w->style));
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    vx_gtk_attach(w, label, true);
}

void make_button(VxWidget *w, GtkWidget *button, GCallback on_press, const char *press)
{
    vx_gtk_ellipsize(button);
    g_signal_connect(button, press, on_press, w);
    g_signal_connect(button, "key-press-event", G_CALLBACK(on_key), w);
    vx_gtk_attach(w, button, true);
}

void make_radio_button(VxWidget *w, const char *text)
{
    // A box's buttons come one after another, numbered from 0.
    VxWidget *d = w->dialog;
    GtkWidget *group = nullptr;
    if (w->item > 0 && d->last_radio_item == w->item - 1 && vx_gtk_alive(d->last_radio))
        group = control_of(d->last_radio);
    GtkWidget *radio =
        gtk_radio_button_new_with_label_from_widget(group != nullptr ? GTK_RADIO_BUTTON(group) : nullptr, text);
    vx_gtk_ellipsize(radio);
    d->last_radio = w;
    d->last_radio_item = w->item;
    g_signal_connect(radio, "toggled", G_CALLBACK(on_radio_toggled), w);
    {
        // The first button of a group is checked by GTK, not the user.
        const Hold hold(vx_gtk_lock());
        w->value = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio)) ? 1 : 0;
    }
    vx_gtk_attach(w, radio, true);
}

void make_text_field(VxWidget *w, const char *text)
{
    GtkWidget *entry = gtk_entry_new();
    GtkEntry *e = GTK_ENTRY(entry);
    gtk_entry_set_text(e, text);
    gtk_entry_set_visibility(e, (w->style & VX_STYLE_PASSWORD) == 0);
    gtk_editable_set_editable(GTK_EDITABLE(e), (w->style & VX_STYLE_READ_ONLY) == 0);
    gtk_entry_set_has_frame(e, (w->style & VX_STYLE_FRAME) != 0);
    gtk_entry_set_alignment(e, vx_gtk_justification(w->style));
    // As narrow as the layout says, not the theme's width.
    gtk_entry_set_width_chars(e, 1);
    vx_gtk_entry_verify_mask(entry, int((w->style & VX_STYLE_MASK_BITS) >> VX_STYLE_MASK_SHIFT), &w->setting);
    g_signal_connect(entry, "changed", G_CALLBACK(on_changed), w);
    g_signal_connect(entry, "activate", G_CALLBACK(on_activate), w);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(on_key), w);
    vx_gtk_attach(w, entry, true);
}

void make_text_area(VxWidget *w, const char *text)
{
    GtkWidget *view = gtk_text_view_new();
    const bool read_only = (w->style & VX_STYLE_READ_ONLY) != 0;
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), !read_only);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), !read_only);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(buffer, text, -1);
    g_signal_connect(buffer, "changed", G_CALLBACK(on_text_changed), w);
    vx_gtk_attach(w, scrolled(w, view), true);
}

void make_list(VxWidget *w)
{
    w->store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(w->store));
    g_object_unref(w->store);  // the view holds it
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
    // Every row is as high as the first, and the column as wide as the
    // list says: a long list is shown without measuring each row.
    GtkCellRenderer *cell = gtk_cell_renderer_text_new();
    GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes("", cell, "text", 0, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_expand(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree), TRUE);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
    gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
    g_signal_connect(sel, "changed", G_CALLBACK(on_list_changed), w);
    g_signal_connect(tree, "key-press-event", G_CALLBACK(on_list_key), w);
    // The horizontal bar scrolls across the longest item.
    vx_gtk_attach(w, scrolled(w, tree), true);
}

void make_drop_list(VxWidget *w)
{
    GtkWidget *combo = gtk_combo_box_text_new();
    vx_gtk_ellipsize(combo);
    g_signal_connect(combo, "changed", G_CALLBACK(on_combo_changed), w);
    vx_gtk_attach(w, combo, true);
    // Closed, the control is one field high; GTK opens its list itself.
    gtk_widget_set_size_request(combo, std::max(1, w->width),
                                std::max(1, std::min(w->height, vx_gtk_line_height() * 3 / 2)));
}

void make_scale(VxWidget *w)
{
    w->adjustment = gtk_adjustment_new(0, 0, 0, 1, 10, 0);
    const bool vertical = (w->style & VX_STYLE_VERTICAL) != 0;
    GtkWidget *bar = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, w->adjustment);
    g_signal_connect(bar, "change-value", G_CALLBACK(on_scale_change), w);
    g_signal_connect(bar, "button-press-event", G_CALLBACK(on_scale_press), w);
    g_signal_connect(bar, "button-release-event", G_CALLBACK(on_scale_release), w);
    gtk_widget_set_can_focus(bar, TRUE);
    g_signal_connect(bar, "key-press-event", G_CALLBACK(on_scale_key), w);
    vx_gtk_attach(w, bar, true);
}

void make_table(VxWidget *w)
{
    GtkWidget *table = vx_gtk_table_new(1, 1, w->style);
    GtkScrolledWindow *sw = GTK_SCROLLED_WINDOW(table);
    for (GtkAdjustment *a : {gtk_scrolled_window_get_hadjustment(sw), gtk_scrolled_window_get_vadjustment(sw)})
        g_signal_connect(a, "value-changed", G_CALLBACK(on_table_scrolled), w);
    vx_gtk_attach(w, table, true);
}

// A cell stands in its table's view, not in the dialog's box.
void make_cell(VxWidget *w, const char *text)
{
    int ox = 0, oy = 0;
    vx_gtk_table_offset(w->parent, w, &ox, &oy);
    w->widget = vx_gtk_cell_new(w->parent->widget, w->x + ox, w->y + oy, w->width, w->height, text, w->style);
    if (w->widget == nullptr) return;
    g_signal_connect(w->widget, "size-allocate", G_CALLBACK(on_allocate), w);
    g_signal_connect(w->widget, "changed", G_CALLBACK(on_changed), w);
    g_signal_connect(w->widget, "activate", G_CALLBACK(on_activate), w);
    g_signal_connect(w->widget, "key-press-event", G_CALLBACK(on_key), w);
    g_signal_connect(w->widget, "button-release-event", G_CALLBACK(on_cell_click), w);
}

// Draw widgets, progress bars and separators show what the library paints.
void make_painted(VxWidget *w)
{
    GtkWidget *area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(vx_gtk_draw_picture), w);
    if (w->type == VxWidgetType::Draw) {
        gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
        g_signal_connect(area, "button-press-event", G_CALLBACK(on_draw_press), w);
        g_signal_connect(area, "scroll-event", G_CALLBACK(on_wheel), w);
        // Scroll bars around the picture (platform/gtk/draw_gtk.cpp).
        if ((w->style & VX_STYLE_SCROLL) != 0) {
            vx_gtk_attach(w, vx_gtk_draw_with_bars(w, area, w->width, w->height), true);
            return;
        }
    }
    vx_gtk_attach(w, area, true);
}

// A menu goes into the menu bar or into its parent menu's popup.
void make_menu_entry(VxWidget *w, const char *text, VxWidget *before)
{
    w->widget = gtk_menu_item_new_with_mnemonic(vx_gtk_mnemonic(text).c_str());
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
    if (before != nullptr) move_before(w->widget, control_of(before));
}

void make_menu_separator(VxWidget *w, VxWidget *before)
{
    GtkWidget *shell = nullptr;
    if (w->parent->type == VxWidgetType::Menu) shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w->parent->widget));
    if (shell == nullptr) return;
    GtkWidget *line = gtk_separator_menu_item_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), line);
    gtk_widget_show(line);
    vx_gtk_attach(w, line, false);
    if (before != nullptr) move_before(line, control_of(before));
}

} // namespace

void vx_gtk_make_control(VxWidget *w, const VxWidgetSpec *spec)
{
    const std::string valid = vx_gtk_utf8(spec->text);
    const char *text = valid.c_str();
    switch (w->type) {
    case VxWidgetType::Label: make_label(w, text); break;
    case VxWidgetType::PushButton:
        make_button(w, gtk_button_new_with_label(text), G_CALLBACK(on_clicked), "clicked");
        break;
    case VxWidgetType::CheckButton:
        make_button(w, gtk_check_button_new_with_label(text), G_CALLBACK(on_toggled), "toggled");
        break;
    case VxWidgetType::RadioButton: make_radio_button(w, text); break;
    case VxWidgetType::TextField: make_text_field(w, text); break;
    case VxWidgetType::TextArea: make_text_area(w, text); break;
    case VxWidgetType::List: make_list(w); break;
    case VxWidgetType::DropList: make_drop_list(w); break;
    case VxWidgetType::Scale: make_scale(w); break;
    case VxWidgetType::Table: make_table(w); break;
    case VxWidgetType::Cell: make_cell(w, text); break;
    case VxWidgetType::Draw:
    case VxWidgetType::ProgressBar:
    case VxWidgetType::Separator: make_painted(w); break;
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem: make_menu_entry(w, text, spec->before); break;
    case VxWidgetType::MenuSeparator: make_menu_separator(w, spec->before); break;
    case VxWidgetType::Dialog:
    case VxWidgetType::Container: break;  // no control of their own
    }
}

void vx_gtk_attach(VxWidget *w, GtkWidget *control, bool place_it)
{
    if (w->widget != nullptr && w->widget != control) gtk_widget_destroy(w->widget);
    w->widget = control;
    if (place_it) place(w);
}

void vx_gtk_table_offset(VxWidget *table, VxWidget *skip, int *ox, int *oy)
{
    *ox = *oy = 0;
    for (VxWidget *c : table->children) {
        if (c == skip || c->type != VxWidgetType::Cell || c->widget == nullptr) continue;
        // A cell's box stands at the corner of the table's grid.
        GtkWidget *box = gtk_widget_get_parent(c->widget);
        if (box == nullptr || !GTK_IS_FIXED(box)) continue;
        int cx = 0, cy = 0;
        gtk_container_child_get(GTK_CONTAINER(box), c->widget, "x", &cx, "y", &cy, nullptr);
        *ox = cx - c->x;
        *oy = cy - c->y;
        return;
    }
}

int32_t vx_gtk_scroll_code(int gtk_scroll_type)
{
    switch (static_cast<GtkScrollType>(gtk_scroll_type)) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT: return VX_SCROLL_LINE_BACK;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT: return VX_SCROLL_LINE_ON;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT: return VX_SCROLL_PAGE_BACK;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT: return VX_SCROLL_PAGE_ON;
    case GTK_SCROLL_START: return VX_SCROLL_START;
    case GTK_SCROLL_END: return VX_SCROLL_END;
    default: return -1;
    }
}

std::string vx_gtk_utf8(const char *text)
{
    if (text == nullptr) return std::string();
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar *made = g_utf8_make_valid(text, -1);
    std::string out = made;
    g_free(made);
    return out;
}

std::string vx_gtk_mnemonic(const char *text)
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

float vx_gtk_justification(uint32_t style)
{
    return (style & VX_STYLE_CENTRE) != 0 ? 0.5f : (style & VX_STYLE_RIGHT) != 0 ? 1.0f : 0.0f;
}
