// The headless backend in a known state for each test, and every window left over disposed of afterwards.
#pragma once

#include <cstdint>

#include "engine/Oframe.h"
#include "engine/Owindow.h"
#include "engine/platform/headless/Headless.h"
#include "tests/support/BackBuffer.h"

namespace gwtest {

// Frames driven by the test, a 1024 x 768 screen, a stopped clock at `clock`, window creation allowed
// and no records left from before.
inline void ResetHeadless(std::uint32_t clock = 0) {
  SetExternalFrameScheduler(true);
  gw::headless::SetScreenSize(1024, 768);
  gw::headless::SetClock(clock);
  gw::headless::UseRealClock(false);
  gw::headless::FailWindowCreation(false);
  gw::headless::ClearRecords();
}

// Delivers what is still queued, then disposes of every live window and empties the records.
inline void DisposeAllWindows() {
  gw::headless::DispatchPending();
  // Owned windows go with their owners, so dispose from the newest.
  while (!LiveWindows().empty()) LiveWindows().back()->Dispose();
  gw::headless::ClearRecords();
}

}  // namespace gwtest
