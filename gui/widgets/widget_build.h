// The creation frame of the creators (gui/widgets/widget_build.cpp): the
// context and the parent check, the entries taken and given back, the
// placement, the toolkit widget with its text, item lists and pictures.
#ifndef VEXLAR_GUI_WIDGET_BUILD_H
#define VEXLAR_GUI_WIDGET_BUILD_H

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace vx_build {

// The context of creator name with the parent ip (an id) checked and room
// for n entries; null after the box.
WidgetContext *begin(const char *name, int ip, int n);
// The text in the current coding as UTF-8 for the toolkit; false after
// the conversion's box. A null text gives "".
bool utf8_text(WidgetContext *ctx, const char *text, std::string *out);
// Takes the next entry of kind under parent index p; its index.
int take(WidgetContext *ctx, int p, int kind);
// Places the next child of parent index p with the requested height h.
void place(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h);
// The toolkit widget of entry index, its text shown under the text guard.
// Null after the box "Widget cannot be created".
VxWidget *make(WidgetContext *ctx, VxWidgetType type, int index, int x, int y, int w, int h, const char *utf8,
               uint32_t style);
// Gives back the entries from index before on; -1.
int give_back(WidgetContext *ctx, int before);
// The items of a list in the current coding, as UTF-8: one text holding
// them all, each ended by a zero, and where each starts.
struct ItemList {
    std::string text;
    std::vector<const char *> items;
    int size() const { return static_cast<int>(items.size()); }
};
// False after the conversion's box.
bool items(WidgetContext *ctx, const char *list, ItemList *out);
// The length in bytes of the longest item of a list (as the caller wrote it).
int longest_item_bytes(const WidgetContext *ctx, const char *list);
// A picture of nw x nh pixels from rgb (R, G, B per pixel, rows from the
// top) as R, G, B, A; false after "Cannot create bitmap" (sizes beyond
// what an image may have, or no memory) with the routine's caption.
bool image(WidgetContext *ctx, const unsigned char *rgb, int nw, int nh, std::vector<uint8_t> *rgba);
// Justification style bits of 0 left, 1 centre, 2 right.
uint32_t justify_style(int justify);
// The default widget width W.
int32_t default_width(const WidgetContext *ctx);

} // namespace vx_build

#endif
