// The GTK side of the ready-made dialogs: message boxes whose default
// button may be the second one (No of a yes/no question) and that may stay
// above other windows.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/toolkit.h"

namespace {

std::string valid_text(const char *text)
{
    if (text == nullptr) return {};
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar *fixed = g_utf8_make_valid(text, -1);
    std::string out = fixed != nullptr ? fixed : "";
    g_free(fixed);
    return out;
}

} // namespace

int32_t vx_gtk_message_box_flags(const char *text, const char *caption, int32_t buttons, int32_t flags)
{
    const std::string t = valid_text(text), c = valid_text(caption);
    const int32_t kind = buttons & VX_BOX_BUTTONS_MASK;
    const bool second = (flags & VX_BOX_DEFAULT_SECOND) != 0;
    int32_t first_answer = kind == VX_BOX_YES_NO || kind == VX_BOX_YES_NO_CANCEL ? VX_ANSWER_YES : VX_ANSWER_OK;
    int32_t second_answer = kind == VX_BOX_OK_CANCEL ? VX_ANSWER_CANCEL : VX_ANSWER_NO;
    // Without the display the box cannot be asked: its default button.
    int32_t answer = second && kind != VX_BOX_OK ? second_answer : first_answer;
    gtk_thread_call([&] {
        GtkWidget *box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                                t.c_str());
        gtk_window_set_title(GTK_WINDOW(box), c.c_str());
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        if ((flags & VX_BOX_TOPMOST) != 0) gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
        GtkDialog *dlg = GTK_DIALOG(box);
        switch (kind) {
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
        // Return answers the default button, the one with the focus.
        gtk_dialog_set_default_response(dlg, answer);
        if (GtkWidget *def = gtk_dialog_get_widget_for_response(dlg, answer)) {
            gtk_widget_set_can_default(def, TRUE);
            gtk_widget_grab_default(def);
            gtk_widget_grab_focus(def);
        }
        const int r = gtk_dialog_run(dlg);
        if (r == VX_ANSWER_OK || r == VX_ANSWER_CANCEL || r == VX_ANSWER_YES || r == VX_ANSWER_NO) answer = r;
        else if (kind == VX_BOX_OK_CANCEL || kind == VX_BOX_YES_NO_CANCEL) answer = VX_ANSWER_CANCEL;
        else if (kind == VX_BOX_YES_NO) answer = VX_ANSWER_NO;
        if (!gtk_display_lost()) gtk_widget_destroy(box);
    });
    return answer;
}
