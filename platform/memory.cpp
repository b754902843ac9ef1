/*
 * Passes a huge-page hint to the kernel, and works out a ceiling for allocations as the smallest
 * figure the system reports.
 */
#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

void vx_advise_huge_pages(void *p, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (p != nullptr) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

std::size_t vx_memory_limit()
{
    std::size_t most = SIZE_MAX;
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    // The division keeps the product from wrapping: 2097152 pages of 4096 bytes give 8 GiB.
    // Failing that, SIZE_MAX stands unless a limit below lowers it.
    if (pages > 0 && page > 0 && static_cast<std::size_t>(pages) <= SIZE_MAX / static_cast<std::size_t>(page))
        most = static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit r{};
        if (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            most = std::min<std::size_t>(most, static_cast<std::size_t>(r.rlim_cur));
    }
    return most;
}
