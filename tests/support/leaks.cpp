/*
 * Runs LeakSanitizer's check on request in address sanitizer builds, without ending the process,
 * and answers false in other builds.
 */
#include "support/leaks.h"

// GCC defines __SANITIZE_ADDRESS__; clang only answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VX_TEST_ASAN)
#define VX_TEST_ASAN 1
#endif

#if defined(VX_TEST_ASAN)
#include <sanitizer/lsan_interface.h>
bool leaks_found() { return __lsan_do_recoverable_leak_check() != 0; }
#else
bool leaks_found() { return false; }
#endif
