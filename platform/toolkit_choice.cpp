// The choice of the widget toolkit: GTK in its plug-in while the window
// system is X11, else the headless toolkit; and the fall back to the
// headless toolkit once the display is lost.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/plugins.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_headless.h"

namespace {

std::once_flag g_choice;
// Null until the plug-in has loaded, and not reset when the display is lost.
std::atomic<const VxToolkitPlugin *> g_plugin{nullptr};
std::atomic<bool> g_lost_announced{false};
// Empty until the plug-in cannot be used or the display is lost; a later reason overwrites an
// earlier one.
char g_reason[512];

const VxToolkitHost kHost = {
    .post = vx_ws_post,
};

const VxPluginKind<VxToolkitPlugin> kGtk = {
    .file = "libvexlar-gtk.so",
    .entry = VX_TOOLKIT_PLUGIN_ENTRY,
    .noun = "the widget plug-in",
    .version = kVxToolkitInterface,
    .unset = [](const VxToolkitPlugin &p) -> const char * {
        // The table pointer is tested first because the last line dereferences it.
        if (p.toolkit == nullptr) return "toolkit";
        if (p.start == nullptr) return "start";
        if (p.lost == nullptr) return "lost";
        return vx_tk_unset_member(*p.toolkit);
    },
    .start = [](const VxToolkitPlugin &p, char *why, std::size_t why_size) { return p.start(&kHost, why, why_size); },
};

void choose()
{
    // Returning here leaves g_plugin null and the current toolkit in place.
    if (vx_ws_backend() != VxBackend::X11) return;
    std::string why;
    const VxToolkitPlugin *p = vx_plugin_load(kGtk, &why);
    if (p == nullptr) {
        std::snprintf(g_reason, sizeof g_reason, "%s", why.c_str());
        const std::string text = "The widget plug-in libvexlar-gtk.so cannot be used (" + why +
                                 "): dialogs are not shown";
        // Called on the headless table directly: vx_tk_message_box would come back through
        // vx_tk_choose and enter call_once on g_choice while this call is still inside it.
        vx_tk_headless()->message_box(text.c_str(), "wgini", VX_BOX_OK);
        return;
    }
    g_plugin.store(p, std::memory_order_release);
    vx_tk_set(p->toolkit);
}

} // namespace

const VxToolkit *vx_tk_choose()
{
    std::call_once(g_choice, choose);
    // The exchange lets one caller alone switch back and announce the loss; since g_plugin stays
    // set, later calls can still find the display lost.
    if (vx_tk_display_lost() && !g_lost_announced.exchange(true)) {
        vx_tk_set(nullptr);
        std::snprintf(g_reason, sizeof g_reason, "the display was lost");
        vx_tk_headless()->message_box("Display lost", "wgini", VX_BOX_OK);
    }
    return vx_tk();
}

bool vx_tk_display_lost(bool ask_server)
{
    const VxToolkitPlugin *p = g_plugin.load(std::memory_order_acquire);
    // Without a plug-in there is no display to lose, so the answer is false.
    return p != nullptr && p->lost(ask_server);
}

const char *vx_tk_choice_reason() { return g_reason; }

int32_t vx_tk_message_box(const char *text, const char *caption, int32_t buttons)
{
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "";
    // Choosing first means a display lost since the last call is noticed here, and the box goes to
    // the headless toolkit.
    const VxToolkit *tk = vx_tk_choose();
    // The headless toolkit logs its boxes and takes the script's answers;
    // a display's toolkit does neither.
    if (!tk->on_display()) return tk->message_box(text, caption, buttons);
    // Scripted answers win even with a display, so the box is not shown there.
    if (vx_headless_scripted()) return vx_tk_headless()->message_box(text, caption, buttons);
    vx_log_box(text, caption);
    return tk->message_box(text, caption, buttons);
}
