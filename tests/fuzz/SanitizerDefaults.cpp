// Linked into every fuzz target: the sanitizer options that hold however a target is
// started (by tools/fuzzseeds.sh or by hand to replay an input); ASAN_OPTIONS still comes
// after them and wins. LeakSanitizer's check at exit must not rely on the runtime's
// interception of __tls_get_addr, which can take a dynamic TLS block for an old glibc's
// header and make the check's tracer die (docs/testing.md, Sanitizers).

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
