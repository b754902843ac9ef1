// The dialog widgets' store: the per-thread WidgetContext with its table of
// WidgetEntry records, the checks and error boxes every widget routine
// uses, the wide-string converters and verify masks, the item lists, and
// the callback dispatch. Widgets themselves live in the toolkit
// (platform/toolkit.h); an entry holds the toolkit's handle.
//
// The floor plan of gui/widgets/, from the bottom:
// - The store (this header): widget_store.cpp the context, its entries,
//   checks, error boxes and release; widget_strings.cpp and
//   widget_code_pages.cpp the wide strings, code pages and verify masks;
//   widget_items.cpp the item lists; widget_dispatch.cpp the callbacks;
//   widget_settings.cpp the options and the font cache, and
//   widget_background.cpp the dialogs' background picture.
// - The pictures (widget_paint.h): widget_paint.cpp the painted widgets
//   (progress bars, separators, owner-drawn buttons) and the controls'
//   colours; system_icons.cpp and system_icon_pixels.cpp the system icons.
// - The kinds (widget_kinds.h): the kind table, every row in
//   widget_kinds.cpp, with what each kind keeps in value and value2; each
//   kind's creator beside its slots: widget_creators.cpp labels, buttons
//   and text fields; widget_pictures.cpp icon and image labels and
//   buttons; widget_lists.cpp lists and drop-down lists;
//   widget_composites.cpp scales, progress bars, labelled texts, file
//   widgets, radio boxes, separators and menus; widget_text_fields.cpp
//   scrolled texts and the slots, getters and setters of every text field;
//   widget_tables.cpp and widget_table_cells.cpp tables (widget_tables.h);
//   widget_events.cpp command buttons, scales and file widgets at work, the
//   file dialog and tooltips (widget_events.h); widget_canvas.cpp draw
//   widgets and their canvases. They make their widgets on the creation
//   frame of widget_build.cpp (widget_build.h), placed by widget_layout.cpp
//   (wgbas, where each child goes, its toolkit widget).
// - The dialogs (widget_dialog.h): widget_dialogs.cpp their life and loops,
//   widget_dialog_events.cpp their handler (VxlWidget), widget_ready.cpp
//   the ready-made dialogs; widget_values.cpp the getters and setters of
//   existing widgets (widget_values.h) and widget_register.cpp the
//   registration of callbacks.
// Calls go down the floors, but for the kinds and the dialogs, which call
// each other: the creators place widgets through the layout, the dialogs
// run the kinds' slots. The store calls nothing above it: it reaches a kind
// through the kind's row (vx_widget_kind), and what the dialogs and the
// canvases do when entries go through the steps they register with it
// (vx_widget_register_closing, vx_widget_register_releasing). The pictures
// use only the store and the kind table. The link_layers test holds the
// store and the pictures to this.
#ifndef VEXLAR_GUI_WIDGETS_H
#define VEXLAR_GUI_WIDGETS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "include/vexlar.h"

struct PlotState;
struct VxEvent;
struct VxWidget;
struct VxWindow;
// A font of the widget font cache (gui/widgets/widget_settings.cpp).
struct WidgetFont;

// Position and extent of a main or base widget and where its next child
// goes.
struct LayoutFrame {
    int32_t x, y, width, height, next_x, next_y;
};

// A slot of 8 bytes: an int, a float or a pointer, as the kind says.
union WidgetValue {
    int32_t i;
    float f;
    void *p;
};

struct WidgetEntry {
    uint8_t kind;
    uint8_t layout;   // parents: 1 VERT, 0 HORI, 2 FORM
    uint8_t justify;
    uint8_t level;
    int64_t parent;   // index of the parent widget
    int32_t width, height;
    WidgetValue value;
    WidgetValue value2;
    WidgetCallback cb_plain;
    WidgetDataCallback cb_data;
    WidgetTableCallback cb_table;
    WidgetValueCallback cb_value;
    void *cb_user_data;
    uint8_t status;        // 0 active, 1 inactive, 2 invisible
    uint8_t colour_flags;  // bit 0 own background, bit 1 own text colour
    uint8_t coding;        // string coding of the widget's texts
    // Which callbacks take their int arguments by address: bit 0 cb_plain,
    // 1 cb_data, 2 cb_table, 3 cb_value. Fixed when each is registered, so
    // a callback is always called in the form it was given in.
    uint8_t cb_by_address;
};

// One cell of a table.
struct TableCell {
    int32_t x, y, width, height;
    int32_t row, column;  // data from 1, headers 0
    char16_t *text;       // 81 units
    uint8_t editable;
    uint8_t justify;
    uint8_t colour_flags;
    uint8_t verify_mask;
    VxWidget *window;
    int32_t fg_colour, bg_colour;
};

struct TableRecord {
    int32_t rows, columns;
    int32_t x, y;
    int32_t width, height;
    int32_t total_width, total_height;
    uint8_t border;
    uint8_t header;       // 0 NONE, 1 COLU, 2 ROWS, 3 BOTH
    uint8_t frame;
    uint8_t scroll_mode;
    int32_t column_width;
    int32_t row_height;
    int32_t width_count;
    int32_t scroll_x, scroll_y;
    int32_t *column_widths;
    int32_t cell_count;
    TableCell **cells;
};

constexpr int kWidgetLevels = 8;
constexpr int kWidgetFonts = 100;
constexpr int kWidgetGrowth = 100;
constexpr int kWidgetTitle = 133;

// Widget kinds.
enum WidgetKind : uint8_t {
    kWidgetMain = 1, kWidgetBase = 2, kWidgetLabel = 3, kWidgetCheck = 4, kWidgetPush = 5, kWidgetCommand = 6,
    kWidgetList = 7, kWidgetDropList = 8, kWidgetBoxButton = 9, kWidgetText = 10, kWidgetScrolledText = 11,
    kWidgetLabelledText = 12, kWidgetDialogText = 13, kWidgetFileMenu = 14, kWidgetFileName = 15,
    kWidgetScaleH = 18, kWidgetScaleV = 19, kWidgetOk = 20, kWidgetDialogOk = 21, kWidgetQuit = 22,
    kWidgetPopup = 23, kWidgetPopupEntry = 24, kWidgetDraw = 25, kWidgetProgress = 26, kWidgetTable = 27,
    kWidgetDialogCancel = 31, kWidgetSeparator = 32, kWidgetMenuSeparator = 33,
};

// Which font the dialogs' controls take: none chosen (the toolkit's own),
// an own one (swgfnt with a face), or the toolkit's own again (swgfnt
// STANDARD after an own one). The choice ends with the outermost dialog.
enum WidgetFontChoice : int32_t { kFontNone = 0, kFontOwn = 1, kFontStandard = 2 };

// String codings (CODI).
enum WidgetCoding : uint8_t { kCodingAnsi = 0, kCodingUtf8 = 1, kCodingRuss = 2, kCodingGree = 3 };

struct WidgetContext {
    WidgetEntry *widget_entries;
    VxWidget *widget_dialog_window;
    VxWidget *widget_dialog_frame;
    VxWidget **widget_windows;
    VxWidget *widget_menu_bar;
    VxWidget *widget_file_menus[kWidgetLevels];
    void *widget_file_request;
    // Per entry, its window of the window-system table beside its toolkit
    // control: a main widget's events window (the dialog's events arrive
    // there), a draw widget's canvas (plots draw into it); null for the
    // other kinds.
    VxWindow **widget_ws_windows;
    int32_t widget_colours[5];
    int32_t *widget_bg_colours;
    int32_t *widget_fg_colours;
    // The font that controls made from now on take (swgfnt), while
    // widget_font_choice is kFontOwn; null: the toolkit's own.
    WidgetFont *widget_font_chosen;
    // The font cache: widget_font_cache_count fonts, each with the name it
    // was asked for by (wide, owned) in widget_font_cache_names.
    WidgetFont *widget_font_cache[kWidgetFonts];
    void *widget_background;
    float *widget_table_widths;
    char16_t *widget_font_cache_names[kWidgetFonts];
    char16_t *widget_help;
    char16_t *widget_level_help[kWidgetLevels];
    char16_t *widget_level_title[kWidgetLevels];
    int32_t widget_count;
    int32_t widget_level_main[kWidgetLevels];
    int32_t widget_level_base[kWidgetLevels];
    int32_t widget_focus;
    int32_t widget_capacity;
    int32_t widget_level_width[kWidgetLevels];
    int32_t widget_level_height[kWidgetLevels];
    int32_t widget_margins[4];
    int32_t widget_separator;
    int32_t widget_level;
    int32_t widget_width;
    int32_t widget_x, widget_y;
    int32_t widget_size_x, widget_size_y;
    int32_t widget_char_height;
    int32_t widget_char_width;
    int32_t widget_extent_x, widget_extent_y;
    int32_t widget_dialog_result;
    int32_t widget_table_width_count;
    int32_t widget_table_rows;
    int32_t widget_list_rows;
    int32_t widget_icon;
    WidgetFontChoice widget_font_choice;
    int32_t widget_font_cache_count;
    int32_t widget_dlist_width;
    float widget_hspace;
    float widget_vspace;
    float widget_scale_step;
    float widget_draw_ratio;
    int16_t widget_vspace_px;
    int16_t widget_hspace_px;
    int16_t widget_top_offset;
    int16_t widget_left_offset;
    char16_t widget_title[kWidgetTitle];
    char widget_routine[9];
    uint8_t widget_dialog_open;
    uint8_t widget_dialog_closed;
    uint8_t widget_menu_ok, widget_menu_quit, widget_menu_help;
    uint8_t widget_title_set;
    uint8_t widget_cb_by_address;
    uint8_t widget_draw_present;
    uint8_t widget_position_set;
    uint8_t widget_size_set;
    uint8_t widget_centre;
    uint8_t widget_centre_active;
    uint8_t widget_dialog_shown;
    uint8_t widget_background_set;
    uint8_t widget_list_option;
    uint8_t widget_box_option;
    uint8_t widget_scale_option;
    uint8_t widget_draw_option;
    uint8_t widget_file_save;
    uint8_t widget_label_justify;
    uint8_t widget_button_justify;
    uint8_t widget_file_menu_made[kWidgetLevels];
    uint8_t widget_mask_option;
    uint8_t widget_exit_on_close;
    uint8_t widget_dialog_topmost;
    uint8_t widget_text_callback;
    uint8_t widget_scale_callback;
    uint8_t widget_close_option;
    uint8_t widget_file_request_ready;
    uint8_t widget_pbar_option;
    uint8_t widget_pbar_smooth;
    uint8_t widget_pbar_background;
    uint8_t widget_pbar_label;
    uint8_t widget_pbar_frame;
    uint8_t widget_table_edit;
    uint8_t widget_table_option;
    uint8_t widget_table_header;
    uint8_t widget_table_justify;
    uint8_t widget_table_border;
    uint8_t widget_frame_option;
    uint8_t widget_verify_mask;
    uint8_t widget_text_guard;
    uint8_t widget_text_restored;
    uint8_t widget_dialog_cancelled;
    uint8_t widget_sep_option;
    uint8_t widget_sep_style;
    uint8_t widget_popup_option;
    uint8_t widget_text_option;
    uint8_t widget_main_fixed;
    uint8_t widget_colour_set[5];
    uint8_t widget_slider_option;
    uint8_t widget_coding;
    uint8_t widget_main_scroll;
    uint8_t widget_quit_posted;
    uint8_t widget_dlist_busy;
    uint8_t widget_file_field;
    // Fonts that left the cache while controls showed them (WidgetFont,
    // chained), released with the cache at the end of the dialogs.
    WidgetFont *widget_fonts_retired;
    // The "&Help" entry of each level's menu bar (null without one): new
    // popups and the "File" menu go before it.
    VxWidget *widget_help_items[kWidgetLevels];
    // Whether each level's dialog scrolls over its content (swgtyp SCRO
    // MAIN when it was opened).
    uint8_t widget_level_scroll[kWidgetLevels];
    // While a ready-made dialog waits for its answer: the events of the
    // thread's dialogs that arrived meanwhile (see vx_widget_hold_input).
    std::vector<VxEvent> *widget_held_input;
};

// ---- The store (gui/widgets/widget_store.cpp) -----------------------------------------
WidgetContext *qqInitWidgets(const char *name);
int qqCheckSpace(WidgetContext *ctx, int n);
int qqCheckInit(WidgetContext *ctx);
int qqCheckLevel(WidgetContext *ctx);
// A widget's index in the store from its public id (ids count from 1).
// Ids below 1 give -1, which every check refuses; computed without the
// overflow of id - 1 at the smallest int.
inline int vx_widget_index(int id) { return id > 0 ? id - 1 : -1; }
int qqCheckParent(WidgetContext *ctx, int index);
int qqCheckID(WidgetContext *ctx, int index);
int qqCheckType(WidgetContext *ctx, int index, int kind);
int qqShowError(const char *text, const char *caption);
int qqGetOptionIndex(const char *list, int n, const char *option, const char *caption);
// Takes entry widget_count for a widget of kind under parent: the common
// fields, the colours in force, then the kind's own defaults.
void qqSetWidget(WidgetContext *ctx, int parent, int kind);
// Entry index paints its background in colour (0x00BBGGRR).
void vx_widget_own_background(WidgetContext *ctx, int index, int32_t colour);
int qqGetWidgetID(const WidgetContext *ctx, const VxWidget *window);
void qqSetStatus(WidgetContext *ctx, int index, int k);
void qqSetFont(WidgetContext *ctx);
void qqSetFocus(WidgetContext *ctx);
void qqSaveValues(WidgetContext *ctx);
int qqGetCellIndex(const WidgetContext *ctx, int index, int row, int column);
void qqFreeWidgets(WidgetContext *ctx, int from);
void qqdfree(PlotState *s);
// The store calls nothing of the dialogs or the canvases: what they need
// done when entries or the whole store go, they register from a static
// initialiser. The closing step (the dialogs) ends the dialogs still open
// when none of their loops runs, and answers false, with nothing changed,
// while a loop runs: qqdfree then keeps the store. Each releasing step
// (the canvases) lets go of what the entries from index from on hold
// outside the store, before their kinds' free slots run (qqFreeWidgets).
using VxWidgetClosing = bool (*)(WidgetContext *ctx);
using VxWidgetReleasing = void (*)(WidgetContext *ctx, int from);
bool vx_widget_register_closing(VxWidgetClosing step);
bool vx_widget_register_releasing(VxWidgetReleasing step);
// Tests: after this many more successful allocations of the store (the
// record, its arrays, their growth) the next one fails; -1 none.
void vx_widget_fail_allocation_after(int successes);

// ---- Strings (gui/widgets/widget_strings.cpp) -------------------------------------------
char16_t *qqGetUnicode(WidgetContext *ctx, const char *text, int coding);
char *qqGetString(WidgetContext *ctx, const char16_t *text, int coding);
// The encoder of qqGetString into a buffer of size bytes: false after the
// box "Not enough space in string" when the text does not fit (what fits
// stays, terminated).
bool vx_widget_encode(WidgetContext *ctx, const char16_t *text, int coding, char *buf, std::size_t size);
int qqLengthUnicode(const char16_t *s);
int qqCopyUnicode(char16_t *dst, const char16_t *src, int n);
void qqCatUnicode(char16_t *dst, const char16_t *src, int n);
const char16_t *qqLocateUnicode(const char16_t *s, const char16_t *t);
int qqVerifyText(const char16_t *text, int mask);
void qqFixExponent(char *text);
// The leading number of a text, as the integer and float getters read it:
// blanks, a sign, digits (for a float also a fraction and an exponent, D
// read as E); 0 when there is none; the same in every locale. An integer
// beyond the int range is clamped; a float beyond the double range is
// +-HUGE_VAL, one too small 0.
double vx_widget_leading_double(const char *text);
int vx_widget_leading_int(const char *text);
// The code pages of RUSS (bytes 0x80..0xFF) and GREE (0xA0..0xFF).
extern const char16_t iray[128];
extern const char16_t iray2[96];
// A wide text as UTF-8 for the toolkit, without loss (surrogate pairs
// become four bytes; a lone surrogate U+FFFD); the caller frees it.
char *vx_widget_utf8(const char16_t *text);
// UTF-8 from the toolkit as a wide text; the caller frees it.
char16_t *vx_widget_from_utf8(const char *text);

// ---- Dispatch (gui/widgets/widget_dispatch.cpp) -------------------------------------------
void qqExecCB(WidgetContext *ctx, int index);
void qqdlang(PlotState *s, const uint8_t *mode);
// What a user's action on widget index does to its entry before the
// callbacks run (the state of each widget kind), then the callbacks: note
// is a VxWidgetNote with its bits, value its value. Program changes and
// the text-guard cases call nothing.
void vx_widget_note(WidgetContext *ctx, int index, int note, int value);
// Registering a callback of widget index: it keeps the argument form in
// force now (by value, or by address after qqdlang).
void vx_widget_set_plain(WidgetContext *ctx, int index, WidgetCallback fn);
void vx_widget_set_data(WidgetContext *ctx, int index, WidgetDataCallback fn, void *data);
void vx_widget_set_table(WidgetContext *ctx, int index, WidgetTableCallback fn);
void vx_widget_set_value(WidgetContext *ctx, int index, WidgetValueCallback fn);
// The direct calls: a main widget's resize callback, a draw widget's wheel.
void vx_widget_call_resize(WidgetContext *ctx, int index, int width, int height);
void vx_widget_call_wheel(WidgetContext *ctx, int index, int delta);

// ---- Dialogs (gui/widgets/widget_dialogs.cpp) -------------------------------------------
enum class VxWidgetType : uint8_t;
void qqInitApp(WidgetContext *ctx);
// Placement of a new child of parent index p (see the dialog layouts).
void qqGetWidgetFrame(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h);
// The toolkit widget of entry index in the current dialog; its handle goes
// to widget_windows and the size to the entry.
VxWidget *vx_widget_create(WidgetContext *ctx, VxWidgetType type, int index, int x, int y, int w, int h,
                           const char *utf8, uint32_t style);
// A ready-made dialog's wait: from hold to release, the thread's dialogs
// take no input (no callback runs that could end them or reuse the entries
// the waiting dialog holds); what arrives for them is kept in store and
// posted again at the release, in its order. hold returns the store of an
// enclosing wait, which release puts back.
std::vector<VxEvent> *vx_widget_hold_input(WidgetContext *ctx, std::vector<VxEvent> *store);
void vx_widget_release_input(WidgetContext *ctx, std::vector<VxEvent> *outer);

// ---- Settings (gui/widgets/widget_settings.cpp) -----------------------------------------
// The widget font in force (while an own font is chosen) to control w.
void vx_widget_apply_font(WidgetContext *ctx, VxWidget *w);
// Every font of the cache and every retired one goes; widget_font_chosen
// back to the toolkit's own.
void vx_widget_release_fonts(WidgetContext *ctx);
// The end of the outermost dialog: the fonts go, the measures of the
// toolkit's own font return, and the font state is 0 again.
void vx_widget_end_fonts(WidgetContext *ctx);

// ---- The dialogs' background picture (gui/widgets/widget_background.cpp) ------------------
// Reads the BMP file at path (UTF-8) as the picture of dialogs opened from
// now on; false, with no picture left, when it cannot be read.
bool vx_widget_load_background(WidgetContext *ctx, const char *path);
void vx_widget_drop_background(WidgetContext *ctx);
// Gives the picture in force (if any) to a new dialog.
void vx_widget_show_background(WidgetContext *ctx, VxWidget *dialog);

#endif
