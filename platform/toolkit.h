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
    // Added with the composite and menu widgets.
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
    // Added with lists, draw widgets and owner-drawn buttons: a horizontal
    // scroll bar besides the vertical one of VX_STYLE_SCROLL; scroll bars
    // shown even when nothing scrolls; a picture the library paints.
    VX_STYLE_HSCROLL = 1u << 8,
    VX_STYLE_KEEP_BARS = 1u << 9,
    VX_STYLE_PAINTED = 1u << 10,
};
// Added with the display's own check of typed text: a text field's verify
// mask (1 to 13 as the library numbers them, 0 none) in these bits, so that
// a toolkit can refuse a refused character before it shows. The library
// checks the text again either way.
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
    // Added with the menu creators: a menu or menu item goes before this
    // sibling (the menu bar's Help) when it is set, else after the others.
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
// Added to the buttons of a message box (the ready-made dialogs): the
// second button is the default one (No of Yes and No), and the box stays
// above other windows.
constexpr int32_t VX_BOX_DEFAULT_SECOND = 0x100;
constexpr int32_t VX_BOX_TOPMOST = 0x200;
constexpr int32_t VX_BOX_BUTTONS_MASK = 0xff;

// One back end. Every member is set; a null widget is harmless everywhere.
struct VxToolkit {
    const char *name;
    // Line height and average character width of the widget font.
    void (*metrics)(int32_t *char_width, int32_t *line_height);
    VxWidget *(*create)(const VxWidgetSpec *spec);
    // Destroys the widget with its children.
    void (*destroy)(VxWidget *w);
    // A program's text change notifies as the user's does (update, then
    // change), marked VX_NOTE_BY_PROGRAM.
    void (*set_text)(VxWidget *w, const char *utf8);
    // The text into buf (size bytes, always terminated); its full length.
    int32_t (*get_text)(VxWidget *w, char *buf, int32_t size);
    void (*set_value)(VxWidget *w, int32_t value);
    int32_t (*get_value)(VxWidget *w);
    // Replaces the items of a list or drop-down list.
    void (*set_items)(VxWidget *w, const char *const *items, int32_t count);
    // A program's selection is silent; -1 selects nothing.
    void (*set_selection)(VxWidget *w, int32_t index);
    int32_t (*get_selection)(VxWidget *w);
    void (*set_enabled)(VxWidget *w, bool enabled);
    void (*set_visible)(VxWidget *w, bool visible);
    void (*set_rect)(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height);
    // Colours 0x00BBGGRR; flags bit 0 the background, bit 1 the text colour
    // is the widget's own.
    void (*set_colours)(VxWidget *w, int32_t background, int32_t text, uint8_t flags);
    void (*set_font)(VxWidget *w, const VxFontSpec *font);
    void (*focus)(VxWidget *w);
    // A modal box; its answer.
    int32_t (*message_box)(const char *text, const char *caption, int32_t buttons);

    // ---- Widget fonts: measuring the fonts of the dialog font cache ----
    // The average character width and line height of the nearest font to
    // the request; false when the toolkit has no font at all.
    bool (*font_measure)(const VxFontSpec *font, int32_t *char_width, int32_t *line_height);

    // ---- Pictures, scales, tooltips and the file dialog (the widget
    // creators of images, composites and menus). A back end may leave any
    // of these null; the library then does without.
    // The picture a widget shows: an image label or button, a menu entry's
    // image, or what the library paints for draw widgets, progress bars,
    // separators and owner-drawn buttons. rgba holds height rows of width
    // pixels, R, G, B, A bytes, top row first; the back end copies it.
    void (*set_picture)(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height);
    // A scale's positions 0..maximum (the thumb is set with set_value).
    void (*set_range)(VxWidget *w, int32_t minimum, int32_t maximum);
    void (*get_range)(VxWidget *w, int32_t *minimum, int32_t *maximum);
    void (*set_tooltip)(VxWidget *w, const char *utf8);
    // The tooltip into buf (size bytes, always terminated); its length.
    int32_t (*get_tooltip)(VxWidget *w, char *buf, int32_t size);
    // A modal open (or save) dialog owned by the dialog of owner. filters
    // holds UTF-8 pairs of description and pattern, each ended by a zero
    // byte, the list by a second one; folder (may be null) is the folder
    // shown first; name holds the initial name and receives the chosen
    // path (size bytes, terminated). 1 when a file was chosen, else 0.
    int32_t (*file_dialog)(VxWidget *owner, const char *filters, const char *folder, char *name, int32_t size,
                           int32_t save);

    // ---- Scrolling dialogs, background pictures and the beep of refused
    // input (the dialog settings SCRO MAIN and BACK, text masks). A back
    // end may leave any of these null; the library then does without.
    // The size of a scrolling dialog's content (a dialog made with
    // VX_STYLE_SCROLL): the dialog keeps its own size and scrolls over the
    // content where that is larger, starting at the content's top left.
    void (*set_content_size)(VxWidget *dialog, int32_t width, int32_t height);
    // A picture repeated over the dialog's client area behind its widgets,
    // from its top left corner; rgba as for set_picture (copied). Null
    // takes it away.
    void (*set_backdrop)(VxWidget *dialog, const uint8_t *rgba, int32_t width, int32_t height);
    // The short sound of input that a widget refused.
    void (*beep)(VxWidget *w);

    // ---- The opened list of a drop-down list (may be null) ----
    // Its width in pixels; 0 the control's own.
    void (*set_drop_width)(VxWidget *w, int32_t width);

    // ---- Tables (wgtbl): a Table widget holds its cells as Cell children
    // (made with create, parent the table, item their place in the cell
    // list) in a scrollable view; VX_STYLE_SCROLL gives it a vertical and
    // VX_STYLE_HSCROLL a horizontal scroll bar, VX_STYLE_FRAME a border.
    // The grid lines the library computes for the table: count lines of
    // four values x0, y0, x1, y1 (both ends drawn), one pixel wide in black
    // over the cells, in the table's own pixels; content_width and
    // content_height are the size of the whole grid. May be null.
    void (*set_grid)(VxWidget *table, const int32_t *lines, int32_t count, int32_t content_width,
                     int32_t content_height);

    // ---- Widget values (the swg* setters). A back end may leave it null:
    // lists then take no selection from swglis.
    // The number of items of a list or drop-down list.
    int32_t (*item_count)(VxWidget *w);
    // A message box as message_box, with flags VX_BOX_DEFAULT_SECOND and
    // VX_BOX_TOPMOST (a back end without it shows message_box's box).
    int32_t (*message_box_flags)(const char *text, const char *caption, int32_t buttons, int32_t flags);

    // ---- The scroll bars of draw widgets (the draw option SCRO). A back
    // end may leave it null: the bars then show nothing of the library's.
    // A Draw widget made with VX_STYLE_SCROLL | VX_STYLE_HSCROLL has two
    // bars of positions 0..100, VX_DRAW_BAR_WIDTH pixels thick on its right
    // and bottom edges, and shows its picture in the rest from its top left.
    // The thumbs go where the library puts them; what the user does with a
    // bar is a note VX_NOTE_SCROLL (see VX_SCROLL_THUMB_SHIFT).
    void (*set_bars)(VxWidget *w, int32_t horizontal, int32_t vertical);

    // ---- The ready-made file dialog's title and the frames of dialogs
    // (dwgfil, swgatt MENU, MINI, MAXI and ICON). A back end may leave any
    // of these null; the library then does without.
    // file_dialog with the window's title (UTF-8; null or "" the toolkit's
    // own title).
    int32_t (*file_dialog_titled)(VxWidget *owner, const char *filters, const char *folder, char *name, int32_t size,
                                  int32_t save, const char *title);
    // Shows or removes one of the buttons of a dialog's frame (a
    // VxFrameButton); a dialog starts with all of them. Without the window
    // menu the frame shows none of its buttons, as the close box goes too.
    void (*set_frame_button)(VxWidget *dialog, int32_t button, bool shown);
    // The icon of every dialog window, those open and those made later;
    // rgba as for set_picture (copied). Null: none of the library's.
    void (*set_dialog_icon)(const uint8_t *rgba, int32_t width, int32_t height);
};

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
