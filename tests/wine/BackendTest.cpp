// Tests of the Win32 backend under Wine: the window class, frames and client areas, the DIB section
// back buffer, presentation to the screen, GDI text, message translation and the services.
#include <gtest/gtest.h>

#include "hosts/win32/Win32Backend.h"

#include <windowsx.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/FrameThread.h"
#include "platform/TextStyle.h"
#include "engine/Owindow.h"
#include "engine/WindowControl.h"

namespace {

namespace P = gw::platform;

// The layout is that of a COLORREF, 0x00BBGGRR: the low byte C0 is red and the high byte FF is
// blue, so the tests expect RGB(0xC0, 0xC0, 0xFF) on the screen.
constexpr std::uint32_t kBackground = 0xFFC0C0;  // red C0, green C0, blue FF

// Dispatches every queued message without waiting.
void PumpPending() {
    MSG msg;
    // The null window takes messages for any window of the calling thread and those posted to the
    // thread itself. PM_REMOVE is needed for the loop to end. Unlike GetMessage, this loop doesn't
    // stop at WM_QUIT: the message is taken out like the others and is then gone.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Records the events of the windows it is attached to and answers with a chosen reply.
struct Recorder {
    std::vector<P::Event> events;
    std::vector<P::WindowHandle> destroyed;
    // Goes into `destroyed` when a Destroy event arrives. It stays null unless the test fills it
    // in, so set it before destroying a window whose handle matters.
    P::WindowHandle self = nullptr;
    P::Reply reply = P::Reply::Consumed;

    // Has the signature AttachTarget expects; `target` is the Recorder passed along with it, so
    // the Recorder must outlive the attachment.
    static P::Reply Handle(void* target, const P::Event& event) {
        auto* r = static_cast<Recorder*>(target);
        r->events.push_back(event);
        if (event.kind == P::EventKind::Destroy) r->destroyed.push_back(r->self);
        // Destroy is answered with Default whatever `reply` says, so a recorder set to Consumed
        // doesn't claim the destruction for itself.
        return event.kind == P::EventKind::Destroy ? P::Reply::Default : r->reply;
    }
};

// The width and height are those of the outer rectangle, frame included: flags 7 with 800 x 600
// leave a client area of 794 x 594. The result is null on failure, which the tests check before
// using it.
P::WindowHandle MakeWindow(std::uint32_t style, int w, int h, P::WindowHandle owner = nullptr) {
    P::WindowSpec spec;
    spec.outerWidth = w;
    spec.outerHeight = h;
    spec.caption = "Test window";
    spec.styleFlags = style;
    spec.background = kBackground;
    spec.owner = owner;
    return P::CreateSystemWindow(spec);
}

class Win32Backend : public ::testing::Test {
protected:
    void TearDown() override {
        // Every window lets go of its recorder first: destroying an owner destroys the windows it owns,
        // whose recorders lived on the finished test's stack.
        for (P::WindowHandle w : windows_) P::AttachTarget(w, nullptr, nullptr);
        for (P::WindowHandle w : windows_)
            if (P::SystemWindowExists(w)) DestroyWindow(w->hwnd);
        PumpPending();
    }
    P::WindowHandle Window(std::uint32_t style, int w, int h, P::WindowHandle owner = nullptr) {
        P::WindowHandle window = MakeWindow(style, w, h, owner);
        windows_.push_back(window);
        return window;
    }
    std::vector<P::WindowHandle> windows_;
};

TEST_F(Win32Backend, TheEngineWindowClassHasPrivateContextsTheArrowTheBackgroundBrushAndTheIcons) {
    ASSERT_NE(Window(7, 300, 200), nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "Engine Window", &wc));
    EXPECT_TRUE(wc.style & CS_OWNDC);
    EXPECT_EQ(wc.lpfnWndProc, &gw::win32::WindowProcedure);
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    LOGBRUSH brush{};
    ASSERT_EQ(GetObjectA(wc.hbrBackground, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(brush.lbColor, RGB(0xC0, 0xC0, 0xFF));
#ifdef GW_WINE_EXPECT_ICONS
    EXPECT_NE(FindResourceA(nullptr, "LARGEICON", RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(nullptr, "SMALLICON", RT_GROUP_ICON), nullptr);
    EXPECT_NE(wc.hIcon, nullptr);
    EXPECT_NE(wc.hIconSm, nullptr);
#endif
}

// Run only as a child of the test below: holds an "Engine Window" open, as another running copy of the
// program would, until it is told to end.
TEST(Win32Helper, DISABLED_HoldsAnEngineWindowOpen) {
    const P::WindowHandle w = MakeWindow(3, 100, 100);
    ASSERT_NE(w, nullptr);
    // OpenEventA finds only events that exist already, so the parent has to create both before it
    // starts this process. Run by hand, the helper stops at the assertion below.
    const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "gw_wine_helper_ready");
    const HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, "gw_wine_helper_done");
    ASSERT_TRUE(ready && done);
    SetEvent(ready);
    // The limit of 20 seconds lets the helper end by itself if the parent never sets the event.
    WaitForSingleObject(done, 20000);
}

TEST_F(Win32Backend, AnotherProgramsEngineWindowDoesNotKeepThisOneFromMakingWindows) {
    // Both events are manual-reset and start unsignalled. They must exist before the child starts,
    // because the child opens them by name and doesn't create them.
    const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "gw_wine_helper_ready");
    const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, "gw_wine_helper_done");
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep a path with spaces in one argument. The filter selects the helper alone, and
    // the second switch is needed because its DISABLED_ prefix would otherwise skip it. The text
    // is a std::string because CreateProcessA takes a writable command line.
    std::string command =
        std::string("\"") + self +
        "\" --gtest_filter=Win32Helper.DISABLED_HoldsAnEngineWindowOpen --gtest_also_run_disabled_tests";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    // The child signals only after its window exists, so there is no race with the search below.
    // If the child fails to start up, the wait runs out and the test fails instead of hanging.
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    // FindWindowA looks through the top-level windows of all processes. It is called before this
    // test makes a window of its own, so the one found is the child's.
    EXPECT_NE(FindWindowA("Engine Window", nullptr), nullptr);

    EXPECT_NE(Window(7, 300, 200), nullptr);

    SetEvent(done);
    // Waits for the child to exit, and its window with it, so that it can't disturb the tests that
    // follow.
    WaitForSingleObject(child.hProcess, 20000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(ready);
    CloseHandle(done);
}

TEST_F(Win32Backend, StyleFlagsGiveTheFramesAndClientAreas) {
    struct Case {
        std::uint32_t flags;
        DWORD present, absent;
    };
    const Case cases[] = {
        {7, WS_POPUP | WS_DLGFRAME | WS_MINIMIZEBOX, WS_BORDER | WS_SYSMENU | WS_THICKFRAME},
        {3, WS_POPUP, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER},
        {4, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0},
        {6, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_THICKFRAME},
    };
    for (const Case& c : cases) {
        const DWORD style = gw::win32::WindowStyleFor(c.flags);
        EXPECT_EQ(style & c.present, c.present) << "flags " << c.flags;
        EXPECT_EQ(style & c.absent, 0u) << "flags " << c.flags;
    }

    // The frames of the engine's windows are the contract suite's; with a title bar the client area loses
    // more height than width.
    const P::WindowHandle titled = Window(4, 400, 300);
    ASSERT_NE(titled, nullptr);
    const P::Size client = P::ClientSize(titled);
    EXPECT_LT(client.width, 400);
    EXPECT_GT(400 - client.width, 0);
    EXPECT_GT(300 - client.height, 400 - client.width);
}

TEST_F(Win32Backend, AFixedSizeWindowZoomsToItsRequestedSize) {
    const P::WindowHandle w = Window(7, 800, 600);
    ASSERT_NE(w, nullptr);
    // Starts as zeros, so the 800 and 600 below can only come from the window's answer to the
    // message.
    MINMAXINFO limits{};
    SendMessageA(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMaxSize.x, 800);
    EXPECT_EQ(limits.ptMaxSize.y, 600);
}

TEST_F(Win32Backend, TheBackBufferIsABottomUpDibSectionInTheMemoryContext) {
    const P::WindowHandle w = Window(7, 300, 200);
    ASSERT_NE(w, nullptr);
    P::BackBuffer* buffer = P::CreateBackBuffer(w, 801, 600);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->stride, 2404);  // 801 * 3 = 2403, padded to 4 bytes
    auto* system = static_cast<gw::win32::BufferSystem*>(buffer->system);
    EXPECT_EQ(sizeof system->info, 1064u);

    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(system->bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBits, buffer->pixels);
    EXPECT_EQ(dib.dsBmih.biWidth, 801);
    EXPECT_EQ(dib.dsBmih.biHeight, 600);  // positive: bottom-up
    EXPECT_EQ(dib.dsBmih.biBitCount, 24);
    EXPECT_EQ(dib.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(dib.dsBmih.biSizeImage, 600u * 2404u);
    EXPECT_EQ(GetCurrentObject(system->memoryDc, OBJ_BITMAP), system->bitmap);

    // Pixel (x, y) is at (height - 1 - y) * stride + 3 * x, bytes blue, green, red.
    std::uint8_t* p = buffer->pixels + (600 - 1 - 7) * 2404 + 3 * 5;
    p[0] = 0x10, p[1] = 0x20, p[2] = 0x30;
    GdiFlush();
    EXPECT_EQ(GetPixel(system->memoryDc, 5, 7), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(GetPixel(system->memoryDc, 5, 600 - 1 - 7), RGB(0, 0, 0));
    P::DestroyBackBuffer(buffer);
}

// Fills the client rectangle (x, y, w, h) of the buffer with one colour (0x00BBGGRR).
void Fill(P::BackBuffer& b, int x, int y, int w, int h, COLORREF colour) {
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            // The same bottom-up formula as in the test above. Nothing is clipped, so the
            // rectangle has to lie inside the buffer.
            std::uint8_t* p = b.pixels + (b.height - 1 - row) * b.stride + 3 * col;
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
}

TEST_F(Win32Backend, AnEngineWindowPresentsItsBackgroundAndAPresentedRectangleReachesTheScreen) {
    gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    gw::engine::WindowCreation().backgroundColour = kBackground;
    gw::engine::WindowCreation().styleFlags = 7;
    auto* window = new OWindow(nullptr);
    ASSERT_EQ(window->errorCode, 0);
    ASSERT_TRUE(window->Create());
    PumpPending();  // the first paint shows the cleared buffer
    ASSERT_NE(window->buffer, nullptr);
    const HDC screen = window->systemWindow->dc;
    const COLORREF background = RGB(0xC0, 0xC0, 0xFF);
    EXPECT_EQ(GetPixel(screen, 400, 300), background);

    // Only the presented rectangle changes on the screen, at the same place (not mirrored).
    Fill(*window->buffer, 100, 50, 40, 20, RGB(255, 0, 0));
    Fill(*window->buffer, 300, 50, 40, 20, RGB(0, 0, 255));
    P::Present(window->systemWindow, *window->buffer, 100, 50, 40, 20);
    EXPECT_EQ(GetPixel(screen, 100, 50), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 139, 69), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 140, 69), background);
    EXPECT_EQ(GetPixel(screen, 120, 594 - 1 - 60), background);
    EXPECT_EQ(GetPixel(screen, 320, 60), background);  // drawn but not presented

    // Without DrawDib prepared, a plain copy from the memory context presents the same pixels.
    P::EndPresentation(window->systemWindow);
    window->presenting = false;
    P::Present(window->systemWindow, *window->buffer, 300, 50, 40, 20);
    EXPECT_EQ(GetPixel(screen, 320, 60), RGB(0, 0, 255));
    window->Dispose();
    PumpPending();
}

TEST_F(Win32Backend, TheEngineCentresAWindowOnTheScreen) {
    gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    gw::engine::WindowCreation().styleFlags = 3;
    gw::engine::WindowCreation().requestedWidth = 400;
    gw::engine::WindowCreation().requestedHeight = 400;
    auto* window = new OWindow(nullptr);
    ASSERT_EQ(window->errorCode, 0);
    const P::Size screen = P::ScreenSize();
    const P::IntRect outer = P::OuterRect(window->systemWindow);
    EXPECT_EQ(outer.left, static_cast<int>((screen.width - 400) * 0.5f));
    EXPECT_EQ(outer.top, static_cast<int>((screen.height - 400) * 0.5f));
    window->Dispose();
    PumpPending();
}

// Drawing inside the clip is the contract suite's; GDI's bold faces and its string lengths are this
// backend's.
TEST_F(Win32Backend, BoldSystemFontsAreMeasuredUpToTheFirstNul) {
    const P::WindowHandle w = Window(7, 300, 200);
    ASSERT_NE(w, nullptr);
    P::BackBuffer* buffer = P::CreateBackBuffer(w, 400, 100);
    ASSERT_NE(buffer, nullptr);
    gw::platform::TextStyle style;
    style.height = 24;
    style.weight = 700;
    P::Size whole, part, empty;
    ASSERT_TRUE(P::MeasureText(*buffer, "Gatewarden", style, whole));
    ASSERT_TRUE(P::MeasureText(*buffer, "Gate", style, part));
    ASSERT_TRUE(P::MeasureText(*buffer, "", style, empty));
    EXPECT_GT(whole.width, 0);
    EXPECT_GE(whole.height, 20);
    EXPECT_LT(part.width, whole.width);
    EXPECT_EQ(part.height, whole.height);
    EXPECT_EQ(empty.width, 0);
    // Only the bytes up to a NUL count.
    P::Size cut;
    ASSERT_TRUE(P::MeasureText(*buffer, std::string_view("Gate\0warden", 11), style, cut));
    EXPECT_EQ(cut.width, part.width);

    P::DestroyBackBuffer(buffer);
}

TEST_F(Win32Backend, MessagesBecomeEngineEventsWithTheirCodesAndPositions) {
    const P::WindowHandle w = Window(7, 300, 200);
    ASSERT_NE(w, nullptr);
    Recorder recorder;
    P::AttachTarget(w, &Recorder::Handle, &recorder);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        P::EventKind kind;
        int code, x, y;
    };
    // MAKELPARAM stores each coordinate in 16 bits, so -3 travels as 0xFFFD and has to be
    // sign-extended; read as unsigned it would come out as 65533. Such positions are normal while
    // the mouse is captured.
    const Case cases[] = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(-3, 40), P::EventKind::MouseMove, 0, -3, 40},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), P::EventKind::ButtonDown, 1, 5, 6},
        {WM_LBUTTONUP, 0, MAKELPARAM(7, 8), P::EventKind::ButtonUp, 1, 7, 8},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(9, 10), P::EventKind::ButtonDown, 2, 9, 10},
        {WM_MBUTTONUP, 0, MAKELPARAM(11, 12), P::EventKind::ButtonUp, 4, 11, 12},
        {WM_KEYDOWN, VK_F1, 0, P::EventKind::KeyDown, 0x70, 0, 0},
        {WM_KEYUP, VK_RETURN, 0, P::EventKind::KeyUp, 13, 0, 0},
        {WM_CHAR, 0xE9, 0, P::EventKind::Char, 0xE9, 0, 0},
        {WM_CAPTURECHANGED, 0, 0, P::EventKind::CaptureChanged, 0, 0, 0},
    };
    for (const Case& c : cases) {
        recorder.events.clear();
        // The window belongs to this thread, so SendMessageA runs its procedure before returning
        // and the event is recorded without pumping.
        SendMessageA(w->hwnd, c.message, c.wParam, c.lParam);
        ASSERT_EQ(recorder.events.size(), 1u) << "message " << c.message;
        const P::Event& e = recorder.events[0];
        EXPECT_EQ(e.kind, c.kind) << "message " << c.message;
        EXPECT_EQ(e.code, c.code) << "message " << c.message;
        EXPECT_EQ(e.x, c.x) << "message " << c.message;
        EXPECT_EQ(e.y, c.y) << "message " << c.message;
    }

    // A point the engine calls a drag strip is the title bar to the system; elsewhere the default.
    POINT inside{20, 20};
    // WM_NCHITTEST carries screen coordinates, unlike the mouse messages above. The event must
    // hold the client position again, which the checks for 20 and 20 confirm.
    ClientToScreen(w->hwnd, &inside);
    recorder.reply = P::Reply::Caption;
    EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCAPTION);
    EXPECT_EQ(recorder.events.back().x, 20);
    EXPECT_EQ(recorder.events.back().y, 20);
    recorder.reply = P::Reply::Default;
    EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
}

// Closing and the order of destruction are the contract suite's; the owner is the system's own.
TEST_F(Win32Backend, AnOwnedWindowIsOwnedByItsOwnersSystemWindow) {
    const P::WindowHandle owner = Window(7, 400, 300);
    ASSERT_NE(owner, nullptr);
    const P::WindowHandle owned = Window(7, 200, 100, owner);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetWindow(owned->hwnd, GW_OWNER), owner->hwnd);
}

// Captions, wake-ups and the quit message are the contract suite's.
TEST_F(Win32Backend, EnablingAWindowEnablesItsSystemWindow) {
    const P::WindowHandle w = Window(7, 300, 200);
    ASSERT_NE(w, nullptr);
    P::SetEnabled(w, false);
    EXPECT_FALSE(P::IsEnabled(w));
    EXPECT_FALSE(IsWindowEnabled(w->hwnd));
    P::SetEnabled(w, true);
    EXPECT_TRUE(P::IsEnabled(w));
    EXPECT_TRUE(IsWindowEnabled(w->hwnd));
}

int CloseEvents(const Recorder& r) {
    int n = 0;
    for (const P::Event& e : r.events) n += e.kind == P::EventKind::Close;
    return n;
}

TEST_F(Win32Backend, TheSessionsEndAndAConsoleCloseCloseTheTopWindowAsFromOutsideOnce) {
    const P::WindowHandle owner = Window(7, 400, 300);
    ASSERT_NE(owner, nullptr);
    const P::WindowHandle owned = Window(7, 200, 100, owner);
    ASSERT_NE(owned, nullptr);
    Recorder ownerEvents, ownedEvents;
    ownerEvents.self = owner;
    ownedEvents.self = owned;
    ownerEvents.reply = P::Reply::Consumed;  // as the game window: it saves and ends through its own code
    P::AttachTarget(owner, &Recorder::Handle, &ownerEvents);
    P::AttachTarget(owned, &Recorder::Handle, &ownedEvents);

    // Asked of the dialog, the end of the session closes the window that owns it; the session may end.
    EXPECT_EQ(SendMessageA(owned->hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(CloseEvents(ownerEvents), 1);
    EXPECT_EQ(CloseEvents(ownedEvents), 0);
    SendMessageA(owner->hwnd, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(owner->hwnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(CloseEvents(ownerEvents), 1);  // once
    PumpPending();

    // A console close: the UI thread's next message closes every top window.
    const P::WindowHandle other = Window(7, 300, 200);
    ASSERT_NE(other, nullptr);
    Recorder otherEvents;
    otherEvents.self = other;
    otherEvents.reply = P::Reply::Consumed;
    P::AttachTarget(other, &Recorder::Handle, &otherEvents);
    PumpPending();
    EXPECT_TRUE(gw::win32::OnConsoleControl(CTRL_C_EVENT));
    int code = -1;
    EXPECT_TRUE(P::PumpEvent(code));
    EXPECT_EQ(CloseEvents(otherEvents), 1);
    EXPECT_EQ(CloseEvents(ownerEvents), 1);
    // The second ends the program at once: the system's own handling.
    EXPECT_FALSE(gw::win32::OnConsoleControl(CTRL_C_EVENT));
    gw::win32::State().quitFromOutside = false;
}

TEST_F(Win32Backend, MinimisingAndRestoring) {
    const P::WindowHandle w = Window(7, 300, 200);
    ASSERT_NE(w, nullptr);
    P::ShowSystemWindow(w);
    P::SetMinimised(w, true);
    EXPECT_TRUE(IsIconic(w->hwnd));
    P::SetMinimised(w, false);
    EXPECT_FALSE(IsIconic(w->hwnd));
}

// A dialog made with an owner disables the owner while it exists; when it is gone the owner takes
// input again and is the active window.
TEST_F(Win32Backend, AnOwnedEngineWindowKeepsItsOwnerDisabledUntilItIsGone) {
    gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    gw::engine::WindowCreation().styleFlags = 7;
    auto* game = new OWindow(nullptr);
    ASSERT_EQ(game->errorCode, 0);
    gw::engine::WindowCreation().requestedWidth = 300;
    gw::engine::WindowCreation().requestedHeight = 200;
    auto* dialog = new OWindow(game);
    ASSERT_EQ(dialog->errorCode, 0);
    EXPECT_EQ(GetWindow(dialog->systemWindow->hwnd, GW_OWNER), game->systemWindow->hwnd);
    EXPECT_FALSE(IsWindowEnabled(game->systemWindow->hwnd));
    EXPECT_TRUE(game->disabled);

    dialog->PostClose();  // as a dialog's button does; the close destroys and disposes of it
    PumpPending();
    EXPECT_EQ(gw::engine::LiveWindows().size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(game->systemWindow->hwnd));
    EXPECT_FALSE(game->disabled);
    EXPECT_EQ(GetActiveWindow(), game->systemWindow->hwnd);
    game->Dispose();
    PumpPending();
}

// A control that holds the pointer while it is over it, as a button does, and counts left presses.
class PressCounter : public gw::engine::WindowControl {
public:
    PressCounter(float x, float y, float w0, float h0) {
        relX = absX = x;
        relY = absY = y;
        w = w0;
        h = h0;
    }
    bool HitTest(int x, int y) override { return x >= 0 && x < w && y >= 0 && y < h; }
    void MouseMove(int x, int y) override {
        if (window) Window()->SetCaptureControl(HitTest(x, y) ? this : nullptr);
    }
    void CaptureChanged(gw::engine::WindowControl*) override {}
    void FocusChanged(gw::engine::WindowControl*) override {}
    void InputDown(int code, int, int) override { presses += code == 1 ? 1 : 0; }
    void InputUp(int, int, int) override {}
    void CharInput(std::uint8_t) override {}
    void Tick(std::uint32_t) override {}
    void Draw(ORECT*) override {}
    int presses = 0;
};

// While the dialog is open its owner is disabled and gives up the pointer; closed, the owner tells
// its controls where the pointer stands, so a press that follows with no move lands on the control.
TEST_F(Win32Backend, AfterADialogClosesAPressOnTheUnmovedPointerReachesTheControlUnderIt) {
    gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    gw::engine::WindowCreation().styleFlags = 7;
    auto* game = new OWindow(nullptr);
    ASSERT_EQ(game->errorCode, 0);
    ASSERT_TRUE(game->Create());
    auto* control = new PressCounter(50, 50, 100, 40);
    game->AddObject(control);
    const HWND hwnd = game->systemWindow->hwnd;
    POINT on{100, 70};
    ClientToScreen(hwnd, &on);
    ASSERT_TRUE(SetCursorPos(on.x, on.y));
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 70));
    ASSERT_EQ(game->capture, control);

    gw::engine::WindowCreation().requestedWidth = 300;
    gw::engine::WindowCreation().requestedHeight = 200;
    auto* dialog = new OWindow(game);
    ASSERT_EQ(dialog->errorCode, 0);
    PumpPending();
    EXPECT_EQ(game->capture, nullptr) << "disabling the owner left it the pointer";
    dialog->PostClose();
    PumpPending();
    ASSERT_FALSE(game->disabled);
    EXPECT_EQ(game->capture, control);
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 70));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 70));
    EXPECT_EQ(control->presses, 1);
    game->Dispose();
    PumpPending();
}

TEST(Win32Services, TheShellOpensWebAddressesAndWebPagesOnly) {
    struct Case {
        const char* target;
        bool openable;
    };
    const Case cases[] = {
        {"https://gatewarden.example.org/cgi-bin/screen.pl/games.shtml?r=gw&c=b", true},
        {"HTTP://results.example.org/cgi-bin/gameres.pl?e=123045", true},
        {"../html/Games.html", true},
        {"..\\html\\Games.HTM", true},
        {"file:C:/Games/html/Games.html", true},
        {"", false},
        {"calc.exe", false},
        {"C:\\Windows\\system32\\cmd.exe", false},
        {"Games.html.exe", false},
        {"run.bat", false},
        {"https://example.org/a b", false},
        {"https://example.org/\r\nx", false},
        {"Games.html\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(gw::win32::IsOpenableTarget(c.target), c.openable) << c.target;
    EXPECT_FALSE(P::ShellOpen("calc.exe", true));
    EXPECT_FALSE(P::ShellOpen(nullptr, true));
}

TEST(Win32Services, DataAndStateFilesLiveBesideTheProgram) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program(path);
    const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    EXPECT_EQ(P::StateFolder(), folder);
    const std::string data = P::DataFolder();
    EXPECT_TRUE(data == folder || data == folder + "data\\") << data;
    // How data names map into the folder is the contract suite's.
    // A missing wave file plays nothing and does not fail.
    P::PlayWave("WAV\\missing.wav");
}

}  // namespace
