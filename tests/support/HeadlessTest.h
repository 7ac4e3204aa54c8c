// The headless backend in a known state for each test, every window left over disposed of afterwards,
// and back-buffer pixels read back as colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Oframe.h"
#include "engine/Owindow.h"
#include "engine/platform/headless/Headless.h"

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

// 0x00RRGGBB of a back-buffer pixel (the buffer is stored bottom-up, three bytes a pixel, BGR).
inline std::uint32_t BufferPixel(const OWindow* window, int x, int y) {
  const std::uint8_t* p =
      window->pixels + static_cast<std::size_t>(window->BufferHeight() - 1 - y) * window->stride + 3 * x;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace gwtest
