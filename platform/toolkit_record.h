// The record that every toolkit back end keeps of a widget: what the
// library gave it when it was made, its place in the tree, and the text,
// value, selection, items, range and tooltip it shows (the values a
// control last reported, so that reading them needs no trip to the
// control). Each back end's VxWidget derives from it and adds its own
// parts. Header only: the GTK plug-in cannot link against the core.
#ifndef VEXLAR_PLATFORM_TOOLKIT_RECORD_H
#define VEXLAR_PLATFORM_TOOLKIT_RECORD_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolkit.h"

struct VxWidgetRecord {
    VxWidgetType type{};
    VxWidget *parent = nullptr;  // null for a dialog
    VxWidget *dialog = nullptr;  // the dialog that holds it (itself for a dialog)
    std::vector<VxWidget *> children;
    int32_t id = 0, item = 0;
    uint32_t style = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    VxWindow *events = nullptr;  // dialogs only
    std::string text, tooltip;
    int32_t value = 0, selection = -1;
    std::vector<std::string> items;
    int32_t range_min = 0, range_max = 0;
};

// The record of w, a new widget, as its spec says; a widget other than a
// dialog goes into spec->parent, a live widget of the same back end.
template <class Widget> void vx_widget_record_fill(Widget *w, const VxWidgetSpec *spec)
{
    const bool dialog = spec->type == VxWidgetType::Dialog;
    w->type = spec->type;
    w->parent = dialog ? nullptr : spec->parent;
    w->dialog = dialog ? w : static_cast<Widget *>(spec->parent)->dialog;
    w->id = spec->id;
    w->item = spec->item;
    w->style = spec->style;
    w->x = spec->x;
    w->y = spec->y;
    w->width = spec->width;
    w->height = spec->height;
    w->events = dialog ? spec->events : nullptr;
    w->text = spec->text != nullptr ? spec->text : "";
}

// A text into buf (size bytes, always terminated, cut before a character
// that does not fit whole, never inside a UTF-8 sequence); its full length.
inline int32_t vx_widget_copy_text(const std::string &text, char *buf, int32_t size)
{
    if (buf != nullptr && size > 0) {
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(buf, text.data(), n);
        buf[n] = '\0';
    }
    return static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

// New items of a list (a null item is an empty one); a selection beyond
// them goes.
inline void vx_widget_record_items(VxWidgetRecord *r, const char *const *items, int32_t count)
{
    r->items.clear();
    r->items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) r->items.emplace_back(items[i] != nullptr ? items[i] : "");
    if (r->selection >= count) r->selection = -1;
}

#endif
