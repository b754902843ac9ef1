// The working memory of the triangulation and its radix sorts: storage for
// large arrays left unwritten (in huge pages where that pays), the order of
// the points by x, and the stable sort of the insertion order's keys.
#ifndef VEXLAR_FIELDS_TRIANGULATION_SCRATCH_H
#define VEXLAR_FIELDS_TRIANGULATION_SCRATCH_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace vx {

// count elements of size bytes each, aligned for align_of, left unwritten:
// from std::aligned_alloc, to be released with std::free. Arrays of a few
// megabytes and more are asked for in huge pages where the system gives
// them, unless sparse. Null when the memory cannot be had.
void *scratch_allocate(std::size_t count, std::size_t size, std::size_t align_of, bool sparse);

// Storage for a large working array, left unwritten. Arrays of a few
// megabytes and more are asked for in huge pages where the system gives
// them: the insertions touch most of this memory for the first time, and a
// page fault for every 4 KiB costs about as much as the triangulation.
// Arrays sized for the worst case, of which a point uses a few entries
// (sparse), keep small pages: a huge page would be zeroed whole for them.
template <class T> class Scratch {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    // False when the memory cannot be had.
    bool allocate(std::size_t count, bool sparse = false)
    {
        data_.reset();
        data_.reset(static_cast<T *>(scratch_allocate(count, sizeof(T), alignof(T), sparse)));
        return data_ != nullptr;
    }
    bool empty() const { return !data_; }
    T *data() const { return data_.get(); }
    T &operator[](std::size_t k) const { return data_.get()[k]; }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
};

// The indices of the n values x in the order by increasing x, equal x by
// decreasing index, into order: a stable radix sort of the bits of x,
// ordered like the numbers, over the values taken from the last. Its two
// buffers go into spare when that holds spare_bytes, enough of them. False
// for few values (below 4096), or when its memory cannot be had.
bool radix_order_by_x(const double *x, int n, int *order, void *spare, std::size_t spare_bytes);

// Sort the n keys stably by their upper 32 bits, 8 at a time; spare holds
// n keys for the passes.
void radix_sort_upper_halves(uint64_t *keys, uint64_t *spare, int n);

} // namespace vx

#endif
