// The contract's input: events in client coordinates with the engine's codes, nothing for a disabled
// window, the pointer capture and its signed positions, the cursor position and the drag strip.
#include <initializer_list>
#include <thread>

#include "Contract.h"

namespace gw::contract {
namespace {

using gp::EventKind;

TEST_F(Contract, PointerAndKeysArriveInClientCoordinatesWithTheEngineCodes) {
    Recorder rec;
    const gp::WindowHandle w = Shown(800, 600, rec);
    ASSERT_NE(w, nullptr);
    UserMoves(w, 100, 50);
    UserPresses(w, 1, 10, 20);
    UserReleases(w, 1, 10, 20);
    UserPresses(w, 2, 1, 1);
    UserReleases(w, 2, 1, 1);
    UserPresses(w, 4, 3, 2);
    UserReleases(w, 4, 3, 2);
    Pump();
    struct Expect {
        EventKind kind;
        int code, x, y;
    };
    using K = EventKind;
    // A press where the pointer was not last seen may bring a move there first.
    const std::vector<gp::Event> input = rec.Input();
    std::vector<gp::Event> pointer;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const bool leadsPress = i + 1 < input.size() && input[i].kind == K::MouseMove &&
                                input[i + 1].kind == K::ButtonDown && input[i + 1].x == input[i].x &&
                                input[i + 1].y == input[i].y;
        if (!leadsPress) pointer.push_back(input[i]);
    }
    const Expect expected[] = {{K::MouseMove, 0, 100, 50}, {K::ButtonDown, 1, 10, 20},
                               {K::ButtonUp, 1, 10, 20},   {K::ButtonDown, 2, 1, 1},
                               {K::ButtonUp, 2, 1, 1},     {K::ButtonDown, 4, 3, 2},
                               {K::ButtonUp, 4, 3, 2}};
    ASSERT_EQ(pointer.size(), std::size(expected));
    for (std::size_t i = 0; i < pointer.size(); ++i) {
        EXPECT_EQ(pointer[i].kind, expected[i].kind) << "event " << i;
        EXPECT_EQ(pointer[i].code, expected[i].code) << "event " << i;
        EXPECT_EQ(pointer[i].x, expected[i].x) << "event " << i;
        EXPECT_EQ(pointer[i].y, expected[i].y) << "event " << i;
    }
    EXPECT_EQ(gp::CursorPosition(w).x, 3) << "the last pointer position the window saw";
    EXPECT_EQ(gp::CursorPosition(w).y, 2);

    // Keys by their virtual-key codes; the characters keys type of themselves (Enter's 13) may follow.
    rec.events.clear();
    for (const int key : {0x70, 13, 9, 0x41}) {
        UserKey(w, key, true);
        UserKey(w, key, false);
    }
    Pump();
    std::vector<std::pair<K, int>> keys;
    for (const gp::Event& e : rec.Input())
        if (e.kind == K::KeyDown || e.kind == K::KeyUp) keys.emplace_back(e.kind, e.code);
    EXPECT_EQ(keys, (std::vector<std::pair<K, int>>{{K::KeyDown, 0x70},
                                                    {K::KeyUp, 0x70},
                                                    {K::KeyDown, 13},
                                                    {K::KeyUp, 13},
                                                    {K::KeyDown, 9},
                                                    {K::KeyUp, 9},
                                                    {K::KeyDown, 0x41},
                                                    {K::KeyUp, 0x41}}));

    // Typed characters as Windows-1252 bytes: a, e acute, the euro sign.
    rec.events.clear();
    for (const std::uint8_t ch : {std::uint8_t{'a'}, std::uint8_t{0xE9}, std::uint8_t{0x80}})
        UserTypes(w, ch);
    Pump();
    std::vector<int> typed;
    for (const gp::Event& e : rec.Of(K::Char)) typed.push_back(e.code);
    EXPECT_EQ(typed, (std::vector<int>{'a', 0xE9, 0x80}));
}

TEST_F(Contract, ADisabledWindowReceivesNoInputUntilItIsEnabledAgain) {
    GW_CONTRACT_REQUIRES(DisabledInput);
    Recorder rec;
    const gp::WindowHandle w = Shown(200, 200, rec);
    ASSERT_NE(w, nullptr);
    gp::SetEnabled(w, false);
    UserMoves(w, 50, 50);
    UserPresses(w, 1, 50, 50);
    UserReleases(w, 1, 50, 50);
    UserKey(w, 9, true);
    UserTypes(w, 'x');
    Pump();
    EXPECT_TRUE(rec.Input().empty());

    gp::SetEnabled(w, true);
    gp::Activate(w);
    UserKey(w, 9, true);
    Pump();
    ASSERT_EQ(rec.Of(EventKind::KeyDown).size(), 1u);
    EXPECT_EQ(rec.Of(EventKind::KeyDown)[0].code, 9);
}

TEST_F(Contract, TheCaptureHolderHearsWhenItLosesTheCaptureAndOnlyThen) {
    Recorder ra, rb;
    const gp::WindowHandle a = Shown(200, 200, ra);
    const gp::WindowHandle b = Shown(200, 200, rb);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    gp::CaptureMouse(a);
    EXPECT_EQ(gp::MouseCaptureOwner(), a);
    gp::CaptureMouse(b);  // taken by another window: the first one hears of it
    EXPECT_EQ(ra.Of(EventKind::CaptureChanged).size(), 1u);
    EXPECT_EQ(gp::MouseCaptureOwner(), b);
    gp::ReleaseMouse();
    EXPECT_EQ(rb.Of(EventKind::CaptureChanged).size(), 1u);
    EXPECT_EQ(gp::MouseCaptureOwner(), nullptr);
    gp::ReleaseMouse();  // nothing held: nothing said
    Pump();
    EXPECT_EQ(ra.Of(EventKind::CaptureChanged).size(), 1u);
    EXPECT_EQ(rb.Of(EventKind::CaptureChanged).size(), 1u);
}

// A modal dialog disables its owner: the dialog must not be left deaf behind the owner's capture.
TEST_F(Contract, DisablingTheCaptureHolderReleasesTheCaptureBeforeSetEnabledReturns) {
    Recorder ro, rd;
    const gp::WindowHandle owner = Shown(300, 200, ro);
    const gp::WindowHandle dialog = Shown(100, 80, rd);
    ASSERT_TRUE(owner != nullptr && dialog != nullptr);
    gp::CaptureMouse(owner);
    ASSERT_EQ(gp::MouseCaptureOwner(), owner);
    gp::SetEnabled(owner, false);
    EXPECT_EQ(gp::MouseCaptureOwner(), nullptr);
    EXPECT_EQ(ro.Of(EventKind::CaptureChanged).size(), 1u);
    // The dialog takes the pointer as usual; enabling a window takes nothing from anyone.
    gp::CaptureMouse(dialog);
    gp::SetEnabled(owner, true);
    EXPECT_EQ(gp::MouseCaptureOwner(), dialog);
    gp::SetEnabled(owner, false);
    EXPECT_EQ(gp::MouseCaptureOwner(), dialog) << "only the holder's own disabling releases";
    gp::SetEnabled(owner, true);
    Pump();
    EXPECT_EQ(ro.Of(EventKind::CaptureChanged).size(), 1u);
}

// Where the captured pointer goes, the window hears it: moves and releases with signed positions, and
// the cursor position agrees.
void ExpectCapturedMoves(Contract& f, std::initializer_list<gp::Point> points) {
    Recorder rec;
    const gp::WindowHandle w = f.Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    // Away from the screen's edges, so that a pointer left of and above the window is on the screen.
    ASSERT_TRUE(gp::MoveSystemWindow(w, 300, 200));
    Pump();
    gp::CaptureMouse(w);
    for (const gp::Point p : points) {
        rec.events.clear();
        UserMoves(w, p.x, p.y);
        Pump();
        const auto moves = rec.Of(EventKind::MouseMove);
        ASSERT_FALSE(moves.empty()) << p.x << ", " << p.y;
        EXPECT_EQ(moves.back().x, p.x);
        EXPECT_EQ(moves.back().y, p.y);
        EXPECT_EQ(gp::CursorPosition(w).x, p.x);
        EXPECT_EQ(gp::CursorPosition(w).y, p.y);
        rec.events.clear();
        UserReleases(w, 1, p.x, p.y);
        Pump();
        const auto ups = rec.Of(EventKind::ButtonUp);
        ASSERT_EQ(ups.size(), 1u) << p.x << ", " << p.y;
        EXPECT_EQ(ups[0].x, p.x);
        EXPECT_EQ(ups[0].y, p.y);
    }
    gp::ReleaseMouse();
}

TEST_F(Contract, ACapturedPointerOutsideTheClientAreaArrivesWithSignedPositions) {
    ExpectCapturedMoves(*this, {{-1, 5}, {-40, -3}, {295, 250}, {400, -150}, {320, -20}});
}

TEST_F(Contract, ACapturedPointerFarBeyondTheWindowKeepsItsWholePosition) {
    GW_CONTRACT_REQUIRES(FarPointer);
    ExpectCapturedMoves(*this, {{5, -70000}, {70000, 250}, {-32769, 32768}});
}

TEST_F(Contract, TheCursorPositionIsReadableFromAnotherThread) {
    GW_CONTRACT_REQUIRES(Threads);
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    UserMoves(w, 30, 40);
    Pump();
    gp::Point seen;
    std::thread frame([&] { seen = gp::CursorPosition(w); });
    frame.join();
    EXPECT_EQ(seen.x, 30);
    EXPECT_EQ(seen.y, 40);
}

TEST_F(Contract, TheDragStripIsTheTitleBarToTheSystem) {
    GW_CONTRACT_REQUIRES(Drag);
    Recorder rec;
    const gp::WindowHandle w = Shown(800, 600, rec);
    ASSERT_NE(w, nullptr);
    rec.dragStrip = gp::IntRect{0, 0, 794, 30};
    EXPECT_TRUE(SystemDragsAt(w, 100, 7));
    EXPECT_FALSE(SystemDragsAt(w, 100, 40)) << "below the strip";
    EXPECT_FALSE(SystemDragsAt(w, 700, 300));
}

}  // namespace
}  // namespace gw::contract
