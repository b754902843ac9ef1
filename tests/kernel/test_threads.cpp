// The state record's life and thread mode. Thread mode is process-wide, so
// every case runs in a fresh child process.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// Each check inside the child has its own exit code, so a failure names its step. Order matters:
// qqgglb must give null before getlev, the call that creates the record.
TEST(StateRecord, FirstCallCreatesRecordWithFirstUseValues)
{
    auto r = run_child([] {
        if (qqgglb() != nullptr) return 10;
        if (getlev() != 0) return 11;
        PlotState *s = qqgglb();
        if (s == nullptr) return 12;
        if (std::strcmp(s->page_format_name, "DA4L") != 0) return 13;
        // Compared exactly. The two constants come from different roundings of pi: this one is pi
        // held in single precision, the next is 3.1415927 / 180, so neither may be derived from
        // the other.
        if (s->coord_pi != 3.1415927410125732) return 14;
        if (s->coord_deg_to_rad != 0.01745329277777778) return 15;
        if (s->msg_output_on != 6 || s->msg_warnings_on != 1) return 16;
        if (s->page_unit_factor != 1.0 || s->page_width_units != 2969.0) return 17;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(StateRecord, DelglbGivesAFreshRecordAndIsIgnoredWhilePlotOpen)
{
    auto r = run_child([] {
        getlev();
        PlotState *s = qqgglb();
        // The name is spoiled to prove that the later record is initialised anew; its address
        // proves nothing, since the allocator may hand out the same one again.
        std::strcpy(s->page_format_name, "XXXX");
        s->plot_level = 1;
        delglb();  // plot open: nothing happens
        if (qqgglb() != s) return 1;
        s->plot_level = 0;
        delglb();
        if (qqgglb() != nullptr) return 2;
        getlev();
        if (std::strcmp(qqgglb()->page_format_name, "DA4L") != 0) return 3;
        delglb();
        delglb();  // no record: silently nothing
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
}

TEST(ThreadMode, InvalidCountsAreRefused)
{
    for (int n : {0, -1}) {
        auto r = run_child([n] {
            thrini(n);
            thrfin();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, ">>>> Invalid parameter in thrini!\n>>>> thrini is not called before!\n") << n;
    }
}

// A slot belongs to its thread until delglb, even after the thread has ended. The third getlev
// finds both slots taken and ends the process with status 1, before the lambda can return 0.
TEST(ThreadMode, ThirdThreadOfTwoSlotsEndsTheProcess)
{
    auto r = run_child([] {
        thrini(2);
        for (int i = 0; i < 3; ++i) {
            // One after the other: each keeps its slot (no delglb).
            std::thread t([] { getlev(); });
            t.join();
        }
        return 0;
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, ">>>> Too many threads!\n");
}

TEST(ThreadMode, ThrfinTwice)
{
    auto r = run_child([] {
        thrini(2);
        getlev();
        thrfin();
        thrfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, ">>>> thrini is not called before!\n");
}

// The record left by getlev makes the first thrini complain. The second thrini still counts that
// call as made, while thrfin finds no thread mode to end.
TEST(ThreadMode, RoutineBeforeThriniIsReportedAndASecondThriniRefused)
{
    auto r = run_child([] {
        getlev();
        thrini(4);
        thrini(4);
        thrfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              ">>>> A VEXLAR routine is called before thrini!\n"
              ">>>> thrini is already called before!\n"
              ">>>> thrini is not called before!\n");
}

TEST(ThreadMode, EachThreadSeesOnlyItsOwnRecord)
{
    auto r = run_child([] {
        thrini(4);
        // Each thread writes just its own element and the vector is read after the joins, so it
        // needs no lock. A delglb in the threads could let a later one reuse a record and make two
        // addresses equal.
        std::vector<PlotState *> seen(4, nullptr);
        std::vector<std::thread> ts;
        bool ok = true;
        for (int i = 0; i < 4; ++i)
            ts.emplace_back([i, &seen, &ok] {
                getlev();
                PlotState *s = qqgglb();
                s->msg_warning_count = i;
                seen[i] = s;
                for (int k = 0; k < 1000; ++k)
                    if (qqgglb() != s || s->msg_warning_count != i) ok = false;
            });
        for (auto &t : ts) t.join();
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (seen[i] == seen[j]) return 2;
        thrfin();
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// With a single slot, the second getlev would end the process with status 1 if the first thread
// had not given its slot back.
TEST(ThreadMode, DelglbGivesTheSlotBack)
{
    auto r = run_child([] {
        thrini(1);
        std::thread([] { getlev(); delglb(); }).join();
        std::thread([] { getlev(); }).join();  // would find no free slot
        thrfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(ThreadMode, PatchLevel) { EXPECT_EQ(getplv(), 2); }

} // namespace
