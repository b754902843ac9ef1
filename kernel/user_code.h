// Calls from the library into the caller's own code: surface functions,
// the projection, pie and window callbacks. While one runs, the routine that
// called it still holds pointers into the thread's record and its plot; the
// routines that would end the plot or free the record (vxlfin, delglb,
// thrfin) therefore refuse with message 106 until the callback returns.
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

// True (after message 106 naming routine) when a callback of the caller is
// running on this record.
bool vx_refused_in_user_code(PlotState *s, const char *routine);

#endif
