// A window plug-in of this interface version whose table leaves its calls
// unset: the library must take it for no plug-in at all, and never start it.
#include <cstdio>

#include "platform/window_system.h"

namespace {

bool start(const VxWindowHost *, char *why, std::size_t why_size)
{
    std::snprintf(why, why_size, "the incomplete plug-in was started");
    return false;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const VxWindowPlugin *vx_window_plugin(void)
{
    static const VxWindowSystem unset{};
    static const VxWindowPlugin incomplete = {kVxWindowInterface, &unset, start};
    return &incomplete;
}
