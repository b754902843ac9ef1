/*
 * Keeps a call table and a held flush per thread, running the flush before the table is read or
 * replaced.
 */
#include "platform/gl_facade.h"

namespace {

thread_local const VxGlCalls *t_calls = nullptr;
thread_local void (*t_held)() = nullptr;

} // namespace

const VxGlCalls *vx_gl()
{
    vx_gl_release_held();
    return t_calls;
}

const VxGlCalls *vx_gl_set(const VxGlCalls *calls)
{
    vx_gl_release_held();
    const VxGlCalls *previous = t_calls;
    t_calls = calls;
    return previous;
}

void vx_gl_hold(void (*flush)()) { t_held = flush; }

void vx_gl_release_held()
{
    void (*flush)() = t_held;
    if (flush == nullptr) return;
    // Cleared first, so a flush that calls vx_gl() does not start itself again.
    t_held = nullptr;
    flush();
}
