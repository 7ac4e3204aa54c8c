// The contract's system windows: sizes and frames, placement, closing through the engine's handler,
// owned windows destroyed first, captions, and handles that stay safe after their window is gone.
#include <chrono>
#include <thread>

#include "Contract.h"

namespace gw::contract {
namespace {

using gp::EventKind;

// Both sizes are checked against hand-worked numbers: style 7 must lose six pixels from each
// dimension to its frame (800 by 600 leaves 794 by 594), while style 3 keeps the whole outer size
// as client area.
TEST_F(Contract, AWindowIsMadeAtTheScreensCornerWithItsOuterSizeAndTheClientAreaInsideItsFrame) {
    struct Case {
        int w, h;
        std::uint32_t style;
        int clientW, clientH;
    };
    const Case cases[] = {
        {800, 600, 7, 794, 594},  // borderless, fixed, thin frame: the game window and dialogs
        {400, 400, 3, 400, 400},  // borderless without a frame: the intro window
    };
    for (const Case& c : cases) {
        const gp::WindowHandle w = Make(c.w, c.h, c.style);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(gp::SystemWindowExists(w));
        const gp::Size client = gp::ClientSize(w);
        EXPECT_EQ(client.width, c.clientW) << "style " << c.style;
        EXPECT_EQ(client.height, c.clientH) << "style " << c.style;
        const gp::IntRect outer = gp::OuterRect(w);
        EXPECT_EQ(outer.left, 0) << "style " << c.style;
        EXPECT_EQ(outer.top, 0) << "style " << c.style;
        EXPECT_EQ(outer.right - outer.left, c.w) << "style " << c.style;
        EXPECT_EQ(outer.bottom - outer.top, c.h) << "style " << c.style;
    }
}

TEST_F(Contract, MovingAWindowPutsItsOuterCornerThereAndKeepsItsSize) {
    const gp::WindowHandle w = Make(400, 400, 7);
    ASSERT_NE(w, nullptr);
    gp::ShowSystemWindow(w);
    Pump();
    // The position given is that of the outer corner, not the client area's. With the size kept at
    // 400, the far edges must land at 312 + 400 = 712 and 184 + 400 = 584.
    EXPECT_TRUE(gp::MoveSystemWindow(w, 312, 184));
    Pump();
    const gp::IntRect outer = gp::OuterRect(w);
    EXPECT_EQ(outer.left, 312);
    EXPECT_EQ(outer.top, 184);
    EXPECT_EQ(outer.right, 712);
    EXPECT_EQ(outer.bottom, 584);
    // 400 less the six pixels of frame: the move must not change the client area either.
    EXPECT_EQ(gp::ClientSize(w).width, 394);
    const gp::Size screen = gp::ScreenSize();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_TRUE(gp::DisplayAvailable());
}

TEST_F(Contract, CloseRequestsAskTheHandlerAndARefusedCloseLeavesTheWindow) {
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    // Consumed is the refusing reply. It stays in force for every close below until it is set back
    // to Default, so the Close count rises while the window lives on.
    rec.closeReply = gp::Reply::Consumed;
    gp::CloseSystemWindow(w);  // handled before it returns
    EXPECT_EQ(rec.Of(EventKind::Close).size(), 1u);
    gp::PostCloseRequest(w);  // handled later, like the user's
    EXPECT_EQ(rec.Of(EventKind::Close).size(), 1u) << "a posted close waits for the loop";
    Pump();
    EXPECT_EQ(rec.Of(EventKind::Close).size(), 2u);
    // A backend without a close box returns false here, as the browser's does, and the count then
    // stays at two.
    if (UserCloses(w)) {
        Pump();
        EXPECT_EQ(rec.Of(EventKind::Close).size(), 3u);
    }
    EXPECT_TRUE(gp::SystemWindowExists(w));
    EXPECT_TRUE(rec.Of(EventKind::Destroy).empty());

    rec.closeReply = gp::Reply::Default;  // allowed: the window is destroyed
    gp::PostCloseRequest(w);
    Pump();
    EXPECT_FALSE(gp::SystemWindowExists(w));
    EXPECT_EQ(rec.Of(EventKind::Destroy).size(), 1u);
}

TEST_F(Contract, ADetachedWindowIsSimplyDestroyedByAClose) {
    const gp::WindowHandle w = Make(200, 100, 7);
    ASSERT_NE(w, nullptr);
    Recorder rec;
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    // A null handler detaches the recorder again, so nobody is left to refuse the close and the
    // window goes at once.
    gp::AttachTarget(w, nullptr, nullptr);
    gp::CloseSystemWindow(w);
    EXPECT_FALSE(gp::SystemWindowExists(w));
    EXPECT_TRUE(rec.events.empty()) << "a detached window tells its old target nothing";
}

TEST_F(Contract, ClosingAnOwnerDestroysTheWindowsItOwnsFirstWithoutAskingThem) {
    const gp::WindowHandle owner = Make(800, 600, 7);
    ASSERT_NE(owner, nullptr);
    const gp::WindowHandle dialog = Make(300, 200, 7, owner);
    ASSERT_NE(dialog, nullptr);
    std::vector<gp::WindowHandle> order;
    Recorder ro, rd;
    // Both recorders share one vector, because separate event lists could not show which window
    // went first. The fields are filled in before the recorders are attached, so no event can
    // arrive while they are unset.
    ro.self = owner, rd.self = dialog;
    ro.destroyOrder = rd.destroyOrder = &order;
    gp::AttachTarget(owner, &Recorder::Handle, &ro);
    gp::AttachTarget(dialog, &Recorder::Handle, &rd);
    gp::ShowSystemWindow(owner);
    gp::ShowSystemWindow(dialog);
    Pump();
    gp::CloseSystemWindow(owner);
    EXPECT_FALSE(gp::SystemWindowExists(owner));
    EXPECT_FALSE(gp::SystemWindowExists(dialog));
    EXPECT_EQ(ro.Of(EventKind::Close).size(), 1u);
    EXPECT_TRUE(rd.Of(EventKind::Close).empty()) << "destroyed with its owner, not asked";
    // The owned window must come before its owner.
    EXPECT_EQ(order, (std::vector<gp::WindowHandle>{dialog, owner}));
}

TEST_F(Contract, AHandleStaysSafeToUseAfterItsWindowIsGone) {
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    // The buffer is made while the window still exists, as Present below needs a real one to be
    // handed with the dead handle. It outlives the window and is destroyed separately at the end.
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 300, 200);
    ASSERT_NE(buffer, nullptr);
    gp::CloseSystemWindow(w);
    ASSERT_FALSE(gp::SystemWindowExists(w));
    EXPECT_EQ(gp::ClientSize(w).width, 0);
    EXPECT_EQ(gp::ClientSize(w).height, 0);
    // Every entry the engine may still call on it does nothing and delivers nothing.
    rec.events.clear();
    gp::CloseSystemWindow(w);
    gp::PostCloseRequest(w);
    gp::Present(w, *buffer, 0, 0, 10, 10);
    // Attaching to the dead handle gives a stray event somewhere to be recorded, and the pump that
    // follows gives the posted close its chance to arrive.
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    Pump();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(gp::SystemWindowExists(w));
    gp::DestroyBackBuffer(buffer);
}

TEST_F(Contract, ACaptionSetOnTheUiThreadIsShown) {
    const gp::WindowHandle w = Make(300, 200, 7);
    ASSERT_NE(w, nullptr);
    gp::ShowSystemWindow(w);
    EXPECT_TRUE(gp::SetCaptionText(w, "Gatewarden", 100));
    Pump();
    EXPECT_EQ(ShownCaption(w), "Gatewarden");
}

TEST_F(Contract, CaptionsAndClosesFromAnotherThreadAreCarriedOutByTheUiThread) {
    GW_CONTRACT_REQUIRES(Threads);
    const gp::WindowHandle w = Make(300, 200, 7);
    const gp::WindowHandle other = Make(100, 100, 7);
    // This check has to precede the thread: a failed ASSERT returns from the test, and leaving
    // with an unjoined std::thread would terminate the program.
    ASSERT_TRUE(w != nullptr && other != nullptr);
    gp::ShowSystemWindow(w);
    Pump();
    // Written by the other thread and read here only after the join, so it needs no lock.
    bool captioned = false;
    // The UI thread keeps its loop running meanwhile: a host may wait for it to take the caption.
    std::thread frame([&] {
        captioned = gp::SetCaptionText(w, "Gatewarden 1:23", 1000);
        gp::PostCloseRequest(other);
    });
    // Joining straight away could hang if SetCaptionText waits for this thread. The loop pumps
    // until the caption shows, giving up after 200 rounds of at least 5 ms, about a second.
    for (int i = 0; i < 200 && ShownCaption(w) != "Gatewarden 1:23"; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    frame.join();
    // The caption can show before the close request is posted, so the loop above may end too early
    // for it. After the join the request is certainly posted, and this pump carries it out.
    Pump();
    EXPECT_TRUE(captioned);
    EXPECT_EQ(ShownCaption(w), "Gatewarden 1:23");
    EXPECT_FALSE(gp::SystemWindowExists(other));
}

}  // namespace
}  // namespace gw::contract
