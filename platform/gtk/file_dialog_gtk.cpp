// The file dialog of the GTK toolkit: a modal GtkFileChooserDialog over the
// dialog that asks, shown on the toolkit thread while the asking thread
// waits for its answer.
// Its filters come from the library's list of description and pattern
// pairs, where "*.*" means every file and ";" parts one pattern from the
// next.
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/gtk/gtk_toolkit.h"

namespace {

void add_filters(GtkFileChooser *chooser, const char *filters)
{
    if (filters == nullptr) return;
    bool first = true;
    for (const char *p = filters; *p != '\0';) {
        const char *description = p;
        p += std::strlen(p) + 1;
        if (*p == '\0') break;  // a description without its pattern
        const std::string patterns = p;
        p += patterns.size() + 1;
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, description);
        std::size_t from = 0;
        while (from <= patterns.size()) {
            std::size_t end = patterns.find(';', from);
            if (end == std::string::npos) end = patterns.size();
            std::string one = patterns.substr(from, end - from);
            while (!one.empty() && one.front() == ' ') one.erase(0, 1);
            while (!one.empty() && one.back() == ' ') one.pop_back();
            if (one == "*.*") one = "*";
            if (!one.empty()) gtk_file_filter_add_pattern(filter, one.c_str());
            from = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter);
        if (first) gtk_file_chooser_set_filter(chooser, filter);
        first = false;
    }
}

std::string without_end_separator(const char *folder)
{
    std::string f = folder;
    while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    return f;
}

void on_response(GtkDialog *, int response, gpointer data)
{
    vx_gtk_thread_finish(static_cast<std::shared_ptr<VxGtkAwaited> *>(data)->get(), response);
}

void free_answer(gpointer data, GClosure *) { delete static_cast<std::shared_ptr<VxGtkAwaited> *>(data); }

} // namespace

int32_t vx_gtk_file_dialog(VxWidget *owner, const char *filters, const char *folder, char *name, int32_t size,
                           int32_t save, const char *title)
{
    const std::string caption = title != nullptr && *title != '\0' && g_utf8_validate(title, -1, nullptr)
                                    ? title
                                    : save != 0 ? "Save" : "Open";
    if (name == nullptr || size < 1) return 0;
    const std::string start = name;
    std::string chosen;
    bool ok = false;
    // Shown by one trip to the toolkit thread; the caller waits for the
    // answer apart, while the toolkit thread's loop goes on (no loop of
    // GTK's nests in it, so a display lost meanwhile lets the caller go).
    auto answer = std::make_shared<VxGtkAwaited>();
    GtkWidget *dialog = nullptr;
    const bool shown = vx_gtk_thread_call([&] {
        GtkWidget *parent = vx_gtk_alive(owner) ? owner->widget : nullptr;
        GtkWindow *window = parent != nullptr ? GTK_WINDOW(gtk_widget_get_toplevel(parent)) : nullptr;
        dialog = gtk_file_chooser_dialog_new(
            caption.c_str(), window, save != 0 ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
            "_Cancel", GTK_RESPONSE_CANCEL, save != 0 ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        // Escape or the close box destroys the dialog after its answer: it
        // is kept until it is destroyed below.
        g_object_ref(dialog);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        add_filters(chooser, filters);
        if (folder != nullptr && *folder != '\0')
            gtk_file_chooser_set_current_folder(chooser, without_end_separator(folder).c_str());
        if (!start.empty()) {
            gchar *dir = g_path_get_dirname(start.c_str());
            gchar *base = g_path_get_basename(start.c_str());
            if (std::strchr(start.c_str(), '/') != nullptr) gtk_file_chooser_set_current_folder(chooser, dir);
            if (save != 0) gtk_file_chooser_set_current_name(chooser, base);
            else if (g_path_is_absolute(start.c_str()) && g_file_test(start.c_str(), G_FILE_TEST_EXISTS))
                gtk_file_chooser_set_filename(chooser, start.c_str());
            g_free(dir);
            g_free(base);
        }
        g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new std::shared_ptr<VxGtkAwaited>(answer),
                              free_answer, GConnectFlags(0));
        gtk_widget_show(dialog);
    });
    if (!shown || !vx_gtk_thread_await(answer.get())) return 0;
    vx_gtk_thread_call([&] {
        if (answer->value == GTK_RESPONSE_ACCEPT) {
            if (gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                if (gchar *utf8 = g_filename_to_utf8(file, -1, nullptr, nullptr, nullptr)) {
                    chosen = utf8;
                    ok = true;
                    g_free(utf8);
                }
                g_free(file);
            }
        }
        gtk_widget_destroy(dialog);
        g_object_unref(dialog);
    });
    // A name cut short would name another file: none is given instead.
    if (!ok || chosen.size() >= static_cast<std::size_t>(size)) return 0;
    std::memcpy(name, chosen.c_str(), chosen.size() + 1);
    return 1;
}
