#pragma once
// What a test can tell about the build it is in. AddressSanitizer reserves
// terabytes of address space for its shadow memory at start, so a fixed
// address-space limit (RLIMIT_AS) stops a sanitized program before main.

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizerBuild = true;
#else
inline constexpr bool AddressSanitizerBuild = false;
#endif
#else
inline constexpr bool AddressSanitizerBuild = false;
#endif

}  // namespace test_support
