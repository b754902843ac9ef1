// Calls from the library into the caller's own code: surface functions,
// the projection, pie and window callbacks. While one runs, the routine that
// called it still holds pointers into the thread's record and its plot; the
// routines that would end the plot or free the record (vxlfin, delglb,
// thrfin) therefore refuse with message 106 until the callback returns.
// Widget callbacks run from a dialog loop that uses the record but no plot:
// only the routines that free the record refuse under them, and a widget
// callback may make and end a plot of its own.
#ifndef VEXLAR_KERNEL_USER_CODE_H
#define VEXLAR_KERNEL_USER_CODE_H

#include "kernel/state.h"

// Marks the record as inside the caller's code for the scope's lifetime.
class UserCodeScope {
public:
    explicit UserCodeScope(PlotState *s) : s_(s) { ++s_->user_code_depth; }
    ~UserCodeScope() { --s_->user_code_depth; }
    UserCodeScope(const UserCodeScope &) = delete;
    UserCodeScope &operator=(const UserCodeScope &) = delete;

private:
    PlotState *s_;
};

// Marks the record as inside a widget callback for the scope's lifetime.
class WidgetCallbackScope {
public:
    explicit WidgetCallbackScope(PlotState *s) : s_(s)
    {
        if (s_ != nullptr) ++s_->widget_callback_depth;
    }
    ~WidgetCallbackScope()
    {
        if (s_ != nullptr) --s_->widget_callback_depth;
    }
    WidgetCallbackScope(const WidgetCallbackScope &) = delete;
    WidgetCallbackScope &operator=(const WidgetCallbackScope &) = delete;

private:
    PlotState *s_;
};

// True (after message 106 naming routine) when a callback of the caller is
// running on this record; for a routine that frees the record, a widget
// callback counts as well.
bool vx_refused_in_user_code(PlotState *s, const char *routine, bool frees_record = false);

#endif
