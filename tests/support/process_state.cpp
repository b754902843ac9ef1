/*
 * Saves and restores the environment as copied strings, and discards the library's record whatever
 * state a plot left it in.
 */
#include "support/process_state.h"

#include <cstring>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

extern char **environ;

std::vector<std::string> environment_now()
{
    std::vector<std::string> entries;
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

void set_environment(const std::vector<std::string> &entries)
{
    // Names are copied first because unsetenv changes the array this loop walks.
    std::vector<std::string> names;
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (eq != nullptr) names.emplace_back(*e, static_cast<std::size_t>(eq - *e));
    }
    for (const std::string &name : names) ::unsetenv(name.c_str());
    for (const std::string &entry : entries) {
        // Only the first '=' splits, so "A=b=c" sets A to "b=c"; an entry without one is skipped.
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

void drop_library()
{
    if (vx_thread_mode_on()) thrfin();
    if (PlotState *s = qqgglb(); s != nullptr) {
        s->plot_level = 0;
        delglb();
    }
}
