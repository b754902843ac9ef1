// The entry's own check of typed text. The library checks the whole text
// again on each change and puts back its last good text: this check only
// keeps a refused character from showing for the moment that takes, and
// from causing a change at all. It takes the characters of the library's
// own table (platform/text_mask.h).
#include "platform/gtk/mask_gtk.h"
#include "platform/text_mask.h"

#include <cstring>

namespace {

struct Mask {
    int mask;
    const int *program;
};

bool accepts(gunichar c, int mask) { return vx_mask_accepts(c, mask); }

void on_insert_text(GtkEditable *e, const gchar *text, gint length, gint *, gpointer data)
{
    const auto *m = static_cast<const Mask *>(data);
    if (*m->program != 0) return;
    const gchar *end = length < 0 ? nullptr : text + length;
    for (const gchar *p = text; (end == nullptr ? *p != '\0' : p < end); p = g_utf8_next_char(p))
        if (!accepts(g_utf8_get_char(p), m->mask)) {
            g_signal_stop_emission_by_name(e, "insert-text");
            gtk_widget_error_bell(GTK_WIDGET(e));
            return;
        }
}

void free_mask(gpointer data, GClosure *) { delete static_cast<Mask *>(data); }

} // namespace

void vx_gtk_entry_verify_mask(GtkWidget *entry, int mask, const int *program)
{
    if (mask < 1 || mask > 13) return;
    g_signal_connect_data(entry, "insert-text", G_CALLBACK(on_insert_text), new Mask{mask, program}, free_mask,
                          GConnectFlags(0));
}
