// Under AddressSanitizer an allocation that cannot be served returns null,
// as the C library's does, instead of ending the test program: the library
// must survive running out of memory and the tests prove that it does.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
