// Quicksort of an index array by double keys: ranges above 12 entries are
// partitioned around their middle entry, the smaller part first and the
// larger kept on a fixed stack; short ranges are left for one straight
// insertion pass at the end.
#include "kernel/index_sort.h"

namespace {

constexpr int kShortRange = 12;
constexpr int kPendingRanges = 32;

// Entry a comes before entry b: smaller key, or the same key and the
// larger index.
inline bool before(const double *keys, int a, int b)
{
    return keys[a] < keys[b] || (keys[a] == keys[b] && a > b);
}

} // namespace

void qquick(const double *keys, int *index, int n)
{
    if (n < 2) return;
    int pending_lo[kPendingRanges], pending_hi[kPendingRanges];
    int depth = 0;
    int lo = 0, hi = n - 1;
    for (;;) {
        if (hi - lo + 1 > kShortRange) {
            const int pivot = index[(lo + hi) / 2];
            int i = lo, j = hi;
            while (i <= j) {
                // The bounds keep the scans inside the range even when keys
                // are not totally ordered.
                while (i < hi && before(keys, index[i], pivot)) ++i;
                while (j > lo && before(keys, pivot, index[j])) --j;
                if (i <= j) {
                    const int t = index[i];
                    index[i] = index[j];
                    index[j] = t;
                    ++i;
                    --j;
                }
            }
            // [lo, j] and [i, hi] remain; the smaller is sorted next.
            const bool left_smaller = j - lo < hi - i;
            const int small_lo = left_smaller ? lo : i, small_hi = left_smaller ? j : hi;
            const int large_lo = left_smaller ? i : lo, large_hi = left_smaller ? hi : j;
            if (large_hi > large_lo && depth < kPendingRanges) {
                pending_lo[depth] = large_lo;
                pending_hi[depth] = large_hi;
                ++depth;
            }
            lo = small_lo;
            hi = small_hi;
            continue;
        }
        if (depth == 0) break;
        --depth;
        lo = pending_lo[depth];
        hi = pending_hi[depth];
    }

    // The first entry in order among the first few is the sentinel of the
    // insertion pass: no entry moves left of position 0.
    const int head = n < kShortRange ? n : kShortRange;
    int first = 0;
    for (int k = 1; k < head; ++k)
        if (before(keys, index[k], index[first])) first = k;
    const int t = index[0];
    index[0] = index[first];
    index[first] = t;
    for (int k = 2; k < n; ++k) {
        const int v = index[k];
        int j = k;
        while (j > 1 && before(keys, v, index[j - 1])) {
            index[j] = index[j - 1];
            --j;
        }
        index[j] = v;
    }
}
