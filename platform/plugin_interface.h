// The interface version of a table that the core shares with a plug-in
// (the window system's, platform/window_system.h; the widget toolkit's,
// platform/toolkit_plugin.h), made by one recipe from the table's member
// list: a hash (FNV-1a) of each member as the list declares it (its scope
// where the list gives one, its result, name and parameters, in their
// order), then of the sizes of the records both sides share. A plug-in
// built against other headers thus has another version, and the loader
// (platform/plugins.h) counts it as no plug-in. Header only: a plug-in
// cannot link against the core.
//
// What a plug-in's entry returns starts with that version, so that a
// plug-in of any build can be read far enough to be refused.
#ifndef VEXLAR_PLATFORM_PLUGIN_INTERFACE_H
#define VEXLAR_PLATFORM_PLUGIN_INTERFACE_H

#include <cstddef>
#include <cstdint>

constexpr uint32_t kVxInterfaceSeed = 2166136261u;

// One member's declaration, as text, into the hash.
constexpr uint32_t vx_interface_mix(uint32_t h, const char *text)
{
    for (; *text != '\0'; ++text) h = (h ^ static_cast<uint8_t>(*text)) * 16777619u;
    return h;
}

// One record's size into the hash.
constexpr uint32_t vx_interface_mix(uint32_t h, std::size_t size)
{
    return (h ^ static_cast<uint32_t>(size)) * 16777619u;
}

#endif
