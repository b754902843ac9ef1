// The reset before each test: a listener appended to the test program's
// listeners at start-up.
#include "support/isolation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

extern char **environ;

namespace {

struct StartState {
    std::string cwd;
    std::vector<std::string> environment;
};

StartState capture_start()
{
    StartState st;
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) st.cwd = buf;
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) st.environment.emplace_back(*e);
    return st;
}

const StartState &start_state()
{
    static const StartState st = capture_start();
    return st;
}

void restore_environment()
{
    const StartState &st = start_state();
    std::vector<std::string> names;
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (eq != nullptr) names.emplace_back(*e, static_cast<std::size_t>(eq - *e));
    }
    for (const std::string &name : names) ::unsetenv(name.c_str());
    for (const std::string &entry : st.environment) {
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { reset_process(); }
};

// Taken before any test runs, and the listener registered.
const bool g_registered = [] {
    start_state();
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

} // namespace

void reset_process()
{
    if (vx_thread_mode_on()) thrfin();
    if (PlotState *s = qqgglb(); s != nullptr) {
        // An open plot goes with its record: the release hooks close its
        // files and free its buffers.
        s->plot_level = 0;
        delglb();
    }
    const StartState &st = start_state();
    if (!st.cwd.empty() && ::chdir(st.cwd.c_str()) != 0) std::abort();
    restore_environment();
}

PlotState *fresh_state()
{
    reset_process();
    return jqqlev(0, 0, "test");
}
