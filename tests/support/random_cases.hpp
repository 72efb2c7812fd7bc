#pragma once

// How many of its random cases a test runs: all of them natively, the first
// hundredth of the same sequence under the sanitizers. There the grammar's
// Spirit form, unoptimised and checked, costs thousands of times its native
// time (the reference test's 20,000 texts: 0.29 s natively, 835 s under
// AddressSanitizer); the fuzzing run, under the same sanitizers, checks the
// same properties on inputs of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINTWEAVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TINTWEAVE_TEST_SANITIZED 1
#endif
#endif

namespace tintweave::testing {

#ifdef TINTWEAVE_TEST_SANITIZED
inline constexpr int random_case_share = 100;
#else
inline constexpr int random_case_share = 1;
#endif

constexpr int random_cases(int native_count) { return native_count / random_case_share; }

}  // namespace tintweave::testing
