// Captures what a call prints to standard output, where the build's C library allows it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace gwtest {

// GoogleTest's capture swaps file descriptor 1, which the wasm build's node file system does not
// follow (the captured text and every later line of the test's output are lost). Builds like that
// define GW_TEST_NO_STDOUT_CAPTURE: the text then goes to the log as usual, and tests leave out the
// checks on it (kCapturesStdout).
#ifdef GW_TEST_NO_STDOUT_CAPTURE
inline constexpr bool kCapturesStdout = false;
inline void BeginStdoutCapture() {}
inline std::string EndStdoutCapture() { return {}; }
#else
inline constexpr bool kCapturesStdout = true;
inline void BeginStdoutCapture() { ::testing::internal::CaptureStdout(); }
inline std::string EndStdoutCapture() { return ::testing::internal::GetCapturedStdout(); }
#endif

}  // namespace gwtest
