// The state record's life: creation, lookup, thread slots and the lock.
#ifndef VEXLAR_KERNEL_THREADS_H
#define VEXLAR_KERNEL_THREADS_H

#include <cstdint>

struct PlotState;

// mode 0 get or create, 1 free (delglb), 2 thread mode on (thrini, status
// holds n), 3 thread mode off (thrfin), 4 record of slot k (status holds k).
PlotState *qqsglb(int mode, int *status);
// The caller's record without creating one (null if none).
PlotState *qqgglb();
// Whether thread mode is on (thrini called and not ended by thrfin).
bool vx_thread_mode_on();
// Whether each thread draws with a record of its own: the thread slot table
// is in use (also after a thrini that reported a routine called before it).
bool vx_records_per_thread();
// 0 enters the file-creation lock, any other value leaves it; nothing while
// thread mode is off.
void qqmutex(int flag);

#endif
