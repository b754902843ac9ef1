// The headless toolkit: dialog widgets as an in-memory tree with fixed
// metrics (characters 8 x 16), driven by tests through the calls below and
// by the VEXLAR_INPUT script (steps "widget", "menu" and "answer").
//
// What a user does is posted to the queue of the thread that owns the
// dialog, as the toolkit of a display would: a click, typing (each
// character an update, then a change, one keystroke at a time), a key with or without Shift, a
// selection, a scroll, the mouse wheel, closing and resizing the dialog,
// and a menu entry. A program's text change notifies too (update, then
// change, marked as the program's); a program's selection is silent.
//
// Message boxes are logged with their answers: a scripted answer when one
// waits, else the box's default button (the first). In strict mode a box
// with a choice and no scripted answer is reported as a wait without input.
#ifndef VEXLAR_PLATFORM_TOOLKIT_HEADLESS_H
#define VEXLAR_PLATFORM_TOOLKIT_HEADLESS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit.h"
#include "platform/window_system.h"

constexpr int32_t kHeadlessCharWidth = 8, kHeadlessLineHeight = 16;

// ---- Looking at the tree ------------------------------------------------------
// The widget of that id in the newest open dialog of the calling thread's
// queue (else of any thread); null when none has it.
VxWidget *vx_tkh_find(int32_t id);
// The newest open dialog of the calling thread's queue, null when none.
VxWidget *vx_tkh_newest_dialog();
// A widget's state as the user would see it.
struct VxWidgetView {
    VxWidgetType type;
    int32_t id, item;
    int32_t x, y, width, height;
    std::string text;
    uint32_t style;
    int32_t value, selection;
    std::vector<std::string> items;
    bool enabled, visible, focused;
    int32_t background, text_colour;
    uint8_t colour_flags;
    std::string font;
    int32_t font_height;
    bool font_bold, font_italic;
};
bool vx_tkh_view(const VxWidget *w, VxWidgetView *out);
// Widgets alive (every thread).
int vx_tkh_count();
// Siblings compared so far (every thread) while new widgets were put
// before the sibling their spec named; a widget without one costs none.
int64_t vx_tkh_sibling_steps();

// ---- What the user does ---------------------------------------------------------
// Each returns false when the widget does not exist or takes no such input.
bool vx_tkh_click(VxWidget *w);
// Replaces the text as if it were selected and the characters typed. The
// keystrokes wait in the queue of the dialog's thread, before the input
// posted after them; each is taken when that thread dispatches it, and its
// update and change reach the dialog then, before the next keystroke
// changes the text. The text is held once, whatever its length. Typing ""
// empties the text with one keystroke.
bool vx_tkh_type(VxWidget *w, const char *utf8);
// Takes a keystroke of vx_tkh_type (an event VxEventKind::Typed) on the
// thread that dispatches it; the window system's dispatch calls it.
long vx_tkh_take_typed(const VxEvent &e);
bool vx_tkh_key(VxWidget *w, int32_t key, bool shift);
// A list's or drop-down list's item (0-based), or a radio button.
bool vx_tkh_select(VxWidget *w, int32_t index);
// A scale: the scroll code (VxScroll) and the value it leads to.
bool vx_tkh_scroll(VxWidget *w, int32_t code, int32_t value);
bool vx_tkh_wheel(VxWidget *w, int32_t delta);
// The dialog that holds w: its close box, and a new client size.
bool vx_tkh_close(VxWidget *w);
bool vx_tkh_resize(VxWidget *w, int32_t width, int32_t height);
// The menu entry of that text (with its "&") in the calling thread's
// newest dialog.
bool vx_tkh_menu(const char *text);

// ---- Message boxes ----------------------------------------------------------
struct VxBoxRecord {
    std::string text, caption;
    int32_t buttons, answer;
};
// The boxes shown so far (every thread), oldest first; clear empties it.
// A box costs nothing once answered: only the newest kVxBoxesKept are
// kept, each text cut to its first kVxBoxTextKept bytes (whole UTF-8
// characters), so that a process that shows boxes for ever holds no more.
constexpr std::size_t kVxBoxesKept = 64;
constexpr std::size_t kVxBoxTextKept = 4096;
std::vector<VxBoxRecord> vx_tkh_boxes();
void vx_tkh_clear_boxes();
// The answer of the next box (a VxBoxAnswer), before later ones.
void vx_tkh_answer(int32_t answer);
// "OK", "CANCEL", "YES" or "NO" (any case) as an answer.
bool vx_tkh_parse_answer(const char *word, int32_t *answer);

// ---- The input script ----------------------------------------------------------
// Whether a "widget" or "menu" line is well formed, and taking it:
//   widget <id> click | type "<text>" | key <RETURN|ESCAPE|...|char> [shift]
//          | select <n from 1> | scroll <n> | wheel <+1|-1> | close
//          | resize <width> <height>
//          | hscroll <n> | vscroll <n>   (a draw widget's bars, 0..100)
//   menu "<text>"
// run gives false when the widget is not found.
bool vx_tkh_parse_step(const char *line);
bool vx_tkh_run_step(const char *line);

// ---- Failure injection -------------------------------------------------------------
// The next count creations fail.
void vx_tkh_fail_creations(int count);

// ---- Pictures, scales, menus and the file dialog ----------------------------------
// The picture a widget shows (R, G, B, A rows, top first); false when none.
bool vx_tkh_picture(const VxWidget *w, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height);
// A scale's range of positions.
bool vx_tkh_range(const VxWidget *w, int32_t *minimum, int32_t *maximum);
// The texts of a widget's menus and menu entries in their order ("-" for
// a menu separator): the menu bar of a dialog, the entries of a popup.
std::vector<std::string> vx_tkh_child_texts(const VxWidget *w);
// The menu or menu entry of that text in the newest dialog.
VxWidget *vx_tkh_menu_item(const char *text);
// A scale's bar worked by a code that leaves the thumb where it is for
// the dialog to move (lines, pages, the ends, the end of scrolling); the
// thumb's own moves are vx_tkh_scroll.
bool vx_tkh_scroll_by(VxWidget *w, int32_t code);
// File dialogs: what each asked for, and the answers of the next ones (a
// path chosen, or null for cancel). Unscripted, a file dialog is cancelled.
struct VxFileRequestRecord {
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    std::string folder, name;
    int32_t save;
};
void vx_tkh_file_answer(const char *path);
// The requests so far, oldest first: the newest kVxBoxesKept, as boxes.
std::vector<VxFileRequestRecord> vx_tkh_file_requests();
void vx_tkh_clear_file_requests();

// ---- Scrolling dialogs, backdrops and the beep ----------------------------------
// A dialog's backdrop is its picture (vx_tkh_picture).
// The user moves the scroll bars of w's scrolling dialog to positions
// 0..100; false when the dialog does not scroll.
bool vx_tkh_scroll_dialog(VxWidget *w, int32_t x_position, int32_t y_position);
struct VxDialogScroll {
    bool scrolls;
    int32_t client_width, client_height;    // what the dialog shows
    int32_t content_width, content_height;  // what it scrolls over
    int32_t offset_x, offset_y;             // of the content at the client's top left
};
bool vx_tkh_dialog_scroll(const VxWidget *w, VxDialogScroll *out);
// Beeps so far (every thread).
int vx_tkh_beeps();

// ---- Drop-down lists ----------------------------------------------------------------
// The width in pixels given to a drop-down list's opened list (0 the
// control's own); -1 for no widget.
int32_t vx_tkh_drop_width(const VxWidget *w);

// ---- Tables ---------------------------------------------------------------------------
// The cell of a table at that place in its cell list (from 0); null when none.
// The input script reaches it as: widget <id> cell <n from 1> click | type
// "<text>" | key <...> [shift].
VxWidget *vx_tkh_cell(const VxWidget *table, int32_t item);
// The grid lines a table was given (four values a line) and its grid's size.
bool vx_tkh_grid(const VxWidget *table, std::vector<int32_t> *lines, int32_t *content_width, int32_t *content_height);
// A table's own scroll bar worked with a VxScroll code; position is where
// the thumb went (for the thumb's codes). False without that bar.
bool vx_tkh_scroll_table(VxWidget *table, bool vertical, int32_t code, int32_t position);

// ---- Draw widgets' scroll bars ---------------------------------------------------
// A draw widget's bar worked with a VxScroll code; position is where the
// thumb went (for the thumb's codes). False without that bar.
bool vx_tkh_scroll_draw(VxWidget *w, bool vertical, int32_t code, int32_t position);
// Where the library put the thumbs of a draw widget's bars.
bool vx_tkh_draw_bars(const VxWidget *w, int32_t *horizontal, int32_t *vertical);

// ---- The file dialog's title and the frames of dialogs ----------------------------
// The title the last titled file dialog was given ("" for the toolkit's own).
std::string vx_tkh_file_title();
// The VxFrameButton bits a dialog's frame shows; -1 for no dialog.
int32_t vx_tkh_frame_buttons(const VxWidget *w);
// The icon of the dialog windows; false when they have none of the library's.
bool vx_tkh_dialog_icon(std::vector<uint8_t> *rgba, int32_t *width, int32_t *height);

#endif
