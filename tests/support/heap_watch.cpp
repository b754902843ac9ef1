/*
 * Measures heap use by running code in a child with allocation hooks that keep running totals. The
 * child prints the peak and the largest block as the last line of its output, because the counters
 * stay in its own memory; the parent parses that line and cuts it off. Without the sanitizer, the
 * versions at the end report that nothing was watched.
 */
#include "support/heap_watch.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "support/child.h"

// GCC names the address sanitizer by a macro; clang before 16 only answers
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VX_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_HEAP_HOOKS 1
#endif
#endif

#if defined(VX_HEAP_HOOKS)

#include <sanitizer/allocator_interface.h>

namespace {

std::atomic<int64_t> g_held{0}, g_peak{0}, g_largest{0};

void on_allocation(const volatile void *, size_t size)
{
    const int64_t n = static_cast<int64_t>(size);
    const int64_t held = g_held += n;
    // A failed exchange reloads p, so the loop ends once held is stored or another thread has
    // stored as much or more.
    for (int64_t p = g_peak.load(); held > p && !g_peak.compare_exchange_weak(p, held);) {
    }
    for (int64_t l = g_largest.load(); n > l && !g_largest.compare_exchange_weak(l, n);) {
    }
}

// Called before the block is released, while its size can still be asked.
void on_release(const volatile void *p)
{
    // Blocks from before the hooks were installed count here too, so g_held may fall below 0.
    if (p != nullptr) g_held -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void *>(p)));
}

} // namespace

bool heap_watch_available() { return true; }

HeapUse watch_heap(const std::function<void()> &body)
{
    const ChildResult r = run_child([&] {
        __sanitizer_install_malloc_and_free_hooks(on_allocation, on_release);
        body();
        std::fflush(stdout);
        std::printf("\nheap peak %lld largest %lld\n", static_cast<long long>(g_peak.load()),
                    static_cast<long long>(g_largest.load()));
        return 0;
    });
    HeapUse use;
    // Searching from the end finds the child's own line even if the body printed the same words;
    // its leading newline is cut off with it.
    const std::size_t at = r.out.rfind("\nheap peak ");
    long long peak = 0, largest = 0;
    if (r.exit_code != 0 || at == std::string::npos ||
        std::sscanf(r.out.c_str() + at, "\nheap peak %lld largest %lld", &peak, &largest) != 2) {
        use.out = r.out;
        return use;
    }
    use.watched = true;
    use.peak = peak;
    use.largest = largest;
    use.out = r.out.substr(0, at);
    return use;
}

#else

bool heap_watch_available() { return false; }

HeapUse watch_heap(const std::function<void()> &) { return HeapUse{}; }

#endif

std::string heap_cost_beyond(const HeapUse &use, int64_t size, const HeapUse &axes, int64_t axes_size,
                             int64_t file_bound)
{
    if (!use.watched || !axes.watched) return "not watched: " + use.out;
    if (!use.out.empty()) return "printed: " + use.out;
    if (size - axes_size >= file_bound) return "a file of " + std::to_string(size) + " bytes";
    // The limit is 4 * 1048576 = 4194304 bytes of growth, but the message gives the whole peak.
    if (use.peak - axes.peak >= (int64_t{4} << 20)) return "a heap of " + std::to_string(use.peak) + " bytes";
    return "";
}
