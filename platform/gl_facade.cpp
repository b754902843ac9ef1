#include "platform/gl_facade.h"

namespace {

thread_local const VxGlCalls *t_calls = nullptr;

} // namespace

const VxGlCalls *vx_gl() { return t_calls; }

const VxGlCalls *vx_gl_set(const VxGlCalls *calls)
{
    const VxGlCalls *previous = t_calls;
    t_calls = calls;
    return previous;
}
