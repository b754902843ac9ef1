// The choice of the window system's back end, once per process, at the
// first use of a display.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/plugins.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"

namespace {

// Stays null until choose() ends. The release store there pairs with the acquire loads in vx_ws
// and vx_ws_choose, so a thread that gets a non-null pointer from them also sees g_reason as
// choose() left it.
std::atomic<const VxWindowSystem *> g_chosen{nullptr};
std::once_flag g_choice;
char g_reason[512];
// Headless though nobody asked for it, and nobody told yet.
std::atomic<bool> g_untold{false};

constexpr VxWindowHost kHost = {
    .dispatch = vx_ws_dispatch,
};

const VxPluginKind<VxWindowPlugin> kX11 = {
    .file = "libvexlar-x11.so",
    .entry = VX_WINDOW_PLUGIN_ENTRY,
    .noun = "the window plug-in",
    .version = kVxWindowInterface,
    .unset = [](const VxWindowPlugin &p) -> const char * {
        // Tested before the last line, which dereferences the inner table to look for an unset
        // member.
        if (p.windows == nullptr) return "windows";
        if (p.start == nullptr) return "start";
        return vx_ws_unset_member(*p.windows);
    },
    .start = [](const VxWindowPlugin &p, char *why, std::size_t why_size) { return p.start(&kHost, why, why_size); },
};

void choose()
{
    // "headless" wins over everything. "x11" skips only the DISPLAY test, so an input script still
    // keeps the run headless. Another value, such as "auto", counts as not set.
    const char *asked = std::getenv("VEXLAR_WINDOWS");
    const bool by_name = asked != nullptr && std::strcmp(asked, "x11") == 0;
    const char *display = std::getenv("DISPLAY");
    const VxWindowSystem *chosen = vx_ws_headless();
    if (asked != nullptr && std::strcmp(asked, "headless") == 0) {
        // asked for: no reason to give
    } else if (!by_name && (display == nullptr || *display == '\0')) {
        std::snprintf(g_reason, sizeof g_reason, "DISPLAY is not set");
        g_untold.store(true);
    } else if (vx_headless_scripted()) {
        // A scripted run never waits for a person: its windows, dialogs and
        // boxes stay in memory, where the script's steps reach them.
        std::snprintf(g_reason, sizeof g_reason, "VEXLAR_INPUT names an input script");
        // Told here at once, so g_untold stays false.
        std::fprintf(stderr, "vexlar: VEXLAR_INPUT names an input script: windows and dialogs stay off screen and "
                             "take their input from it\n");
        std::fflush(stderr);
    } else {
        std::string why;
        const VxWindowPlugin *x11 = vx_plugin_load(kX11, &why);
        if (x11 != nullptr) {
            chosen = x11->windows;
        } else {
            std::snprintf(g_reason, sizeof g_reason, "%s", why.c_str());
            if (by_name) {
                const std::string text = "Window cannot be created: " + why;
                // The headless box is used because the back end that would show one has just
                // failed to load; having told the user, this path leaves g_untold alone.
                vx_ws_headless()->message_box(text.c_str(), "vxlini");
            } else {
                g_untold.store(true);
            }
        }
    }
    g_chosen.store(chosen, std::memory_order_release);
}

} // namespace

const VxWindowSystem *vx_ws()
{
    const VxWindowSystem *chosen = g_chosen.load(std::memory_order_acquire);
    // Before the choice this answers with the headless table and does not trigger choose().
    return chosen != nullptr ? chosen : vx_ws_headless();
}

const VxWindowSystem *vx_ws_choose()
{
    const VxWindowSystem *chosen = g_chosen.load(std::memory_order_acquire);
    if (chosen != nullptr) return chosen;
    // Threads that arrive together wait here until choose() has returned, so the load below finds
    // its result.
    std::call_once(g_choice, choose);
    return g_chosen.load(std::memory_order_acquire);
}

const char *vx_ws_choice_reason() { return g_reason; }

// The exchange hands the reason to one caller; later calls get an empty string.
const char *vx_ws_take_fallback_reason() { return g_untold.exchange(false) ? g_reason : ""; }
