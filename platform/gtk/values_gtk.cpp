// The GTK toolkit's texts, values, list items and selections, scale ranges,
// tooltips, the width of a drop-down list's opened list, and table grids.
//
// A setter keeps the value in the widget's record and shows it on the
// toolkit thread, where the control's signals then tell nothing (the
// record's setting), except a program's text change, which notifies as
// the user's does. A getter reads the record alone.
#include <gtk/gtk.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/gtk/table_gtk.h"

namespace {

using Hold = std::lock_guard<std::mutex>;

// Scrolled texts, radio buttons and labels shown as their picture keep
// their text here; the other kinds' texts come back from their controls.
bool text_kept_apart(const VxWidget *w)
{
    return w->type == VxWidgetType::TextArea || w->type == VxWidgetType::RadioButton ||
           (w->type == VxWidgetType::Label && w->image);
}

// Toolkit thread, inside a program's change.
void show_text(VxWidget *w, const std::string &text)
{
    switch (w->type) {
    case VxWidgetType::Label: gtk_label_set_text(GTK_LABEL(w->widget), text.c_str()); break;
    case VxWidgetType::PushButton:
    case VxWidgetType::CheckButton:
    case VxWidgetType::RadioButton:
        if (w->widget == nullptr) break;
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
    case VxWidgetType::TextArea:
        if (w->inner == nullptr) break;
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w->inner)), text.c_str(), -1);
        break;
    case VxWidgetType::Dialog: gtk_window_set_title(GTK_WINDOW(w->widget), text.c_str()); break;
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem:
        gtk_menu_item_set_label(GTK_MENU_ITEM(w->widget), vx_gtk_mnemonic(text.c_str()).c_str());
        break;
    default: break;
    }
}

bool has_items(const VxWidget *w) { return w->type == VxWidgetType::List || w->type == VxWidgetType::DropList; }

// A list's items into its control (toolkit thread, inside a program's
// change).
void show_items(VxWidget *w, const std::vector<std::string> &texts)
{
    if (w->store == nullptr || w->inner == nullptr) {
        GtkComboBoxText *combo = GTK_COMBO_BOX_TEXT(w->widget);
        gtk_combo_box_text_remove_all(combo);
        for (const std::string &t : texts) gtk_combo_box_text_append_text(combo, t.c_str());
        return;
    }
    // Filled apart from the view, which then lays it out once.
    GtkTreeView *tree = GTK_TREE_VIEW(w->inner);
    g_object_ref(w->store);
    gtk_tree_view_set_model(tree, nullptr);
    gtk_list_store_clear(w->store);
    for (const std::string &t : texts) gtk_list_store_insert_with_values(w->store, nullptr, -1, 0, t.c_str(), -1);
    gtk_tree_view_set_model(tree, GTK_TREE_MODEL(w->store));
    g_object_unref(w->store);
    // The horizontal extent: as wide as the longest item (by its bytes), so
    // that the horizontal bar reaches its end.
    std::size_t longest = 0;
    for (std::size_t k = 1; k < texts.size(); ++k)
        if (texts[k].size() > texts[longest].size()) longest = k;
    int extent = 1;
    if ((w->style & VX_STYLE_HSCROLL) != 0 && !texts.empty()) {
        PangoLayout *layout = gtk_widget_create_pango_layout(w->inner, texts[longest].c_str());
        pango_layout_get_pixel_size(layout, &extent, nullptr);
        g_object_unref(layout);
        extent += 12;  // the cell's padding and the row's margins
    }
    gtk_tree_view_column_set_fixed_width(gtk_tree_view_get_column(tree, 0), std::max(extent, 1));
}

// A list's selection into its control (toolkit thread, inside a program's
// change).
void show_selection(VxWidget *w, int32_t index)
{
    if (w->inner == nullptr) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(w->widget), index);
        return;
    }
    GtkTreeView *tree = GTK_TREE_VIEW(w->inner);
    GtkTreeSelection *sel = gtk_tree_view_get_selection(tree);
    if (index < 0) {
        gtk_tree_selection_unselect_all(sel);
        return;
    }
    GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_view_scroll_to_cell(tree, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

// A scale's thumb, or a radio button checked (toolkit thread). A scale's
// thumb that the user drags stays under the pointer: the library puts back
// each position it reads, and one read before the pointer moved on would
// pull the thumb back, and end the drag there. False for such a thumb.
bool show_position(VxWidget *w, int32_t value)
{
    if (w->type == VxWidgetType::Scale && w->pressed && w->dragged) return false;
    {
        const Hold hold(vx_gtk_lock());
        w->value = value;
    }
    ++w->setting;
    if (w->adjustment != nullptr) gtk_adjustment_set_value(w->adjustment, value);
    else if (w->widget != nullptr && value != 0) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->widget), TRUE);
    --w->setting;
    return true;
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

} // namespace

// ---- Tooltips --------------------------------------------------------------------------

void vx_gtk_set_tooltip(VxWidget *w, const char *utf8)
{
    const std::string tip = vx_gtk_utf8(utf8);
    {
        const Hold hold(vx_gtk_lock());
        if (!vx_gtk_alive_locked(w)) return;
        w->tooltip = tip;
    }
    vx_gtk_thread_call([w, &tip] {
        if (w->widget != nullptr) gtk_widget_set_tooltip_text(w->widget, tip.empty() ? nullptr : tip.c_str());
    });
}

int32_t vx_gtk_get_tooltip(VxWidget *w, char *buf, int32_t size)
{
    const Hold hold(vx_gtk_lock());
    if (!vx_gtk_alive_locked(w)) return vx_widget_copy_text(std::string(), buf, size);
    return vx_widget_copy_text(w->tooltip, buf, size);
}

// ---- Texts and values --------------------------------------------------------------------

void vx_gtk_set_text(VxWidget *w, const char *utf8)
{
    if (!vx_gtk_alive(w)) return;
    const std::string text = vx_gtk_utf8(utf8);
    if (text_kept_apart(w)) {
        {
            const Hold hold(vx_gtk_lock());
            w->text = text;
        }
        vx_gtk_thread_call([w, &text] {
            ++w->setting;
            // A label shown as its picture keeps its text for later.
            if (w->type != VxWidgetType::Label) show_text(w, text);
            --w->setting;
        });
        return;
    }
    vx_gtk_thread_call([w, &text] {
        if (!vx_gtk_alive(w)) return;
        ++w->setting;
        show_text(w, text);
        --w->setting;
    });
    // A text field's or cell's text is what its control reported.
    const Hold hold(vx_gtk_lock());
    if (vx_gtk_alive_locked(w) && w->type != VxWidgetType::TextField && w->type != VxWidgetType::Cell) w->text = text;
}

int32_t vx_gtk_get_text(VxWidget *w, char *buf, int32_t size)
{
    const Hold hold(vx_gtk_lock());
    if (!vx_gtk_alive_locked(w)) return vx_widget_copy_text(std::string(), buf, size);
    return vx_widget_copy_text(w->text, buf, size);
}

void vx_gtk_set_value(VxWidget *w, int32_t value)
{
    if (!vx_gtk_alive(w)) return;
    if (w->type == VxWidgetType::Scale || w->type == VxWidgetType::RadioButton) {
        bool shown = true;
        const bool ran = vx_gtk_thread_call([w, value, &shown] { shown = show_position(w, value); });
        if (ran && !shown) return;
        // GTK keeps one button of a group checked; the value said is kept.
        const Hold hold(vx_gtk_lock());
        w->value = value;
        return;
    }
    {
        const Hold hold(vx_gtk_lock());
        w->value = value;
    }
    if (w->type != VxWidgetType::CheckButton) return;
    vx_gtk_thread_call([w, value] {
        ++w->setting;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->widget), value != 0);
        --w->setting;
    });
}

int32_t vx_gtk_get_value(VxWidget *w)
{
    const Hold hold(vx_gtk_lock());
    return vx_gtk_alive_locked(w) ? w->value : 0;
}

// ---- Lists and drop-down lists ------------------------------------------------------------

void vx_gtk_set_items(VxWidget *w, const char *const *items, int32_t count)
{
    {
        const Hold hold(vx_gtk_lock());
        if (!vx_gtk_alive_locked(w)) return;
        vx_widget_record_items(w, items, count);
    }
    if (!has_items(w)) return;
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) texts.push_back(vx_gtk_utf8(items[i]));
    vx_gtk_thread_call([w, &texts] {
        if (w->widget == nullptr) return;
        ++w->setting;
        show_items(w, texts);
        --w->setting;
    });
}

int32_t vx_gtk_item_count(VxWidget *w)
{
    const Hold hold(vx_gtk_lock());
    return vx_gtk_alive_locked(w) ? static_cast<int32_t>(w->items.size()) : 0;
}

void vx_gtk_set_selection(VxWidget *w, int32_t index)
{
    {
        const Hold hold(vx_gtk_lock());
        if (!vx_gtk_alive_locked(w)) return;
        w->selection = index;
    }
    if (!has_items(w)) return;
    vx_gtk_thread_call([w, index] {
        if (w->widget == nullptr) return;
        ++w->setting;
        show_selection(w, index);
        --w->setting;
    });
    const Hold hold(vx_gtk_lock());
    if (vx_gtk_alive_locked(w)) w->selection = index;
}

int32_t vx_gtk_get_selection(VxWidget *w)
{
    const Hold hold(vx_gtk_lock());
    return vx_gtk_alive_locked(w) ? w->selection : -1;
}

void vx_gtk_set_drop_width(VxWidget *w, int32_t width)
{
    if (!vx_gtk_alive(w) || w->type != VxWidgetType::DropList) return;
    vx_gtk_thread_call([w, width] {
        GtkWidget *menu = w->widget != nullptr ? drop_menu(w->widget) : nullptr;
        if (menu == nullptr) return;
        GObject *o = G_OBJECT(menu);
        if (g_object_get_data(o, kDropWidth) == nullptr)
            g_signal_connect(menu, "show", G_CALLBACK(on_drop_menu_show), nullptr);
        // Kept one higher: a width of 0 still marks the handler connected.
        g_object_set_data(o, kDropWidth, GINT_TO_POINTER(std::max(width, 0) + 1));
    });
}

// ---- Scales ----------------------------------------------------------------------------

void vx_gtk_set_range(VxWidget *w, int32_t minimum, int32_t maximum)
{
    {
        const Hold hold(vx_gtk_lock());
        if (!vx_gtk_alive_locked(w)) return;
        w->range_min = minimum;
        w->range_max = maximum;
    }
    if (w->type != VxWidgetType::Scale) return;
    vx_gtk_thread_call([w, minimum, maximum] {
        ++w->setting;
        gtk_adjustment_configure(w->adjustment, std::clamp<double>(gtk_adjustment_get_value(w->adjustment), minimum,
                                                                   std::max(minimum, maximum)),
                                 minimum, std::max(minimum, maximum), 1, 10, 0);
        --w->setting;
        vx_gtk_trace_value(w, "range", minimum, maximum);
    });
}

void vx_gtk_get_range(VxWidget *w, int32_t *minimum, int32_t *maximum)
{
    const Hold hold(vx_gtk_lock());
    const bool alive = vx_gtk_alive_locked(w);
    if (minimum != nullptr) *minimum = alive ? w->range_min : 0;
    if (maximum != nullptr) *maximum = alive ? w->range_max : 0;
}

// ---- Tables ----------------------------------------------------------------------------

// The grid lines are drawn by platform/gtk/table_gtk.cpp.
void vx_gtk_set_grid(VxWidget *w, const int32_t *lines, int32_t count, int32_t content_width, int32_t content_height)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([=] {
        if (w->widget == nullptr) return;
        // The lines come scrolled as the library scrolled the cells; the view
        // holds them unscrolled.
        int ox = 0, oy = 0;
        vx_gtk_table_offset(w, nullptr, &ox, &oy);
        std::vector<int32_t> shifted(lines, lines + (lines != nullptr && count > 0 ? 4 * std::size_t(count) : 0));
        for (std::size_t k = 0; k < shifted.size(); ++k) shifted[k] += k % 2 == 0 ? ox : oy;
        vx_gtk_table_set_grid(w->widget, shifted.data(), count, content_width, content_height);
    });
}
