// The headless backend in a known state for each test, every window left over disposed of afterwards,
// and keys and typing delivered to a window.
#pragma once

#include <cstdint>
#include <string>

#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "tests/support/BackBuffer.h"

namespace gwtest {

// Frames driven by the test (no frame thread is started), a 1024 x 768 screen, a stopped clock at `clock`,
// window creation allowed and no records left from before.
inline void ResetHeadless(std::uint32_t clock = 0) {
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
    while (!gw::engine::LiveWindows().empty()) gw::engine::LiveWindows().back()->Dispose();
    gw::headless::ClearRecords();
}

// The newest live window when it is of type W, else null.
template <class W>
W* NewestWindow() {
    return gw::engine::LiveWindows().empty() ? nullptr : dynamic_cast<W*>(gw::engine::LiveWindows().back());
}

// A key pressed and released in the window, delivered at once.
inline void KeyStroke(OWindow* window, int virtualKey) {
    gw::headless::KeyDown(window->systemWindow, virtualKey);
    gw::headless::KeyUp(window->systemWindow, virtualKey);
    gw::headless::DispatchPending();
}

// Characters typed into the window, delivered at once.
inline void TypeText(OWindow* window, const std::string& text) {
    for (const char ch : text) gw::headless::Char(window->systemWindow, static_cast<std::uint8_t>(ch));
    gw::headless::DispatchPending();
}

}  // namespace gwtest
