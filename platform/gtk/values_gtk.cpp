// The toolkit's message box: its default button may be the second one (No
// of a yes/no question, Cancel of OK and Cancel) and it may stay above
// other windows.
#include <gtk/gtk.h>

#include <cstdint>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/toolkit.h"

int32_t vx_gtk_message_box(const char *text, const char *caption, int32_t buttons)
{
    const int32_t kind = buttons & VX_BOX_BUTTONS_MASK;
    const bool second = (buttons & VX_BOX_DEFAULT_SECOND) != 0;
    const int32_t first_answer = kind == VX_BOX_YES_NO || kind == VX_BOX_YES_NO_CANCEL ? VX_ANSWER_YES : VX_ANSWER_OK;
    const int32_t second_answer = kind == VX_BOX_OK_CANCEL ? VX_ANSWER_CANCEL : VX_ANSWER_NO;
    const int32_t answer = second && kind != VX_BOX_OK ? second_answer : first_answer;
    return vx_gtk_show_box(text, caption, kind, answer, (buttons & VX_BOX_TOPMOST) != 0);
}
