/*
 * A forked child runs the plot under limits and prints one line of cost, which printed_cost later
 * finds by its label in the captured output.
 */
#include "support/plot_cost.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include "kernel/device_ops.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "vexlar.h"

ChildResult run_cost_bounded(const std::function<int()> &body)
{
    return run_in_tempdir_forked([&body] {
        alarm(120);
        // Soft and hard limit are both 16 << 20 = 16777216 bytes, set in the child alone.
        const rlimit most{16u << 20, 16u << 20};
        setrlimit(RLIMIT_FSIZE, &most);
        return body();
    });
}

void finish_printing_cost(const std::string &label, const char *file)
{
    // Read before vxlfin ends the plot; the file size is taken after it. A 10 by 20 page at
    // resolution 100 and grain 2 gives 1000 lines.
    const PlotState *s = qqgglb();
    const double lines = std::max(s->page_width, s->page_height) * s->dev_resolution / vx_grain(vx_ops(s));
    const int strokes = s->dev_vector_count;
    vxlfin();
    std::printf("%s bytes %ju strokes %d lines %.0f\n", label.c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(file)), strokes, lines);
    std::fflush(stdout);
}

bool printed_cost(const std::string &out, const std::string &label, PlotCost *cost)
{
    // With " bytes " in the search, label "a" does not match a line for "ab".
    const size_t at = out.find(label + " bytes ");
    return at != std::string::npos && std::sscanf(out.c_str() + at + label.size(), " bytes %ju strokes %ld lines %lf",
                                                  &cost->bytes, &cost->strokes, &cost->lines) == 3;
}
