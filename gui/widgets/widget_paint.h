// What the dialog widgets paint themselves (progress bars, separators,
// owner-drawn buttons), the colours each control takes, the scale and
// command-button handling of the dialog procedure, the file dialog and
// tooltips.
//
// Painted widgets are pictures that this code renders with the raster
// rasteriser in the library thread and hands to the toolkit
// (VxToolkit::set_picture): the headless toolkit keeps them, a display
// shows them, so the pixels are ours on every back end.
#ifndef VEXLAR_GUI_WIDGET_PAINT_H
#define VEXLAR_GUI_WIDGET_PAINT_H

#include <cstdint>
#include <vector>

#include "gui/widgets/widgets.h"

// System colours (0x00BBGGRR) of the controls.
constexpr int32_t kColourButtonFace = 0xF0F0F0;
constexpr int32_t kColourButtonHighlight = 0xFFFFFF;
constexpr int32_t kColourButtonShadow = 0xA0A0A0;
constexpr int32_t kColourGreyText = 0x6D6D6D;
constexpr int32_t kColourWindowText = 0x000000;
constexpr int32_t kColourWhite = 0xFFFFFF;

// ---- Painting (gui/widgets/widget_paint.cpp) -------------------------------------------
// The progress bar of index which, or all of them for -1.
void qqPlotPBars(WidgetContext *ctx, int which);
// A separator (kind 32).
void vx_widget_paint_separator(WidgetContext *ctx, int index);
// An owner-drawn button (push, OK, Quit): face, caption, border.
void vx_widget_paint_button(WidgetContext *ctx, int index);
// Everything painted of the dialog (the paint message): the progress
// bars, then the separators, then the owner-drawn buttons.
void vx_widget_paint_all(WidgetContext *ctx);

// The colours of a control: which control asks (a button, a static such as
// a label, or an edit field, list or scroll bar), and what it gets.
enum class VxControl : uint8_t { Button, Static, Edit };
enum class VxBrush : uint8_t { Default, ButtonFace, Own, White };
struct VxControlColours {
    int32_t text, background;
    VxBrush brush;  // Default: the toolkit's own colours
};
VxControlColours vx_widget_control_colours(const WidgetContext *ctx, int index, VxControl control);

// Text of the widget font used in painted pictures: the width of a UTF-8
// text in pixels, and its ascent.
int vx_widget_paint_text_width(const char *utf8);
int vx_widget_paint_ascent();

// ---- Events (gui/widgets/widget_events.cpp) -------------------------------------------
// A scale's bar was worked (code a VxScroll); the thumb, the value, the
// value label and the callbacks as the scale's options say.
void vx_widget_scale_scroll(WidgetContext *ctx, int index, int code);
// A command button was pressed: its program started, or the failure box;
// then its callbacks.
void vx_widget_command(WidgetContext *ctx, int index);
// The "File" entry of a file widget was chosen: the file dialog, and the
// chosen name in the name field with its callbacks.
void vx_widget_file_menu(WidgetContext *ctx, int index);
// The filter list of a file widget's mask (description, pattern, ... each
// ended by a zero, a second zero at the end), as UTF-8 for the toolkit.
std::vector<char> vx_widget_file_filter(const char16_t *mask, int mask_option);
// The open or save dialog for the name in path (257 units) owned by the
// dialog window: nonzero when a file was chosen, its name then in path.
int qqGetFile(WidgetContext *ctx, VxWidget *owner, char16_t *path, const char *filters,
              const char *title = nullptr);
// A tooltip with the wide text on the widget.
void qqQuickInfo(VxWidget *window, const char16_t *text);

// ---- Icons (gui/widgets/system_icons.cpp) ----------------------------------------------
// The picture of system icon id (32512 to 32518): R, G, B, A rows; false
// for any other id.
bool vx_system_icon(int id, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height);

#endif
