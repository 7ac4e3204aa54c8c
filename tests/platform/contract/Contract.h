// The platform contract suite's fixture: what every backend's test hook provides (making input as the
// system would, pumping, reading back the screen), and the window bookkeeping the duty tests share.
#pragma once

// The duty tests (the *Test.cpp files beside this header) are written once against platform/
// Platform.h and built once per backend with that backend's hook (Headless.cpp, Sdl.cpp, Win32.cpp,
// Web.cpp), by gw_add_contract_suite (cmake/ContractSuite.cmake). A hook does only what the
// contract leaves to the system: it plays the user (input, a close from the title bar), lets the
// system's queue run, and reads what the screen shows. A duty the backend cannot honour, or that its
// system cannot show to a test, is named by Unsupported with the reason, and its tests skip with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace gw::contract {

namespace gp = gw::platform;

// Duties that some backend cannot honour or show; every other duty is checked on every backend.
enum class Duty {
    Threads,        // entries called off the user-interface thread ("any thread", "engine lock")
    EventLoop,      // PumpEvent, PostQuit and WakeEventLoop of a host that waits for events
    DisabledInput,  // a disabled window receives no input from the system
    FarPointer,     // pointer positions beyond what the system's pointer messages carry (16 bits)
    Text,           // MeasureText and DrawTextRun
    Drag,           // the system asks the hit test before the user drags a window
};

// ---- The per-backend hook (one of Headless.cpp, Sdl.cpp, Win32.cpp, Web.cpp) ----

// Why the backend cannot honour or show `duty` here, or "" when it can.
std::string Unsupported(Duty duty);
// Puts the backend in its start state for a test (a real clock, no records left from before). The
// display comes from how the suite is run: SDL's driver and X server are chosen by its test entries.
void Reset();
// Lets the system deliver everything queued so far (and what the backend queued for the UI thread)
// to the windows' handlers. UI thread.
void Pump();
// The user's input as the system delivers it to `window`, in client coordinates. Buttons and keys in
// the engine's codes (1 left, 2 right, 4 middle; virtual keys 9 Tab, 13 Enter, 0x41 A, 0x70 F1); the
// hook turns them into the system's own. Delivered at the next Pump.
void UserMoves(gp::WindowHandle window, int x, int y);
void UserPresses(gp::WindowHandle window, int button, int x, int y);
void UserReleases(gp::WindowHandle window, int button, int x, int y);
void UserKey(gp::WindowHandle window, int virtualKey, bool down);
void UserTypes(gp::WindowHandle window, std::uint8_t cp1252);
// The user asks the system to close the window (its close box, the window manager); false when the
// system offers the user no such close.
bool UserCloses(gp::WindowHandle window);
// 0x00RRGGBB of what the screen shows at client pixel (x, y) of a shown window.
std::uint32_t ShownRgb(gp::WindowHandle window, int x, int y);
// The caption the system shows for the window.
std::string ShownCaption(gp::WindowHandle window);
// Whether the system takes client point (x, y) for a title bar the user may drag the window by.
bool SystemDragsAt(gp::WindowHandle window, int x, int y);

// ---- Shared by the duty tests ----

// Records what a window's handler receives; answers Close with `closeReply` and HitTest with Caption
// inside `dragStrip`.
struct Recorder {
    std::vector<gp::Event> events;
    gp::Reply closeReply = gp::Reply::Default;
    gp::IntRect dragStrip{0, 0, 0, 0};
    gp::WindowHandle self = nullptr;
    std::vector<gp::WindowHandle>* destroyOrder = nullptr;  // where Destroy events note `self`

    static gp::Reply Handle(void* target, const gp::Event& e);
    std::vector<gp::Event> Of(gp::EventKind kind) const;
    // The input events (moves, buttons, keys, characters, capture changes), in order.
    std::vector<gp::Event> Input() const;
};

// The colour the test windows are made with (0x00BBGGRR: red and green 0xC0, blue 0xFF).
inline constexpr std::uint32_t kBackground = 0xFFC0C0;

// Base of every duty test: a fresh backend state, and every window a test made closed afterwards.
class Contract : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    // A window of the outer size and style flags, not shown, made with kBackground.
    gp::WindowHandle Make(int outerW, int outerH, std::uint32_t style = 7, gp::WindowHandle owner = nullptr);
    // The same, shown and with `recorder` attached.
    gp::WindowHandle Shown(int outerW, int outerH, Recorder& recorder, std::uint32_t style = 7);
    std::vector<gp::WindowHandle> made_;
};

// Skips the test with the hook's reason when the backend cannot honour `duty`.
#define GW_CONTRACT_REQUIRES(duty)                                                        \
    do {                                                                                  \
        const std::string why_ = ::gw::contract::Unsupported(::gw::contract::Duty::duty); \
        if (!why_.empty()) GTEST_SKIP() << why_;                                          \
    } while (false)

// Fills the buffer's pixel (x, y) with red x, green y, blue 0x33: every pixel tells where it came from.
void Pattern(gp::BackBuffer& buffer);
// 0x00RRGGBB that Pattern puts at (x, y).
inline std::uint32_t PatternRgb(int x, int y) {
    return (std::uint32_t(x & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) | 0x33;
}
// 0x00RRGGBB of the buffer's pixel (x, y).
std::uint32_t BufferRgb(const gp::BackBuffer& buffer, int x, int y);

}  // namespace gw::contract
