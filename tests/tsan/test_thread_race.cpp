// Thread mode under ThreadSanitizer: many threads claim slots, use their own
// records and give them back, while the file-creation lock is taken.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

TEST(ThreadModeRaces, ClaimUseAndReleaseSlots)
{
    thrini(8);
    std::atomic<int> bad{0};
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> ts;
        for (int i = 0; i < 8; ++i)
            ts.emplace_back([i, &bad] {
                PlotState *s = jqqlev(0, 3, "race");
                s->msg_warning_count = i;
                qqmutex(0);
                qqmutex(1);
                if (qqgglb() != s || s->msg_warning_count != i) ++bad;
                delglb();
            });
        for (auto &t : ts) t.join();
    }
    thrfin();
    EXPECT_EQ(bad.load(), 0);
}
