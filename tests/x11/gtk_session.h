// What the GTK suites of the display test program share: the process's
// trace file (the plug-in writes each widget's rectangle to it), GTK's
// pinned environment (set before the plug-in loads, in gtk_session.cpp),
// the widget context of the calling thread, and a widget rectangle.
#pragma once

#include <chrono>
#include <functional>
#include <ios>
#include <string>

struct WidgetContext;

namespace x11_gtk {

// One trace file for the process and the children it forks.
const std::string &trace_path();

// The widget context of the calling thread's plot state, or null.
WidgetContext *context();

// The trace file's size: where a case's own lines begin.
std::streamoff trace_size();

// Pumps the dialog without its loop (doevnt) until pred holds, false when
// the limit passed first.
bool pump_until(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Pumps the dialog for a while: what the toolkit posted is handled.
void pump_for(std::chrono::milliseconds span);

// Ends the dialogs a case left open, as by their close box with CLOS OK.
void close_open_dialogs();

// A widget's rectangle in root coordinates, as the trace gives it.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int cx() const { return x + width / 2; }
    int cy() const { return y + height / 2; }
};

}  // namespace x11_gtk
