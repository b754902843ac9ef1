#include "support/leaks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
bool leaks_found() { return __lsan_do_recoverable_leak_check() != 0; }
#else
bool leaks_found() { return false; }
#endif
