// A window plug-in of another interface version, which the library must
// take for no plug-in at all.
#include "platform/window_system.h"

extern "C" __attribute__((visibility("default"))) const VxWindowPlugin *vx_window_plugin(void)
{
    static const VxWindowPlugin stale = {kVxWindowInterface ^ 0x10000u, nullptr, nullptr};
    return &stale;
}
