// The headless toolkit's widget tree, shared by its two files: the table's
// members and the views of the tree (platform/toolkit_headless.cpp), and
// what the user does with the input script (platform/toolkit_headless_input.cpp).
// One lock guards the tree; any thread may change it, and input reaches the
// thread that owns a dialog through its event queue.
#ifndef VEXLAR_PLATFORM_TOOLKIT_HEADLESS_TREE_H
#define VEXLAR_PLATFORM_TOOLKIT_HEADLESS_TREE_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "platform/toolkit_record.h"

// The common record and what this toolkit keeps besides.
struct VxWidget : VxWidgetRecord {
    bool enabled = true, visible = true;
    int32_t background = 0, text_colour = 0;
    uint8_t colour_flags = 0;
    std::string font;
    int32_t font_height = 0;
    bool font_bold = false, font_italic = false;
    bool sized = false;  // a dialog's first size was posted when shown
    std::vector<uint8_t> picture;
    int32_t picture_width = 0, picture_height = 0;
    // Scrolling dialogs: the content's size (0 x 0: not given) and the
    // offset of the content shown at the client's top left; draw widgets:
    // their bars' positions.
    int32_t content_width = 0, content_height = 0;
    int32_t scroll_x = 0, scroll_y = 0;
    int32_t drop_width = 0;  // a drop-down list's opened width
    // Tables: the grid lines (the grid's size in content_width and
    // content_height).
    std::vector<int32_t> grid;
    // Dialogs: the buttons their frame shows (VxFrameButton bits).
    int32_t frame_buttons = VX_FRAME_MENU | VX_FRAME_MINIMIZE | VX_FRAME_MAXIMIZE;
};

namespace vx_headless_tree {

// Recursive: a call holding it may make another (a radio button selected
// is one clicked, a backdrop is set as a picture).
extern std::recursive_mutex g_lock;
// Below, with the lock held.
extern std::vector<VxWidget *> g_dialogs;  // open dialogs, oldest first
bool alive(const VxWidget *w);
// The user can reach only what is shown and enabled.
bool usable(const VxWidget *w);
// The newest open dialog of the calling thread's queue, null when none.
VxWidget *newest_dialog_locked();
// Posts a note of w to the thread of its dialog.
void post_note(const VxWidget *w, int32_t note, int32_t c);
bool takes_text(VxWidgetType t);
// Keystrokes waiting for a widget that goes are dropped.
void forget_typed_locked(const VxWidget *w);

} // namespace vx_headless_tree

#endif
