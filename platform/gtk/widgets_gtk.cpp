// The GTK controls of the widget kinds beyond labels, buttons, text fields
// and menus: image labels and buttons (GtkImage), scrolled texts
// (GtkTextView), lists (GtkTreeView), drop-down lists (GtkComboBoxText),
// scales (GtkScrollbar), radio buttons, the widgets the library paints
// (GtkDrawingArea: draw widgets, progress bars, separators; and the faces
// of push buttons), menu separators and image entries, tooltips, scale
// ranges, and menus placed before a sibling.
//
// The table of toolkit_gtk.cpp is wrapped member by member: each wrapper
// serves its own kinds and hands the others to the member it replaced.
// Each widget gets a record here besides its record there; what a control
// last reported (value, selection, text) is kept in it, so reading needs no
// trip to the toolkit thread.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gtk/gtk_toolkit.h"

namespace {

struct Extra {
    VxWidget *self = nullptr;
    VxWidgetType type{};
    VxWidget *parent = nullptr, *dialog = nullptr;
    std::vector<VxWidget *> children;  // guarded by g_lock
    uint32_t style = 0;
    int32_t item = 0, width = 0, height = 0;
    // Reported state (guarded by g_lock).
    int32_t value = 0, selection = -1, range_min = 0, range_max = 0;
    std::string text, tooltip;
    // Toolkit thread only.
    int setting = 0;             // inside a program's change
    std::atomic<bool> image{false};  // a label shown as its picture
    bool face = false;           // a button showing a painted face over it
    bool pressed = false, dragged = false;  // a scale's button is down; its thumb was moved
    GtkWidget *inner = nullptr;  // the text or tree view inside a scrolled window
    GtkListStore *store = nullptr;
    GtkAdjustment *adjustment = nullptr;
    cairo_surface_t *picture = nullptr;
    // Dialogs: the radio button made last, to join a box's next one.
    VxWidget *last_radio = nullptr;
    int32_t last_radio_item = -1;
};

VxToolkit g_base;  // the members this file wraps, as they were
std::mutex g_lock;
std::unordered_map<VxWidget *, Extra *> g_extra;

Extra *extra(VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto it = g_extra.find(w);
    return it != g_extra.end() ? it->second : nullptr;
}

bool is(const Extra *e, VxWidgetType t) { return e != nullptr && e->type == t; }

bool painted(VxWidgetType t)
{
    return t == VxWidgetType::Draw || t == VxWidgetType::ProgressBar || t == VxWidgetType::Separator;
}

std::string valid_utf8(const char *text)
{
    if (text == nullptr) return std::string();
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar *made = g_utf8_make_valid(text, -1);
    std::string out = made;
    g_free(made);
    return out;
}

// A copy of R, G, B, A rows as a surface cairo paints unchanged.
cairo_surface_t *surface_of(const uint8_t *rgba, int32_t width, int32_t height)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *from = rgba + static_cast<std::size_t>(y) * width * 4;
        auto *to = reinterpret_cast<uint32_t *>(data + static_cast<std::size_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x, from += 4) {
            // Premultiplied, as cairo keeps it.
            const uint32_t a = from[3];
            const uint32_t r = from[0] * a / 255, g = from[1] * a / 255, b = from[2] * a / 255;
            to[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// ---- Signals (toolkit thread) ---------------------------------------------------

gboolean on_draw_picture(GtkWidget *, cairo_t *cr, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    if (e->picture == nullptr) return FALSE;
    // Clear pixels leave the dialog's background.
    cairo_save(cr);
    cairo_set_source_surface(cr, e->picture, 0, 0);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(e->picture), cairo_image_surface_get_height(e->picture));
    cairo_fill(cr);
    cairo_restore(cr);
    return FALSE;
}

gboolean on_draw_press(GtkWidget *, GdkEventButton *ev, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    if (ev->type == GDK_BUTTON_PRESS && ev->button == 1) gtk_tk_post(e->self, VX_NOTE_CLICK, 1);
    return TRUE;
}

gboolean on_wheel(GtkWidget *, GdkEventScroll *ev, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    int32_t delta = 0;
    if (ev->direction == GDK_SCROLL_UP) delta = 1;
    else if (ev->direction == GDK_SCROLL_DOWN) delta = -1;
    else if (ev->direction == GDK_SCROLL_SMOOTH && ev->delta_y != 0) delta = ev->delta_y < 0 ? 1 : -1;
    if (delta != 0) gtk_tk_post(e->self, VX_NOTE_WHEEL, delta);
    return TRUE;
}

void on_radio_toggled(GtkToggleButton *b, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    const bool on = gtk_toggle_button_get_active(b) != 0;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->value = on ? 1 : 0;
    }
    // The box's other buttons are set by the library.
    if (on && e->setting == 0) gtk_tk_post(e->self, VX_NOTE_CLICK, e->item);
}

void on_list_changed(GtkTreeSelection *sel, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    GtkTreeModel *model = nullptr;
    GtkTreeIter it;
    int32_t index = -1;
    if (gtk_tree_selection_get_selected(sel, &model, &it)) {
        GtkTreePath *path = gtk_tree_model_get_path(model, &it);
        index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->selection = index;
    }
    if (e->setting == 0 && index >= 0) gtk_tk_post(e->self, VX_NOTE_SELECT, index);
}

// Escape in a list is told as in the other controls (it cancels the
// ready-made list dialog) and goes on to GTK.
gboolean on_list_key(GtkWidget *, GdkEventKey *ev, gpointer data)
{
    if (ev->keyval == GDK_KEY_Escape) gtk_tk_post(static_cast<Extra *>(data)->self, VX_NOTE_KEY, VX_KEY_ESCAPE);
    return FALSE;
}

void on_combo_changed(GtkComboBox *combo, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    const int32_t index = gtk_combo_box_get_active(combo);
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->selection = index;
    }
    if (e->setting == 0 && index >= 0) gtk_tk_post(e->self, VX_NOTE_SELECT, index);
}

void on_text_changed(GtkTextBuffer *buffer, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gchar *text = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->text = text;
    }
    g_free(text);
    if (e->setting != 0) return;
    gtk_tk_post(e->self, VX_NOTE_UPDATE, 0);
    gtk_tk_post(e->self, VX_NOTE_CHANGE, 0);
}

// A scale: the thumb dragged reports its track while the button is down,
// its position once released, and every scroll ends with the end of
// scroll: the order a scroll bar's owner expects.
gboolean on_scale_change(GtkRange *, GtkScrollType scroll, gdouble value, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    if (e->setting != 0) return FALSE;
    int32_t code = vx_gtk_scroll_code(scroll);
    bool moves = false;  // GTK moves the thumb itself
    switch (scroll) {
    case GTK_SCROLL_JUMP: {
        int32_t top = 0, moved_to = 0;
        {
            const std::lock_guard<std::mutex> hold(g_lock);
            top = std::max(e->range_max, 0);
            const double v = std::isfinite(value) ? std::round(value) : 0.0;
            e->value = moved_to = static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(top)));
        }
        gtk_tk_trace(e->self, "value", moved_to, 0);
        code = e->pressed ? VX_SCROLL_THUMB_TRACK : VX_SCROLL_THUMB_POSITION;
        if (e->pressed) e->dragged = true;
        moves = true;
        break;
    }
    default:
        if (code < 0) return TRUE;
    }
    gtk_tk_post(e->self, VX_NOTE_SCROLL, code);
    // Without a button held (keys, the wheel) the scroll ends at once.
    if (!e->pressed) gtk_tk_post(e->self, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    // The library puts the thumb where a step leads.
    return moves ? FALSE : TRUE;
}

gboolean on_scale_press(GtkWidget *, GdkEventButton *ev, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    if (ev->type == GDK_BUTTON_PRESS) {
        e->pressed = true;
        e->dragged = false;
    }
    return FALSE;
}

gboolean on_scale_release(GtkWidget *, GdkEventButton *, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    if (!e->pressed) return FALSE;
    e->pressed = false;
    if (e->dragged) gtk_tk_post(e->self, VX_NOTE_SCROLL, VX_SCROLL_THUMB_POSITION);
    e->dragged = false;
    gtk_tk_post(e->self, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    return FALSE;
}

// GTK gives a scroll bar no keys and no focus (only its scale has key
// bindings): the scale takes the focus when clicked and its keys here, as
// the steps of the owner's scroll codes. Tab goes on in the library's order.
gboolean on_scale_key(GtkWidget *, GdkEventKey *ev, gpointer data)
{
    auto *e = static_cast<Extra *>(data);
    int32_t code = -1;
    switch (ev->keyval) {
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: code = VX_SCROLL_START; break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: code = VX_SCROLL_END; break;
    case GDK_KEY_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Up: code = VX_SCROLL_LINE_BACK; break;
    case GDK_KEY_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Down: code = VX_SCROLL_LINE_ON; break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: code = VX_SCROLL_PAGE_BACK; break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: code = VX_SCROLL_PAGE_ON; break;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: {
        const bool shift = (ev->state & GDK_SHIFT_MASK) != 0 || ev->keyval == GDK_KEY_ISO_Left_Tab;
        gtk_tk_post(e->self, VX_NOTE_KEY | (shift ? VX_NOTE_SHIFT : 0), '\t');
        return TRUE;
    }
    default: return FALSE;
    }
    gtk_tk_post(e->self, VX_NOTE_SCROLL, code);
    gtk_tk_post(e->self, VX_NOTE_SCROLL, VX_SCROLL_DONE);
    return TRUE;
}

// ---- Making the controls (toolkit thread) --------------------------------------------------

GtkWidget *scrolled(Extra *e, GtkWidget *inner)
{
    GtkWidget *s = gtk_scrolled_window_new(nullptr, nullptr);
    const GtkPolicyType shown = (e->style & VX_STYLE_KEEP_BARS) != 0 ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), (e->style & VX_STYLE_HSCROLL) != 0 ? shown : GTK_POLICY_NEVER,
                                   (e->style & VX_STYLE_SCROLL) != 0 ? shown : GTK_POLICY_NEVER);
    if ((e->style & VX_STYLE_FRAME) != 0) gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(s), inner);
    gtk_widget_show(inner);
    e->inner = inner;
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

void build(Extra *e, const VxWidgetSpec *spec, int32_t line_height)
{
    VxWidget *w = e->self;
    const std::string text = valid_utf8(spec->text);
    switch (e->type) {
    case VxWidgetType::TextArea: {
        GtkWidget *view = gtk_text_view_new();
        const bool read_only = (e->style & VX_STYLE_READ_ONLY) != 0;
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), !read_only);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), !read_only);
        GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        gtk_text_buffer_set_text(buffer, text.c_str(), -1);
        g_signal_connect(buffer, "changed", G_CALLBACK(on_text_changed), e);
        gtk_tk_attach(w, scrolled(e, view), true);
        break;
    }
    case VxWidgetType::List: {
        e->store = gtk_list_store_new(1, G_TYPE_STRING);
        GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(e->store));
        g_object_unref(e->store);  // the view holds it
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
        g_signal_connect(sel, "changed", G_CALLBACK(on_list_changed), e);
        g_signal_connect(tree, "key-press-event", G_CALLBACK(on_list_key), e);
        // The horizontal bar scrolls across the longest item.
        gtk_tk_attach(w, scrolled(e, tree), true);
        break;
    }
    case VxWidgetType::DropList: {
        GtkWidget *combo = gtk_combo_box_text_new();
        vx_gtk_ellipsize(combo);
        g_signal_connect(combo, "changed", G_CALLBACK(on_combo_changed), e);
        gtk_tk_attach(w, combo, true);
        // Closed, the control is one field high; GTK opens its list itself.
        gtk_widget_set_size_request(combo, std::max(1, e->width), std::max(1, std::min(e->height, line_height * 3 / 2)));
        break;
    }
    case VxWidgetType::Scale: {
        e->adjustment = gtk_adjustment_new(0, 0, 0, 1, 10, 0);
        const bool vertical = (e->style & VX_STYLE_VERTICAL) != 0;
        GtkWidget *bar =
            gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, e->adjustment);
        g_signal_connect(bar, "change-value", G_CALLBACK(on_scale_change), e);
        g_signal_connect(bar, "button-press-event", G_CALLBACK(on_scale_press), e);
        g_signal_connect(bar, "button-release-event", G_CALLBACK(on_scale_release), e);
        gtk_widget_set_can_focus(bar, TRUE);
        g_signal_connect(bar, "key-press-event", G_CALLBACK(on_scale_key), e);
        gtk_tk_attach(w, bar, true);
        break;
    }
    case VxWidgetType::RadioButton: {
        // A box's buttons come one after another, numbered from 0.
        Extra *d = extra(e->dialog);
        GtkWidget *group = nullptr;
        if (d != nullptr && e->item > 0 && d->last_radio_item == e->item - 1 && extra(d->last_radio) != nullptr)
            group = gtk_tk_control(d->last_radio);
        GtkWidget *radio = gtk_radio_button_new_with_label_from_widget(
            group != nullptr ? GTK_RADIO_BUTTON(group) : nullptr, text.c_str());
        vx_gtk_ellipsize(radio);
        if (d != nullptr) {
            d->last_radio = w;
            d->last_radio_item = e->item;
        }
        g_signal_connect(radio, "toggled", G_CALLBACK(on_radio_toggled), e);
        // The first button of a group is checked by GTK, not the user.
        const std::lock_guard<std::mutex> hold(g_lock);
        e->value = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio)) ? 1 : 0;
        gtk_tk_attach(w, radio, true);
        break;
    }
    case VxWidgetType::Draw:
    case VxWidgetType::ProgressBar:
    case VxWidgetType::Separator: {
        GtkWidget *area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(on_draw_picture), e);
        if (e->type == VxWidgetType::Draw) {
            gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
            g_signal_connect(area, "button-press-event", G_CALLBACK(on_draw_press), e);
            g_signal_connect(area, "scroll-event", G_CALLBACK(on_wheel), e);
            // Scroll bars around the picture (platform/gtk/draw_gtk.cpp).
            if ((e->style & VX_STYLE_SCROLL) != 0) {
                gtk_tk_attach(w, vx_gtk_draw_with_bars(w, area, e->width, e->height), true);
                break;
            }
        }
        gtk_tk_attach(w, area, true);
        break;
    }
    case VxWidgetType::MenuSeparator: {
        GtkWidget *shell = nullptr;
        if (Extra *p = extra(e->parent); p != nullptr && p->type == VxWidgetType::Menu)
            shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(gtk_tk_control(e->parent)));
        if (shell == nullptr) break;
        GtkWidget *line = gtk_separator_menu_item_new();
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), line);
        gtk_widget_show(line);
        gtk_tk_attach(w, line, false);
        if (spec->before != nullptr) move_before(line, gtk_tk_control(spec->before));
        break;
    }
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem:
        if (spec->before != nullptr) move_before(gtk_tk_control(w), gtk_tk_control(spec->before));
        break;
    default: break;
    }
}

// ---- Pictures (toolkit thread) ---------------------------------------------------------

// A menu entry with its image before its caption.
void menu_image(GtkWidget *item, cairo_surface_t *s)
{
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(item));
    GtkWidget *box = nullptr, *image = nullptr;
    if (child != nullptr && GTK_IS_BOX(child)) {
        box = child;
        GList *parts = gtk_container_get_children(GTK_CONTAINER(box));
        if (parts != nullptr && GTK_IS_IMAGE(parts->data)) image = GTK_WIDGET(parts->data);
        g_list_free(parts);
    } else {
        box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        if (child != nullptr) {
            g_object_ref(child);
            gtk_container_remove(GTK_CONTAINER(item), child);
            gtk_box_pack_end(GTK_BOX(box), child, TRUE, TRUE, 0);
            g_object_unref(child);
        }
        gtk_container_add(GTK_CONTAINER(item), box);
        gtk_widget_show(box);
    }
    if (image == nullptr) {
        image = gtk_image_new();
        gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
        gtk_widget_show(image);
    }
    gtk_image_set_from_surface(GTK_IMAGE(image), s);
}

void show_picture(Extra *e, cairo_surface_t *s)
{
    VxWidget *w = e->self;
    GtkWidget *control = gtk_tk_control(w);
    if (control == nullptr) {
        cairo_surface_destroy(s);
        return;
    }
    const int pw = cairo_image_surface_get_width(s), ph = cairo_image_surface_get_height(s);
    switch (e->type) {
    case VxWidgetType::Label: {
        if (!e->image) {
            // The label becomes its picture, at the top, on the side it
            // is justified to.
            GtkWidget *image = gtk_image_new();
            const float x = (e->style & VX_STYLE_CENTRE) != 0 ? 0.5f : (e->style & VX_STYLE_RIGHT) != 0 ? 1.0f : 0.0f;
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_misc_set_alignment(GTK_MISC(image), x, 0.0f);
            G_GNUC_END_IGNORE_DEPRECATIONS
            const char *tip = gtk_widget_get_tooltip_text(control);
            if (tip != nullptr) gtk_widget_set_tooltip_text(image, tip);
            g_free(const_cast<char *>(tip));
            // The label's own colours (platform/gtk/colours_gtk.cpp keeps
            // them as a provider on the widget) go with it.
            if (auto *css = static_cast<GtkStyleProvider *>(g_object_get_data(G_OBJECT(control), "vexlar-colours"))) {
                gtk_style_context_add_provider(gtk_widget_get_style_context(image), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
                g_object_set_data_full(G_OBJECT(image), "vexlar-colours", g_object_ref(css), g_object_unref);
            }
            const bool sensitive = gtk_widget_get_sensitive(control), visible = gtk_widget_get_visible(control);
            gtk_tk_attach(w, image, true);
            gtk_widget_set_sensitive(image, sensitive);
            gtk_widget_set_visible(image, visible);
            e->image = true;
            control = image;
        }
        gtk_image_set_from_surface(GTK_IMAGE(control), s);
        cairo_surface_destroy(s);
        return;
    }
    case VxWidgetType::PushButton:
        if (pw == e->width && ph == e->height) {
            // The library's face of the button, over GTK's own.
            if (!e->face) {
                g_signal_connect_after(control, "draw", G_CALLBACK(on_draw_picture), e);
                e->face = true;
            }
            break;
        }
        // An icon or image on the button.
        gtk_button_set_label(GTK_BUTTON(control), "");
        gtk_button_set_image(GTK_BUTTON(control), gtk_image_new_from_surface(s));
        gtk_button_set_always_show_image(GTK_BUTTON(control), TRUE);
        cairo_surface_destroy(s);
        return;
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem:
        menu_image(control, s);
        cairo_surface_destroy(s);
        return;
    default:
        if (!painted(e->type)) {
            cairo_surface_destroy(s);
            return;
        }
        break;
    }
    if (e->picture != nullptr) cairo_surface_destroy(e->picture);
    e->picture = s;
    gtk_widget_queue_draw(control);
}

// ---- The wrapped and added members --------------------------------------------------------

std::atomic<int32_t> g_line_height{0};

VxWidget *x_create(const VxWidgetSpec *spec)
{
    if (g_line_height.load() == 0) {
        int32_t lh = 0;
        g_base.metrics(nullptr, &lh);
        g_line_height.store(lh);
    }
    VxWidget *w = g_base.create(spec);
    if (w == nullptr) return nullptr;
    auto *e = new Extra;
    e->self = w;
    e->type = spec->type;
    e->style = spec->style;
    e->item = spec->item;
    e->width = spec->width;
    e->height = spec->height;
    e->text = spec->text != nullptr ? spec->text : "";
    if (spec->type == VxWidgetType::Dialog) {
        e->dialog = w;
    } else {
        e->parent = spec->parent;
        Extra *p = extra(spec->parent);
        e->dialog = p != nullptr ? p->dialog : nullptr;
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_extra[w] = e;
        if (const auto it = g_extra.find(e->parent); e->parent != nullptr && it != g_extra.end())
            it->second->children.push_back(w);
    }
    const int32_t lh = g_line_height;
    gtk_thread_call([e, spec, lh] { build(e, spec, lh); });
    return w;
}

void x_destroy(VxWidget *w)
{
    std::vector<Extra *> gone;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // The widget and all below it.
        std::vector<VxWidget *> todo{w};
        while (!todo.empty()) {
            VxWidget *v = todo.back();
            todo.pop_back();
            const auto it = g_extra.find(v);
            if (it == g_extra.end()) continue;
            gone.push_back(it->second);
            todo.insert(todo.end(), it->second->children.begin(), it->second->children.end());
            g_extra.erase(it);
        }
        if (!gone.empty()) {
            if (const auto p = g_extra.find(gone.front()->parent); gone.front()->parent != nullptr && p != g_extra.end()) {
                auto &sib = p->second->children;
                sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
            }
        }
    }
    g_base.destroy(w);
    // The controls are gone: nothing draws with the pictures any more.
    for (Extra *e : gone) {
        if (e->picture != nullptr) cairo_surface_destroy(e->picture);
        delete e;
    }
}

void x_set_text(VxWidget *w, const char *utf8)
{
    Extra *e = extra(w);
    if (e == nullptr) return g_base.set_text(w, utf8);
    const std::string text = valid_utf8(utf8);
    if (e->type == VxWidgetType::TextArea || e->type == VxWidgetType::RadioButton ||
        (e->type == VxWidgetType::Label && e->image)) {
        {
            const std::lock_guard<std::mutex> hold(g_lock);
            e->text = text;
        }
        gtk_thread_call([e, &text] {
            GtkWidget *control = gtk_tk_control(e->self);
            ++e->setting;
            if (e->type == VxWidgetType::TextArea && e->inner != nullptr)
                gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->inner)), text.c_str(), -1);
            else if (e->type == VxWidgetType::RadioButton && control != nullptr) {
                gtk_button_set_label(GTK_BUTTON(control), text.c_str());
                vx_gtk_ellipsize(control);
            }
            --e->setting;
        });
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->text = text;
    }
    g_base.set_text(w, utf8);
    // A painted button's face follows from the library's next picture.
}

bool own_text(const Extra *e)
{
    return e != nullptr && (e->type == VxWidgetType::TextArea || e->type == VxWidgetType::RadioButton ||
                            (e->type == VxWidgetType::Label && e->image));
}

int32_t copy_out(const std::string &s, char *buf, int32_t size)
{
    if (buf != nullptr && size > 0) {
        std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        std::memcpy(buf, s.data(), n);
        buf[n] = '\0';
    }
    return static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
}

int32_t x_get_text(VxWidget *w, char *buf, int32_t size)
{
    Extra *e = extra(w);
    if (!own_text(e)) return g_base.get_text(w, buf, size);
    const std::lock_guard<std::mutex> hold(g_lock);
    return copy_out(e->text, buf, size);
}

void x_set_value(VxWidget *w, int32_t value)
{
    Extra *e = extra(w);
    if (!is(e, VxWidgetType::Scale) && !is(e, VxWidgetType::RadioButton)) return g_base.set_value(w, value);
    // A scale's thumb that the user drags stays under the pointer: the
    // library puts back each position it reads, and one read before the
    // pointer moved on would pull the thumb back, and end the drag there.
    bool dragged = false;
    const bool ran = gtk_thread_call([e, value, &dragged] {
        if (e->type == VxWidgetType::Scale && e->pressed && e->dragged) {
            dragged = true;
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(g_lock);
            e->value = value;
        }
        ++e->setting;
        if (e->adjustment != nullptr) gtk_adjustment_set_value(e->adjustment, value);
        else if (GtkWidget *control = gtk_tk_control(e->self); control != nullptr && value != 0)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control), TRUE);
        --e->setting;
    });
    if (ran && dragged) return;
    // GTK keeps one button of a group checked; the value said is kept.
    const std::lock_guard<std::mutex> hold(g_lock);
    e->value = value;
}

int32_t x_get_value(VxWidget *w)
{
    Extra *e = extra(w);
    if (!is(e, VxWidgetType::Scale) && !is(e, VxWidgetType::RadioButton)) return g_base.get_value(w);
    const std::lock_guard<std::mutex> hold(g_lock);
    return e->value;
}

bool has_items(const Extra *e) { return is(e, VxWidgetType::List) || is(e, VxWidgetType::DropList); }

void x_set_items(VxWidget *w, const char *const *items, int32_t count)
{
    g_base.set_items(w, items, count);
    Extra *e = extra(w);
    if (!has_items(e)) return;
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) texts.push_back(valid_utf8(items[i]));
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (e->selection >= count) e->selection = -1;
    }
    gtk_thread_call([e, &texts] {
        GtkWidget *control = gtk_tk_control(e->self);
        if (control == nullptr) return;
        ++e->setting;
        if (e->store != nullptr && e->inner != nullptr) {
            // Filled apart from the view, which then lays it out once.
            GtkTreeView *tree = GTK_TREE_VIEW(e->inner);
            g_object_ref(e->store);
            gtk_tree_view_set_model(tree, nullptr);
            gtk_list_store_clear(e->store);
            for (const std::string &t : texts)
                gtk_list_store_insert_with_values(e->store, nullptr, -1, 0, t.c_str(), -1);
            gtk_tree_view_set_model(tree, GTK_TREE_MODEL(e->store));
            g_object_unref(e->store);
            // The horizontal extent: as wide as the longest item (by its
            // bytes), so that the horizontal bar reaches its end.
            std::size_t longest = 0;
            for (std::size_t k = 1; k < texts.size(); ++k)
                if (texts[k].size() > texts[longest].size()) longest = k;
            int extent = 1;
            if ((e->style & VX_STYLE_HSCROLL) != 0 && !texts.empty()) {
                PangoLayout *layout = gtk_widget_create_pango_layout(e->inner, texts[longest].c_str());
                pango_layout_get_pixel_size(layout, &extent, nullptr);
                g_object_unref(layout);
                extent += 12;  // the cell's padding and the row's margins
            }
            gtk_tree_view_column_set_fixed_width(gtk_tree_view_get_column(tree, 0), std::max(extent, 1));
        } else {
            GtkComboBoxText *combo = GTK_COMBO_BOX_TEXT(control);
            gtk_combo_box_text_remove_all(combo);
            for (const std::string &t : texts) gtk_combo_box_text_append_text(combo, t.c_str());
        }
        --e->setting;
    });
}

void x_set_selection(VxWidget *w, int32_t index)
{
    g_base.set_selection(w, index);
    Extra *e = extra(w);
    if (!has_items(e)) return;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->selection = index;
    }
    gtk_thread_call([e, index] {
        GtkWidget *control = gtk_tk_control(e->self);
        if (control == nullptr) return;
        ++e->setting;
        if (e->inner != nullptr) {
            GtkTreeView *tree = GTK_TREE_VIEW(e->inner);
            GtkTreeSelection *sel = gtk_tree_view_get_selection(tree);
            if (index < 0) {
                gtk_tree_selection_unselect_all(sel);
            } else {
                GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
                gtk_tree_selection_select_path(sel, path);
                gtk_tree_view_scroll_to_cell(tree, path, nullptr, FALSE, 0, 0);
                gtk_tree_path_free(path);
            }
        } else {
            gtk_combo_box_set_active(GTK_COMBO_BOX(control), index);
        }
        --e->setting;
    });
    const std::lock_guard<std::mutex> hold(g_lock);
    e->selection = index;
}

int32_t x_get_selection(VxWidget *w)
{
    Extra *e = extra(w);
    if (!has_items(e)) return g_base.get_selection(w);
    const std::lock_guard<std::mutex> hold(g_lock);
    return e->selection;
}

void x_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Extra *e = extra(w);
    if (e != nullptr) {
        e->width = width;
        e->height = height;
    }
    if (is(e, VxWidgetType::DropList)) height = std::min(height, g_line_height * 3 / 2);
    g_base.set_rect(w, x, y, width, height);
}

void x_set_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    Extra *e = extra(w);
    if (e == nullptr || rgba == nullptr || width < 1 || height < 1 || width > 32767 || height > 32767) return;
    cairo_surface_t *s = surface_of(rgba, width, height);
    if (s == nullptr) return;
    if (!gtk_thread_call([e, s] { show_picture(e, s); })) cairo_surface_destroy(s);
}

void x_set_range(VxWidget *w, int32_t minimum, int32_t maximum)
{
    Extra *e = extra(w);
    if (e == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->range_min = minimum;
        e->range_max = maximum;
    }
    if (e->type != VxWidgetType::Scale) return;
    gtk_thread_call([e, minimum, maximum] {
        ++e->setting;
        gtk_adjustment_configure(e->adjustment, std::clamp<double>(gtk_adjustment_get_value(e->adjustment), minimum,
                                                                   std::max(minimum, maximum)),
                                 minimum, std::max(minimum, maximum), 1, 10, 0);
        --e->setting;
        gtk_tk_trace(e->self, "range", minimum, maximum);
    });
}

void x_get_range(VxWidget *w, int32_t *minimum, int32_t *maximum)
{
    Extra *e = extra(w);
    const std::lock_guard<std::mutex> hold(g_lock);
    if (minimum != nullptr) *minimum = e != nullptr ? e->range_min : 0;
    if (maximum != nullptr) *maximum = e != nullptr ? e->range_max : 0;
}

void x_set_tooltip(VxWidget *w, const char *utf8)
{
    Extra *e = extra(w);
    if (e == nullptr) return;
    const std::string tip = valid_utf8(utf8);
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        e->tooltip = tip;
    }
    gtk_thread_call([e, &tip] {
        if (GtkWidget *control = gtk_tk_control(e->self); control != nullptr)
            gtk_widget_set_tooltip_text(control, tip.empty() ? nullptr : tip.c_str());
    });
}

int32_t x_get_tooltip(VxWidget *w, char *buf, int32_t size)
{
    Extra *e = extra(w);
    const std::lock_guard<std::mutex> hold(g_lock);
    if (e == nullptr) return copy_out(std::string(), buf, size);
    return copy_out(e->tooltip, buf, size);
}

// The opened list of a drop-down list: as wide as the control, or as the
// width asked for when that is wider. GTK sizes the list (a menu) to the
// control each time it opens it, and fixes the size once the list is
// placed: the width asked for is given as the menu is shown, in between.
constexpr const char *kDropWidth = "vexlar-drop-width";

GtkWidget *drop_menu(GtkWidget *combo)
{
    AtkObject *a = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
    return a != nullptr && GTK_IS_ACCESSIBLE(a) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(a)) : nullptr;
}

void on_drop_menu_show(GtkWidget *menu, gpointer)
{
    const int width = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(menu), kDropWidth)) - 1;
    int own = -1;
    gtk_widget_get_size_request(menu, &own, nullptr);
    if (width > own) gtk_widget_set_size_request(menu, width, -1);
}

void x_set_drop_width(VxWidget *w, int32_t width)
{
    Extra *e = extra(w);
    if (!is(e, VxWidgetType::DropList)) return;
    gtk_thread_call([e, width] {
        GtkWidget *combo = gtk_tk_control(e->self);
        GtkWidget *menu = combo != nullptr ? drop_menu(combo) : nullptr;
        if (menu == nullptr) return;
        GObject *o = G_OBJECT(menu);
        if (g_object_get_data(o, kDropWidth) == nullptr)
            g_signal_connect(menu, "show", G_CALLBACK(on_drop_menu_show), nullptr);
        // Kept one higher: a width of 0 still marks the handler connected.
        g_object_set_data(o, kDropWidth, GINT_TO_POINTER(std::max(width, 0) + 1));
    });
}

} // namespace

bool gtk_tk_known(VxWidget *w) { return extra(w) != nullptr; }

void gtk_widgets_extend(VxToolkit &k)
{
    g_base = k;
    k.create = x_create;
    k.destroy = x_destroy;
    k.set_text = x_set_text;
    k.get_text = x_get_text;
    k.set_value = x_set_value;
    k.get_value = x_get_value;
    k.set_items = x_set_items;
    k.set_selection = x_set_selection;
    k.get_selection = x_get_selection;
    k.set_rect = x_set_rect;
    k.set_picture = x_set_picture;
    k.set_range = x_set_range;
    k.get_range = x_get_range;
    k.set_tooltip = x_set_tooltip;
    k.get_tooltip = x_get_tooltip;
    k.file_dialog = gtk_file_dialog;
    k.set_drop_width = x_set_drop_width;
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
