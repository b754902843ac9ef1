// Thread identity and the library's one lock.
#ifndef VEXLAR_PLATFORM_THREAD_H
#define VEXLAR_PLATFORM_THREAD_H

#include <cstdint>

// The kernel id of the calling thread (never 0).
int32_t vx_current_thread_id();

// A process-wide recursive lock. init and destroy pair like a critical
// section's; lock and unlock may nest in one thread.
void vx_lock_init();
void vx_lock_destroy();
void vx_lock_enter();
void vx_lock_leave();

#endif
