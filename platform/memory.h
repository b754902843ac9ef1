// What the library asks of the system's memory beyond malloc.
#ifndef VEXLAR_PLATFORM_MEMORY_H
#define VEXLAR_PLATFORM_MEMORY_H

#include <cstddef>

// Ask for the block [p, p + bytes) to be backed by huge pages where the
// system offers them (p aligned to a huge page). Only advice: a refusal
// changes nothing.
void vx_advise_huge_pages(void *p, std::size_t bytes);

// The most memory the process could hold: the machine's physical memory,
// or less where a limit of the address space or the data segment is set.
// What asks for more than this cannot be had, whatever malloc promises.
std::size_t vx_memory_limit();

#endif
