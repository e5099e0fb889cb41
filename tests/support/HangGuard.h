#pragma once

// A time bound in a test only ever guards against a hang. A sanitizer build runs several
// times slower, and on a loaded machine slower again: its hang guards grow by this factor,
// as ctest's own time-outs do (cmake/Pellavo.cmake). PELLAVO_TEST_SANITIZED tells the
// tests that need to know otherwise (the sanitizer's allocator, its leak reports) that
// they are built with AddressSanitizer.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLAVO_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELLAVO_TEST_SANITIZED 1
#endif

namespace testenv {

#if defined(PELLAVO_TEST_SANITIZED)
inline constexpr int kHangGuardScale = 3;
#else
inline constexpr int kHangGuardScale = 1;
#endif

}  // namespace testenv
