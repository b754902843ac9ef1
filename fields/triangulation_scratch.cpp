// The working memory and the radix sorts of the triangulation.
#include "fields/triangulation_scratch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace {

// A point and the bits of its x, for the radix sort.
struct KeyedPoint {
    uint64_t key;
    int index;
};

} // namespace

namespace vx {

// Returns uninitialised memory, or null when the byte count would overflow or the allocation
// fails. size must not be zero, since the check divides by it.
void *scratch_allocate(std::size_t count, std::size_t size, std::size_t align_of, bool sparse)
{
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    // Keeping kHuge bytes in reserve means that rounding up to the alignment below cannot overflow
    // either.
    if (count > SIZE_MAX / size - kHuge) return nullptr;
    const std::size_t bytes = std::max<std::size_t>(count * size, 1);
    const std::size_t align = bytes >= kHuge && !sparse ? kHuge : std::max<std::size_t>(align_of, 64);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at alignment 64 become 128.
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void *p = std::aligned_alloc(align, rounded);
    if (p != nullptr && align == kHuge) vx_advise_huge_pages(p, rounded);
    return p;
}

// On false, order is still untouched, so the caller can sort another way.
bool radix_order_by_x(const double *x, int n, int *order, void *spare, std::size_t spare_bytes)
{
    constexpr int kBits = 11, kDigits = 6, kBuckets = 1 << kBits;
    if (n < 4096) return false;
    const std::size_t count = static_cast<std::size_t>(n);
    Scratch<KeyedPoint> own_from, own_to;
    KeyedPoint *from = nullptr, *to = nullptr;
    std::vector<uint32_t> histogram;
    try {
        histogram.assign(static_cast<std::size_t>(kDigits) * kBuckets, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (spare != nullptr && spare_bytes / sizeof(KeyedPoint) / 2 >= count) {
        from = static_cast<KeyedPoint *>(spare); // plain storage, trivial types
        to = from + count;
    } else {
        if (!own_from.allocate(count) || !own_to.allocate(count)) return false;
        from = own_from.data();
        to = own_to.data();
    }
    for (std::size_t k = 0; k < count; ++k) {
        // Loading from the highest index down, with stable passes after it, leaves equal x in
        // decreasing index order.
        const int index = n - 1 - static_cast<int>(k);
        const double v = x[index] + 0.0; // -0 sorts with +0
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Makes unsigned order match numeric order: negatives are inverted, the others get the top
        // bit. So -1.0 (0xBFF0...) becomes 0x400F..., below 1.0 (0x3FF0...) at 0xBFF0....
        bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
        from[k] = KeyedPoint{bits, index};
        // One read fills all six histograms, as moving the points later does not change the
        // counts.
        for (int d = 0; d < kDigits; ++d) ++histogram[static_cast<std::size_t>(d * kBuckets) + ((bits >> (d * kBits)) & (kBuckets - 1))];
    }
    for (int d = 0; d < kDigits; ++d) {
        uint32_t *h = histogram.data() + static_cast<std::size_t>(d) * kBuckets;
        // A skipped pass does not swap, so the result may end in either buffer; it is read through
        // from.
        if (h[(from[0].key >> (d * kBits)) & (kBuckets - 1)] == count) continue; // one value: nothing moves
        uint32_t sum = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        for (std::size_t k = 0; k < count; ++k) {
            const KeyedPoint &e = from[k];
            to[h[(e.key >> (d * kBits)) & (kBuckets - 1)]++] = e;
        }
        std::swap(from, to);
    }
    for (std::size_t r = 0; r < count; ++r) order[r] = from[r].index;
    return true;
}

// Stable: keys with equal upper halves keep their order, and the lower halves travel along as
// payload. spare needs room for n keys.
void radix_sort_upper_halves(uint64_t *keys, uint64_t *spare, int n)
{
    uint64_t *from = keys, *to = spare;
    // Four passes: the keys end where they started.
    for (int shift = 32; shift < 64; shift += 8) {
        // Counting one slot up makes count[d] the start of digit d after summing: digits 3, 3, 5
        // give count[3] = 0 and count[5] = 2.
        std::size_t count[257] = {};
        for (int k = 0; k < n; ++k) ++count[((from[k] >> shift) & 255) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (int k = 0; k < n; ++k) to[count[(from[k] >> shift) & 255]++] = from[k];
        std::swap(from, to);
    }
}

} // namespace vx
