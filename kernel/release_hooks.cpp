#include "kernel/release_hooks.h"

namespace {

constexpr int kMaxHooks = 64;

// Written only by static initialisers, before main and before any thread
// exists; read afterwards.
VxReleaseHook g_hooks[kMaxHooks];
int g_hook_count = 0;

} // namespace

bool vx_register_release_hook(VxReleaseHook hook)
{
    if (hook == nullptr || g_hook_count >= kMaxHooks) return false;
    g_hooks[g_hook_count++] = hook;
    return true;
}

void vx_run_release_hooks(PlotState *s)
{
    for (int i = 0; i < g_hook_count; ++i) g_hooks[i](s);
}
