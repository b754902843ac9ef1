// What the dialog widgets paint themselves (progress bars, separators,
// owner-drawn buttons), the colours each control takes, and the pictures
// of the system icons.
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
// The paint slots of the kinds that paint themselves are in
// gui/widgets/widget_kinds.h.
// The progress bar of index which, or all of them for -1.
void qqPlotPBars(WidgetContext *ctx, int which);
// Everything painted of the dialog (the paint message): each widget whose
// kind paints itself.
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

// ---- Icons (gui/widgets/system_icons.cpp) ----------------------------------------------
// The picture of system icon id (32512 to 32518): R, G, B, A rows; false
// for any other id.
bool vx_system_icon(int id, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height);

#endif
