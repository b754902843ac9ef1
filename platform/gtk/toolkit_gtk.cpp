// The GTK toolkit, libvexlar-gtk.so: dialog widgets as GTK 3 controls in a
// GtkFixed at the pixel positions the library's layout computes, all made
// and changed on the toolkit thread (platform/gtk/gtk_thread.cpp).
//
// What the user does is posted to the queue of the thread that owns the
// dialog, as the headless toolkit does it, so a widget's callback runs on
// the script's own thread. Each widget's record keeps what its control last
// reported (platform/gtk/gtk_toolkit.h).
//
// This file holds the table, the plug-in's entry, the live widgets, their
// life and place, and the fonts.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/colours_gtk.h"
#include "platform/gtk/gtk_toolkit.h"

namespace {

const VxToolkitHost *g_host = nullptr;
std::mutex g_lock;
std::set<const VxWidget *> g_alive;
std::vector<VxWidget *> g_dialogs;
// The dialog font's measures, read on the toolkit thread with the first
// widget.
std::atomic<int32_t> g_char_width{0}, g_line_height{0};

// ---- Fonts (toolkit thread) ------------------------------------------------------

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
    if (g_line_height.load() > 0) return;
    // The dialog font's average character width, and the height of a line
    // as a label lays it out.
    int32_t cw = 0, lh = 0;
    measure(nullptr, &cw, &lh);
    g_char_width.store(cw < 1 ? 8 : cw);
    g_line_height.store(lh < 1 ? 16 : lh);
}

// ---- The widgets' records ----------------------------------------------------------

void forget(VxWidget *w)
{
    for (VxWidget *c : w->children) forget(c);
    g_alive.erase(w);
}

void delete_records(VxWidget *w)
{
    for (VxWidget *c : w->children) delete_records(c);
    if (w->settle != 0 && !vx_gtk_display_lost()) g_source_remove(w->settle);
    // The controls are gone: nothing draws with the picture any more.
    if (w->picture != nullptr) cairo_surface_destroy(w->picture);
    delete w;
}

// After a loss every open dialog ends as by its close box.
void display_lost()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (VxWidget *d : g_dialogs) vx_gtk_post(d, VxEventKind::Close, 0, 0, 0);
}

bool start(const VxToolkitHost *host, char *why, std::size_t why_size)
{
    g_host = host;
    vx_gtk_trace_open();
    vx_gtk_set_lost_hook(display_lost);
    // Dialogs draw nothing through GL. Without it GDK also leaves no hook of
    // the GL library on its connection, which would hang the end of the
    // process once the display is lost. Set before the toolkit thread
    // exists, from the thread that opens the plug-in.
    setenv("GDK_GL", "disable", 0);
    return vx_gtk_thread_start(why, why_size);
}

bool lost(bool ask_server) { return ask_server ? vx_gtk_check_display() : vx_gtk_display_lost(); }

// Until the display is lost (no round trip: a box asks it).
bool on_display() { return !vx_gtk_display_lost(); }

constexpr VxToolkit kGtkToolkit = {
    .name = "gtk",
    .metrics = vx_gtk_metrics,
    .font_measure = vx_gtk_font_measure,
    .create = vx_gtk_create,
    .destroy = vx_gtk_destroy,
    .set_rect = vx_gtk_set_rect,
    .set_visible = vx_gtk_set_visible,
    .set_enabled = vx_gtk_set_enabled,
    .focus = vx_gtk_focus,
    .set_colours = vx_gtk_set_colours,
    .set_font = vx_gtk_set_font,
    .set_picture = vx_gtk_set_picture,
    .set_tooltip = vx_gtk_set_tooltip,
    .get_tooltip = vx_gtk_get_tooltip,
    .set_text = vx_gtk_set_text,
    .get_text = vx_gtk_get_text,
    .set_value = vx_gtk_set_value,
    .get_value = vx_gtk_get_value,
    .set_items = vx_gtk_set_items,
    .item_count = vx_gtk_item_count,
    .set_selection = vx_gtk_set_selection,
    .get_selection = vx_gtk_get_selection,
    .set_drop_width = vx_gtk_set_drop_width,
    .set_range = vx_gtk_set_range,
    .get_range = vx_gtk_get_range,
    .set_bars = vx_gtk_set_bars,
    .set_grid = vx_gtk_set_grid,
    .set_content_size = vx_gtk_set_content_size,
    .set_backdrop = vx_gtk_set_backdrop,
    .set_frame_button = vx_gtk_set_frame_button,
    .set_dialog_icon = vx_gtk_set_dialog_icon,
    .beep = vx_gtk_beep,
    .on_display = on_display,
    .message_box = vx_gtk_message_box,
    .file_dialog = vx_gtk_file_dialog,
};
static_assert(vx_tk_unset_member(kGtkToolkit) == nullptr);

} // namespace

extern "C" __attribute__((visibility("default"))) const VxToolkitPlugin *vx_toolkit_plugin(void)
{
    static const VxToolkitPlugin plugin = {kVxToolkitInterface, &kGtkToolkit, start, lost};
    return &plugin;
}

std::mutex &vx_gtk_lock() { return g_lock; }

bool vx_gtk_alive_locked(const VxWidget *w) { return w != nullptr && g_alive.count(w) != 0; }

bool vx_gtk_alive(const VxWidget *w)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    return vx_gtk_alive_locked(w);
}

void vx_gtk_post(VxWidget *dialog, VxEventKind kind, int32_t a, int32_t b, int32_t c)
{
    if (dialog == nullptr || dialog->events == nullptr || g_host == nullptr) return;
    g_host->post(VxEvent{dialog->events, kind, a, b, c});
}

void vx_gtk_post_note(VxWidget *w, int32_t note, int32_t c)
{
    vx_gtk_post(w->dialog, VxEventKind::Widget, w->id, note, c);
}

// ---- Fonts -------------------------------------------------------------------------

int32_t vx_gtk_line_height() { return g_line_height.load(); }

void vx_gtk_metrics(int32_t *char_width, int32_t *line_height)
{
    vx_gtk_thread_call(read_metrics);
    const int32_t cw = g_char_width.load(), lh = g_line_height.load();
    if (char_width != nullptr) *char_width = cw > 0 ? cw : 8;
    if (line_height != nullptr) *line_height = lh > 0 ? lh : 16;
}

bool vx_gtk_font_measure(const VxFontSpec *font, int32_t *char_width, int32_t *line_height)
{
    int32_t cw = 0, lh = 0;
    if (!vx_gtk_thread_call([&] { measure(font, &cw, &lh); }) || cw < 1 || lh < 1) return false;
    if (char_width != nullptr) *char_width = cw;
    if (line_height != nullptr) *line_height = lh;
    return true;
}

void vx_gtk_set_font(VxWidget *w, const VxFontSpec *font)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([w, font] {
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

// ---- A widget's life and place -------------------------------------------------------

VxWidget *vx_gtk_create(const VxWidgetSpec *spec)
{
    const bool dialog = spec->type == VxWidgetType::Dialog;
    if (!dialog && !vx_gtk_alive(spec->parent)) return nullptr;
    auto *w = new VxWidget();
    vx_widget_record_fill(w, spec);
    const bool made = vx_gtk_thread_call([&] {
        read_metrics();
        w->setting = 1;
        if (dialog) vx_gtk_make_dialog(w, spec);
        else vx_gtk_make_control(w, spec);
        w->setting = 0;
    });
    if (!made) {
        delete w;
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (w->parent != nullptr) w->parent->children.push_back(w);
        g_alive.insert(w);
        if (dialog) g_dialogs.push_back(w);
    }
    return w;
}

void vx_gtk_destroy(VxWidget *w)
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!vx_gtk_alive_locked(w)) return;
        forget(w);
        g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), w), g_dialogs.end());
        if (w->parent != nullptr) {
            auto &sib = w->parent->children;
            sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
        }
    }
    // After a loss the GTK objects are left as they are: only the records go.
    vx_gtk_thread_call([w] {
        if (w->widget != nullptr) gtk_widget_destroy(w->widget);
    });
    if (vx_gtk_display_lost()) {
        const std::lock_guard<std::mutex> hold(g_lock);
        delete_records(w);
        return;
    }
    vx_gtk_thread_call([w] { delete_records(w); });
}

void vx_gtk_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!vx_gtk_alive(w)) return;
    // Closed, a drop-down list is one field high; GTK opens its list itself.
    if (w->type == VxWidgetType::DropList) height = std::min(height, g_line_height.load() * 3 / 2);
    vx_gtk_thread_call([=] {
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

void vx_gtk_set_visible(VxWidget *w, bool visible)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([w, visible] {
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

void vx_gtk_set_enabled(VxWidget *w, bool enabled)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([w, enabled] {
        if (w->widget != nullptr) gtk_widget_set_sensitive(w->widget, enabled);
    });
}

void vx_gtk_focus(VxWidget *w)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([w] {
        if (w->widget != nullptr) gtk_widget_grab_focus(w->widget);
    });
}

void vx_gtk_set_colours(VxWidget *w, int32_t background, int32_t text, uint8_t flags)
{
    if (!vx_gtk_alive(w)) return;
    vx_gtk_thread_call([=] { vx_gtk_widget_colours(w->widget, background, text, flags); });
}
