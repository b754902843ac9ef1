// A widget plug-in that the library must take for no plug-in at all, and
// never start, built twice: of another interface version
// (VEXLAR_STALE_WIDGET_PLUGIN), or of this version with a table that sets
// its name and leaves every member unset.
#include <cstdio>

#include "platform/toolkit_plugin.h"

namespace {

bool start(const VxToolkitHost *, char *why, std::size_t why_size)
{
    std::snprintf(why, why_size, "the refused plug-in was started");
    return false;
}

bool lost(bool) { return false; }

} // namespace

extern "C" __attribute__((visibility("default"))) const VxToolkitPlugin *vx_toolkit_plugin(void)
{
    static const VxToolkit unset = {.name = "refused"};
#ifdef VEXLAR_STALE_WIDGET_PLUGIN
    static const VxToolkitPlugin plugin = {kVxToolkitInterface ^ 0x10000u, &unset, start, lost};
#else
    static const VxToolkitPlugin plugin = {kVxToolkitInterface, &unset, start, lost};
#endif
    return &plugin;
}
