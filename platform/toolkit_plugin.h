// The widget toolkit of a display, in a plug-in (libvexlar-gtk.so): what
// the plug-in exports, what the core lends it, and the choice of toolkit.
//
// The plug-in is opened by the first widget routine that needs a window
// while the X11 back end of the window system is active; otherwise, or
// when the plug-in cannot be used, the headless toolkit serves.
#ifndef VEXLAR_PLATFORM_TOOLKIT_PLUGIN_H
#define VEXLAR_PLATFORM_TOOLKIT_PLUGIN_H

#include <cstddef>
#include <cstdint>

#include "platform/plugin_interface.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

// What the core lends a toolkit plug-in, which cannot link against it.
struct VxToolkitHost {
    // Posts an event to the queue of the thread that owns its window
    // (vx_ws_post): the way user input reaches the dialog's thread.
    void (*post)(const VxEvent &e);
};

// What a toolkit plug-in's entry returns; version comes first so that a
// plug-in of any build can be read far enough to be refused.
struct VxToolkitPlugin {
    uint32_t version;
    const VxToolkit *toolkit;
    // Starts the toolkit once per process: false, with the reason in why,
    // when it cannot be used.
    bool (*start)(const VxToolkitHost *host, char *why, std::size_t why_size);
    // Whether the toolkit's display went away; ask_server: a round trip
    // first, so that a loss the server has not yet reported is found. After
    // a loss the toolkit makes no further call to the display: its widgets
    // answer with the values they last had, and creations fail.
    bool (*lost)(bool ask_server);
};

// The interface version (platform/plugin_interface.h): the member list,
// and the sizes of the table, the widget spec, the font spec, the event,
// the host and the plug-in's record.
constexpr uint32_t vx_tk_interface()
{
    uint32_t h = kVxInterfaceSeed;
#define VX_TK_MEMBER(result, name, parameters) h = vx_interface_mix(h, #result " " #name #parameters ";");
#include "platform/toolkit_members.def"
#undef VX_TK_MEMBER
    const std::size_t sizes[] = {sizeof(VxToolkit), sizeof(VxWidgetSpec),  sizeof(VxFontSpec),
                                 sizeof(VxEvent),   sizeof(VxToolkitHost), sizeof(VxToolkitPlugin)};
    for (const std::size_t size : sizes) h = vx_interface_mix(h, size);
    return h;
}
constexpr uint32_t kVxToolkitInterface = vx_tk_interface();
// The C entry every toolkit plug-in exports:
//   extern "C" const VxToolkitPlugin *vx_toolkit_plugin(void);
#define VX_TOOLKIT_PLUGIN_ENTRY "vx_toolkit_plugin"
using VxToolkitPluginEntry = const VxToolkitPlugin *(*)();

// The toolkit for a widget routine that needs a window: the first call
// under the X11 back end opens the GTK plug-in (a plug-in that cannot be
// used gives one box naming it, and the headless toolkit serves). After
// the display is lost the headless toolkit serves again, announced by one
// box "Display lost". Cheap after the first call.
const VxToolkit *vx_tk_choose();
// Whether the display of the toolkit in use went away (false headless);
// ask_server: asked of the server now (a round trip), so that a loss that
// the window system saw first is found too.
bool vx_tk_display_lost(bool ask_server = false);
// Why the headless toolkit serves under X11 ("" otherwise).
const char *vx_tk_choice_reason();
// The message box of the widget routines (their errors, the ready-made
// boxes, a dialog's help): shown by the toolkit that vx_tk_choose gives, so
// that a box before any dialog is shown on the display as a dialog would
// be, and written to standard error (vx_log_box) as every box is. In
// a scripted run (VEXLAR_INPUT) the script answers it and nothing is shown.
// The answer is a VxBoxAnswer.
int32_t vx_tk_message_box(const char *text, const char *caption, int32_t buttons);

#endif
