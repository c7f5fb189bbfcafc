// Which sanitizer the test program is built with, for the tests whose
// figures (memory, above all) a sanitizer's own bookkeeping changes.
#pragma once

#if defined(__has_feature)
#define VO2V_HAS_FEATURE(name) __has_feature(name)
#else
#define VO2V_HAS_FEATURE(name) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || VO2V_HAS_FEATURE(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__) || VO2V_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

#undef VO2V_HAS_FEATURE
