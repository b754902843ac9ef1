// The reset before each test: a listener appended to the test program's
// listeners at start-up.
#include "support/isolation.h"
#include "support/process_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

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
    st.environment = environment_now();
    return st;
}

const StartState &start_state()
{
    static const StartState st = capture_start();
    return st;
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
    drop_library();
    const StartState &st = start_state();
    if (!st.cwd.empty() && ::chdir(st.cwd.c_str()) != 0) std::abort();
    set_environment(st.environment);
}

PlotState *fresh_state()
{
    reset_process();
    return jqqlev(0, 0, "test");
}
