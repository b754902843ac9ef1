#include "platform/memory.h"

#include <sys/mman.h>

void vx_advise_huge_pages(void *p, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (p != nullptr) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
