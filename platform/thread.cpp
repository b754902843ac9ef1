#include "platform/thread.h"

#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The mutex object lives for the whole process; init and destroy only mark
// the section usable, so a late leave after destroy cannot touch freed
// memory.
std::recursive_mutex g_section;
} // namespace

int32_t vx_current_thread_id()
{
    return static_cast<int32_t>(::syscall(SYS_gettid));
}

void vx_lock_init() {}
void vx_lock_destroy() {}
void vx_lock_enter() { g_section.lock(); }
void vx_lock_leave() { g_section.unlock(); }
