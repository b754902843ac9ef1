// The GTK toolkit's message box: a GtkMessageDialog whose default button
// may be the second one (No of a yes/no question, Cancel of OK and Cancel)
// and that may stay above other windows.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gtk/gtk_toolkit.h"

namespace {

void on_box_response(GtkDialog *, int response, gpointer data)
{
    vx_gtk_thread_finish(static_cast<std::shared_ptr<VxGtkAwaited> *>(data)->get(), response);
}

void free_box_answer(gpointer data, GClosure *) { delete static_cast<std::shared_ptr<VxGtkAwaited> *>(data); }

// The box is shown by one trip to the toolkit thread and the caller waits
// for its answer apart, while the toolkit thread's own loop goes on: no
// loop of GTK's nests in it, so a display lost meanwhile ends the thread as
// at any other time and lets the caller go. With the display gone the box
// cannot be asked: fallback, its default button, is the answer.
int32_t show_box(const char *text, const char *caption, int32_t buttons, int32_t fallback, bool topmost)
{
    buttons &= VX_BOX_BUTTONS_MASK;
    const std::string t = vx_gtk_utf8(text), c = vx_gtk_utf8(caption);
    const bool has_cancel = buttons == VX_BOX_OK_CANCEL || buttons == VX_BOX_YES_NO_CANCEL;
    auto answer = std::make_shared<VxGtkAwaited>();
    GtkWidget *box = nullptr;
    const bool shown = vx_gtk_thread_call([&] {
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
        g_signal_connect_data(box, "response", G_CALLBACK(on_box_response), new std::shared_ptr<VxGtkAwaited>(answer),
                              free_box_answer, GConnectFlags(0));
        gtk_widget_show(box);
    });
    if (!shown || !vx_gtk_thread_await(answer.get())) return fallback;
    vx_gtk_thread_call([box] {
        gtk_widget_destroy(box);
        g_object_unref(box);
    });
    const int r = answer->value;
    if (r == VX_ANSWER_OK || r == VX_ANSWER_CANCEL || r == VX_ANSWER_YES || r == VX_ANSWER_NO) return r;
    // Closed without a button.
    if (has_cancel) return VX_ANSWER_CANCEL;
    return buttons == VX_BOX_YES_NO ? VX_ANSWER_NO : VX_ANSWER_OK;
}

} // namespace

int32_t vx_gtk_message_box(const char *text, const char *caption, int32_t buttons)
{
    const int32_t kind = buttons & VX_BOX_BUTTONS_MASK;
    const bool second = (buttons & VX_BOX_DEFAULT_SECOND) != 0;
    const int32_t first_answer = kind == VX_BOX_YES_NO || kind == VX_BOX_YES_NO_CANCEL ? VX_ANSWER_YES : VX_ANSWER_OK;
    const int32_t second_answer = kind == VX_BOX_OK_CANCEL ? VX_ANSWER_CANCEL : VX_ANSWER_NO;
    const int32_t answer = second && kind != VX_BOX_OK ? second_answer : first_answer;
    return show_box(text, caption, kind, answer, (buttons & VX_BOX_TOPMOST) != 0);
}
