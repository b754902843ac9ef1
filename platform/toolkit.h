// The widget toolkit interface of the dialog widgets.
//
// Widgets are opaque handles kept by a back end: each has a type, a
// parent, a pixel rectangle inside its dialog, a text in UTF-8, style
// bits, a value, items, an enabled and a visible state, colours and a
// font. The library never waits on the toolkit: every user action is
// posted as an event (VxEventKind::Widget, or Close and Size for a
// dialog's window) to the queue of the thread that owns the dialog, so a
// widget callback always runs on the script's own thread.
//
// Two back ends stand behind the table: the headless one
// (platform/toolkit_headless.cpp), an in-memory tree with fixed metrics
// that tests drive, and the GTK plug-in. Either may run on the toolkit
// thread (platform/toolkit_thread.h); the table then hops there.
#ifndef VEXLAR_PLATFORM_TOOLKIT_H
#define VEXLAR_PLATFORM_TOOLKIT_H

#include <cstdint>

struct VxWindow;
struct VxWidget;

enum class VxWidgetType : uint8_t {
    Dialog,      // a top-level window holding the others
    Container,   // a plain box
    Label,
    CheckButton,
    PushButton,
    RadioButton, // one button of a box; item: its position in the box
    List,
    DropList,
    TextField,
    TextArea,    // scrolled text
    Scale,
    Table,
    Cell,        // one cell of a table; item: its position in the cell list
    Draw,
    Separator,
    ProgressBar,
    Menu,        // a popup menu in the dialog's menu bar
    MenuItem,
    MenuSeparator,  // a line between the entries of a popup menu
};

// What an event of kind VxEventKind::Widget says: a = the widget's id
// (VxWidgetSpec::id), b = a note, c = the note's value.
enum VxWidgetNote : int32_t {
    VX_NOTE_CLICK = 1,  // buttons, menu items, labels, draw widgets; c: 1 left button
    VX_NOTE_UPDATE,     // a text is about to be shown changed
    VX_NOTE_CHANGE,     // a text has changed (always after its update)
    VX_NOTE_RETURN,     // Return in a text field or cell
    VX_NOTE_SELECT,     // a list's selection; c: the 0-based position
    VX_NOTE_SCROLL,     // a scale; c: VxScroll code, the new value in the widget
    VX_NOTE_WHEEL,      // c: +1 or -1
    VX_NOTE_KEY,        // c: the key (VxKey or a character code)
};
// Bits added to a note: the change was made by the program, not the user;
// Shift was held with the key.
constexpr int32_t VX_NOTE_BY_PROGRAM = 0x100;
constexpr int32_t VX_NOTE_SHIFT = 0x200;
constexpr int32_t VX_NOTE_MASK = 0xff;
// For cells and radio buttons c holds the item and the note's value goes
// in the widget: the cell's text, the box's selection.

// Style bits of a widget.
enum : uint32_t {
    VX_STYLE_READ_ONLY = 1u << 0,
    VX_STYLE_PASSWORD = 1u << 1,
    VX_STYLE_VERTICAL = 1u << 2,
    VX_STYLE_SCROLL = 1u << 3,
    VX_STYLE_FRAME = 1u << 4,
    VX_STYLE_FIXED_SIZE = 1u << 5,
    VX_STYLE_CENTRE = 1u << 6,
    VX_STYLE_RIGHT = 1u << 7,
    // A horizontal scroll bar besides the vertical one of VX_STYLE_SCROLL;
    // scroll bars shown even when nothing scrolls; a picture the library
    // paints.
    VX_STYLE_HSCROLL = 1u << 8,
    VX_STYLE_KEEP_BARS = 1u << 9,
    VX_STYLE_PAINTED = 1u << 10,
};
// A text field's verify mask (1 to 13 as the library numbers them, 0 none)
// in these bits, so that a toolkit can refuse a refused character before
// it shows. The library checks the text again either way.
constexpr uint32_t VX_STYLE_MASK_SHIFT = 24;
constexpr uint32_t VX_STYLE_MASK_BITS = 0xFu << VX_STYLE_MASK_SHIFT;

struct VxWidgetSpec {
    VxWidgetType type;
    VxWidget *parent;      // null for a dialog
    int32_t x, y;          // inside the dialog (a dialog: on the screen)
    int32_t width, height;
    const char *text;      // UTF-8, may be null
    uint32_t style;
    int32_t id;            // the library's id of the widget, carried by its events
    int32_t item;          // cells and radio buttons, see VxWidgetType
    // A dialog: the window whose thread's queue receives the dialog's
    // input. Other widgets post to their dialog's.
    VxWindow *events;
    // A menu or menu item goes before this sibling (the menu bar's Help)
    // when it is set, else after the others.
    VxWidget *before;
};

// A widget font as the dialog settings ask for it; the toolkit uses the
// nearest font it has, so any face name serves.
struct VxFontSpec {
    const char *face;  // UTF-8
    int32_t height;    // pixels; 0 the toolkit's own height
    bool bold, italic;
};

// Buttons of a message box, and its answers.
enum VxBoxButtons : int32_t { VX_BOX_OK, VX_BOX_OK_CANCEL, VX_BOX_YES_NO, VX_BOX_YES_NO_CANCEL };
enum VxBoxAnswer : int32_t { VX_ANSWER_OK = 1, VX_ANSWER_CANCEL = 2, VX_ANSWER_YES = 6, VX_ANSWER_NO = 7 };
// Bits added to the buttons of a message box: the second button is the
// default one (No of Yes and No, Cancel of OK and Cancel), and the box
// stays above other windows.
constexpr int32_t VX_BOX_DEFAULT_SECOND = 0x100;
constexpr int32_t VX_BOX_TOPMOST = 0x200;
constexpr int32_t VX_BOX_BUTTONS_MASK = 0xff;

// One back end: its name (for messages) and the members of
// platform/toolkit_members.def, every one of them set.
struct VxToolkit {
    const char *name;
#define VX_TK_MEMBER(result, name, parameters) result(*name) parameters;
#include "platform/toolkit_members.def"
#undef VX_TK_MEMBER
};

// The first member that t leaves null, by name (its name first, then the
// members in the list's order); null when it sets every one. A back end's
// table is checked with it where it is defined, and a plug-in's again as
// it is chosen.
constexpr const char *vx_tk_unset_member(const VxToolkit &t)
{
    if (t.name == nullptr) return "name";
#define VX_TK_MEMBER(result, name, parameters) \
    if (t.name == nullptr) return #name;
#include "platform/toolkit_members.def"
#undef VX_TK_MEMBER
    return nullptr;
}

// The thickness of a draw widget's scroll bars. A note of its bars: c = the
// VxScroll code, plus VX_SCROLL_VERTICAL_BAR for the vertical bar, plus the
// position the thumb was moved to (the thumb's codes) shifted by
// VX_SCROLL_THUMB_SHIFT.
constexpr int32_t VX_DRAW_BAR_WIDTH = 16;
constexpr int32_t VX_SCROLL_THUMB_SHIFT = 16;

// The buttons of a dialog's frame: the window menu with the close box, and
// the minimise and maximise boxes.
enum VxFrameButton : int32_t { VX_FRAME_MENU = 1, VX_FRAME_MINIMIZE = 2, VX_FRAME_MAXIMIZE = 4 };

// Notes of tables: Tab in a cell (c: the cell's item; VX_NOTE_SHIFT with
// Shift); a table's own scroll bar worked (c: the VxScroll code, plus
// VX_SCROLL_VERTICAL_BAR for the vertical bar; the thumb's position is the
// table's value).
constexpr int32_t VX_NOTE_CELL_TAB = 0x20;
constexpr int32_t VX_SCROLL_VERTICAL_BAR = 0x1000;

// The toolkit in use: the headless one unless another was set.
const VxToolkit *vx_tk();
// Another toolkit from now on (null: the headless one again).
void vx_tk_set(const VxToolkit *toolkit);
const VxToolkit *vx_tk_headless();

#endif
