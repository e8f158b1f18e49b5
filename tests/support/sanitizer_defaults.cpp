// The address sanitizer's defaults for every test program (the environment's
// ASAN_OPTIONS come on top; read by the sanitizer's runtime at start, unused
// in other builds).
// - A failed allocation returns null, as the system's allocator does,
//   instead of ending the process with the sanitizer's own report: the
//   forked children that exhaust memory on purpose then reach the program's
//   out-of-memory handling, which is what they check.
// - The leak checker's end-of-run scan reads the dynamic TLS blocks it saw
//   handed out; one of a library that the GL driver loaded and unloaded
//   again can be gone by then, and the scan itself crashes, so those blocks
//   are left out (leaks are still looked for everywhere else). The program's
//   runs set the same in their scripts.

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:intercept_tls_get_addr=0"; }
