// What a piece of test code costs on the heap, seen through the address
// sanitizer's allocation hooks. The hooks cannot be taken out again once
// installed, so the code runs in a child process that installs them.
// Other builds have no such hooks: there the watch is not available and
// the caller skips.
#ifndef VEXLAR_TESTS_SUPPORT_HEAP_WATCH_H
#define VEXLAR_TESTS_SUPPORT_HEAP_WATCH_H

#include <cstdint>
#include <functional>
#include <string>

struct HeapUse {
    bool watched = false;  // false: no hooks in this build, or the child failed
    int64_t peak = 0;      // the most bytes held beyond the level at the start
    int64_t largest = 0;   // the largest block asked for
    std::string out;       // what body printed on standard output
};

bool heap_watch_available();

// Run body in a child with the hooks on.
HeapUse watch_heap(const std::function<void()> &body);

// What a plot whose body drew a picture (use, and the size of its file)
// costs beyond the same plot without it (axes, axes_size), where the file
// may grow by file_bound bytes and the heap by 4 MiB: empty when within,
// else what is not (a watch that failed, what the body printed, the file,
// the heap).
std::string heap_cost_beyond(const HeapUse &use, int64_t size, const HeapUse &axes, int64_t axes_size,
                             int64_t file_bound);

#endif
