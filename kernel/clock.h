// The library's one clock. Dates and times written into plots and the
// end-of-run protocol come from here, so that setting the environment
// variable VEXLAR_FIXED_TIME (YYYY-MM-DDTHH:MM:SS) makes every run give the
// same bytes.
#ifndef VEXLAR_KERNEL_CLOCK_H
#define VEXLAR_KERNEL_CLOCK_H

#include <ctime>

// The local time now, or the fixed time when VEXLAR_FIXED_TIME holds a
// valid one. Thread-safe.
void vx_clock_now(std::tm *out);

#endif
