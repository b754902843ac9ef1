// A widget's own colours: each coloured widget gets a style provider of its
// own, above the theme, whose sheet is written again at every change. The
// rule covers the widget's inner nodes too (a button's face, an entry's
// text), except the selection and the check and radio marks, which keep
// the theme's colours so that they stay visible. A button's or check
// button's label is a widget of its own and gets the same sheet.
#include "platform/gtk/colours_gtk.h"

#include <cstdio>
#include <string>

namespace {

const char kProviderKey[] = "vexlar-colours";

std::string css_colour(int32_t c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return buf;
}

void load(GtkWidget *w, const std::string &sheet)
{
    auto *css = static_cast<GtkCssProvider *>(g_object_get_data(G_OBJECT(w), kProviderKey));
    if (css == nullptr) {
        // Nothing to take back on a widget that never had colours.
        if (sheet.empty()) return;
        css = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        g_object_set_data_full(G_OBJECT(w), kProviderKey, css, g_object_unref);
    }
    gtk_css_provider_load_from_data(css, sheet.c_str(), -1, nullptr);
}

} // namespace

void vx_gtk_widget_colours(GtkWidget *w, int32_t background, int32_t text, uint8_t flags)
{
    if (w == nullptr) return;
    std::string rules;
    if ((flags & 1) != 0) rules += "background-color: " + css_colour(background) + "; background-image: none; ";
    if ((flags & 2) != 0) rules += "color: " + css_colour(text) + "; ";
    const std::string sheet = rules.empty() ? std::string() : "*:not(selection):not(check):not(radio) { " + rules + "}";
    load(w, sheet);
    if (GTK_IS_BIN(w) && !GTK_IS_WINDOW(w))
        if (GtkWidget *child = gtk_bin_get_child(GTK_BIN(w))) load(child, sheet);
}
