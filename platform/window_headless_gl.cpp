// OpenGL on the headless screen: none, unless a test lends its calls (a
// recorder of platform/gl_facade.h). The contexts are then small records
// of their window, so that the screen driver's OpenGL paths run whole.
#include <atomic>
#include <cstdlib>

#include "platform/gl_facade.h"
#include "platform/window_headless.h"

struct VxGlContext {
    VxWindow *window;
    bool double_buffer;
};

namespace {

std::atomic<const VxGlCalls *> g_calls{nullptr};
std::atomic<int32_t> g_failing{0};
std::atomic<int> g_alive{0};
thread_local VxGlContext *t_current = nullptr;

} // namespace

void vx_headless_set_opengl(const VxGlCalls *calls, int32_t failing_stage)
{
    g_calls.store(calls);
    g_failing.store(failing_stage);
}

int vx_headless_gl_contexts() { return g_alive.load(); }

bool vx_headless_has_opengl() { return g_calls.load() != nullptr; }

VxGlContext *vx_headless_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error)
{
    *error = 0;
    const int32_t failing = g_failing.load();
    if (g_calls.load() == nullptr || failing != 0) {
        *stage = g_calls.load() == nullptr ? VX_GL_NO_FORMAT : failing;
        // A made-up system error number, so that the box shows one.
        *error = 22;
        return nullptr;
    }
    auto *c = static_cast<VxGlContext *>(std::malloc(sizeof(VxGlContext)));
    if (c == nullptr) {
        *stage = VX_GL_NO_CONTEXT;
        *error = 12;
        return nullptr;
    }
    *c = VxGlContext{w, double_buffer};
    ++g_alive;
    t_current = c;
    return c;
}

bool vx_headless_gl_make_current(VxGlContext *c)
{
    t_current = c;
    return true;
}

void vx_headless_gl_destroy(VxGlContext *c)
{
    if (c == nullptr) return;
    if (t_current == c) t_current = nullptr;
    --g_alive;
    std::free(c);
}

const VxGlCalls *vx_headless_gl_calls() { return g_calls.load(); }

VxGlContext *vx_headless_gl_current() { return t_current; }
