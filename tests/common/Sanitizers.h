#pragma once
// Whether a test runs in the sanitizer tree, where a few limits a test sets
// on its helpers cannot be kept: AddressSanitizer reserves terabytes of
// address space for its shadow memory at start, so a fixed address-space
// limit (RLIMIT_AS) stops the program before main, and the sanitizers' own
// checks open descriptors, so a limit of none left makes them fail instead
// of the code under test.

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizerBuild = true;
#else
inline constexpr bool SanitizerBuild = false;
#endif
#else
inline constexpr bool SanitizerBuild = false;
#endif

}  // namespace test_support
