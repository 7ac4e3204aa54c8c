// The SDL backend's own ways on SDL's dummy video driver (the duties every backend shares are checked by
// tests/platform/contract): the frame it draws, its mailbox for other threads and the sleeping UI
// thread, resizing, SDL's keys and text, the shell opener and where its files are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SdlBackend.h"
#include "SdlTestSupport.h"
#include "platform/TextStyle.h"
#include "platform/Platform.h"

namespace {

namespace gp = gw::platform;
using gp::EventKind;

// Records what a window's handler receives and answers with a chosen reply.
struct Recorder {
    // Hit-test queries are answered without being stored here, so counts and emptiness checks see
    // the other kinds of event alone.
    std::vector<gp::Event> events;
    // Default lets a close go ahead and destroy the window; a test sets Consumed to refuse it.
    gp::Reply closeReply = gp::Reply::Default;
    // In client coordinates. The default strip is empty: no x is both >= 0 and < 0, so every hit
    // test gets Default until a test sets a strip.
    gp::IntRect dragStrip{0, 0, 0, 0};

    // Static because AttachTarget takes a plain function and a pointer; the recorder comes back as
    // self, so it has to stay alive and in place while events can reach the window.
    static gp::Reply Handle(void* self, const gp::Event& e) {
        auto* r = static_cast<Recorder*>(self);
        if (e.kind == EventKind::HitTest) {
            // The right and bottom edges are exclusive: with the strip {0, 0, 794, 30}, x = 793
            // and y = 29 still drag, while x = 794 or y = 30 do not.
            const bool inStrip = e.x >= r->dragStrip.left && e.x < r->dragStrip.right &&
                                 e.y >= r->dragStrip.top && e.y < r->dragStrip.bottom;
            return inStrip ? gp::Reply::Caption : gp::Reply::Default;
        }
        r->events.push_back(e);
        return e.kind == EventKind::Close ? r->closeReply : gp::Reply::Default;
    }
    // Copies the matching events in order of arrival, so back() is the latest of its kind.
    std::vector<gp::Event> Of(EventKind kind) const {
        std::vector<gp::Event> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

// The tests lean on these fixed values: the caption is what a title check finds before a new one
// is set, and the default background reads back from the surface as 0xC0C0FF.
gp::WindowHandle MakeWindow(int w, int h, std::uint32_t style, gp::WindowHandle owner = nullptr,
                            std::uint32_t background = 0xFFC0C0) {
    gp::WindowSpec spec;
    spec.outerWidth = w;
    spec.outerHeight = h;
    spec.styleFlags = style;
    spec.background = background;
    spec.owner = owner;
    spec.caption = "Main window";
    return gp::CreateSystemWindow(spec);
}

using gw::sdl::test::PendingRects;
using gw::sdl::test::PumpAll;
using gw::sdl::test::Push;
using gw::sdl::test::SurfaceRgb;

// The position is in SDL's window coordinates, which count the drawn frame. In a framed window the
// handler therefore sees 3 less each way: (103, 53) arrives as (100, 50).
SDL_Event Motion(gp::WindowHandle w, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = w->id;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The event type and the state field both say whether the button is down, so they are set from the
// same flag and cannot disagree.
SDL_Event Button(gp::WindowHandle w, bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = w->id;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Key(gp::WindowHandle w, bool down, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = w->id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(gp::WindowHandle w, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = w->id;
    // The event was zeroed and the copy leaves the last byte alone, so the text stays terminated
    // even when a longer string is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event WindowEvent(gp::WindowHandle w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w->id;
    e.window.event = what;
    return e;
}

// Keeps the windows a test makes so that they are closed however the test ends, even when an
// ASSERT returns early. Windows made through MakeWindow directly would not be.
class SdlBackend : public ::testing::Test {
protected:
    // SDL's event queue belongs to the whole process, so it is pumped before a test as well as
    // after it.
    void SetUp() override { PumpAll(); }
    void TearDown() override {
        PumpAll();
        // Every window is detached before the first one is closed. Closing sends Destroy to the
        // handler, and closing an owner does so for its dialogs too, but the recorders were locals
        // of the test body and no longer exist.
        for (gp::WindowHandle w : made) gp::AttachTarget(w, nullptr, nullptr);
        // Some tests have destroyed a window already; closing such a handle again has no effect,
        // so the list needs no upkeep.
        for (gp::WindowHandle w : made) gp::CloseSystemWindow(w);
    }
    gp::WindowHandle Make(int w, int h, std::uint32_t style, gp::WindowHandle owner = nullptr) {
        gp::WindowHandle handle = MakeWindow(w, h, style, owner);
        // EXPECT and not ASSERT, because an ASSERT returns nothing and so cannot stand in a
        // function with a result. After a failure the caller gets the null handle.
        EXPECT_NE(handle, nullptr) << SDL_GetError();
        made.push_back(handle);
        return handle;
    }
    std::vector<gp::WindowHandle> made;
};

// The game's windows are the contract suite's (tests/platform/contract); SDL draws its dialog frame
// the same 3 pixels wide for a window that may be sized, where Windows gives a sizing border.
TEST_F(SdlBackend, TheDialogFrameOfASizableWindowIsThreePixelsToo) {
    gp::WindowHandle w = Make(300, 200, 5);
    EXPECT_EQ(gp::ClientSize(w).width, 294);
    EXPECT_EQ(gp::ClientSize(w).height, 194);
}

TEST_F(SdlBackend, ShownWindowHasItsFrameAndBackground) {
    gp::WindowHandle w = Make(100, 80, 7);
    gp::ShowSystemWindow(w);
    // The frame is made of one-pixel lines drawn inside the window: light grey then white from the
    // top, black outermost at the right, dark grey one line in from the bottom.
    EXPECT_EQ(SurfaceRgb(w, 50, 0), 0xC0C0C0u);
    EXPECT_EQ(SurfaceRgb(w, 50, 1), 0xFFFFFFu);
    EXPECT_EQ(SurfaceRgb(w, 99, 40), 0x000000u);
    EXPECT_EQ(SurfaceRgb(w, 50, 78), 0x808080u);
    // The creation colour 0xFFC0C0 is red 0xC0, green 0xC0, blue 0xFF.
    EXPECT_EQ(SurfaceRgb(w, 3, 3), 0xC0C0FFu);
    // The last client pixel: a width of 100 less 3 for the frame ends at x = 96, and a height of
    // 80 ends at y = 76. Together with (3, 3) this pins both corners of the background.
    EXPECT_EQ(SurfaceRgb(w, 96, 76), 0xC0C0FFu);
}

// Fills the buffer's pixel (x, y) with red x, green y, blue 0x33.
void Pattern(gp::BackBuffer& b) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            // Rows are stored bottom up with three bytes a pixel. In a buffer 150 high with a
            // stride of 600, pixel (0, 0) lies at 149 * 600 = 89400 and the last row at 0.
            std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
            // The bytes go blue, green, red. Coordinates past 255 wrap, so x = 260 gives red 4;
            // checks on wider buffers have to mask in the same way.
            p[0] = 0x33, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
        }
}

TEST_F(SdlBackend, PresentedRectanglesReachTheWindowSurfaceInsideTheFrame) {
    gp::WindowHandle w = Make(100, 80, 7);
    gp::ShowSystemWindow(w);
    // Larger than the 94 x 74 client area, so a rectangle can run past the client and still lie
    // inside the buffer.
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 200, 150);
    ASSERT_NE(buffer, nullptr);
    // 200 pixels of three bytes make 600, already a multiple of four, so the row has no padding.
    EXPECT_EQ(buffer->stride, 600);
    Pattern(*buffer);
    gp::BeginPresentation(w, *buffer, 94, 74);
    // At scale 1 the back buffer is converted straight into the window surface; no copy follows.
    ASSERT_TRUE(w->shadowIsScreen);
    EXPECT_EQ(w->shadow, SDL_GetWindowSurface(w->sdl));
    gp::Present(w, *buffer, 10, 20, 5, 4);
    // Every pixel names its own source: client (10, 20) is red 0x0A and green 0x14. The rectangle
    // is 5 wide and 4 high, so it ends at client (14, 23), and window x = 18 is the first column
    // beyond it.
    EXPECT_EQ(SurfaceRgb(w, 13, 23), 0x0A1433u);  // client (10, 20)
    EXPECT_EQ(SurfaceRgb(w, 17, 26), 0x0E1733u);  // client (14, 23)
    EXPECT_EQ(SurfaceRgb(w, 18, 23), 0xC0C0FFu);  // right of the rectangle: untouched
    // A rectangle running past the client area stops at the frame.
    gp::Present(w, *buffer, 90, 70, 50, 50);
    // The rectangle asks for columns 90 to 139, but the client ends at 93. Its last pixel (93, 73)
    // carries 0x5D and 0x49, and the three frame lines that follow keep their own colours.
    EXPECT_EQ(SurfaceRgb(w, 96, 76), 0x5D4933u);  // client (93, 73)
    EXPECT_EQ(SurfaceRgb(w, 97, 77), 0xC0C0C0u);
    EXPECT_EQ(SurfaceRgb(w, 98, 78), 0x808080u);
    EXPECT_EQ(SurfaceRgb(w, 99, 79), 0x000000u);
    gp::EndPresentation(w);
    gp::DestroyBackBuffer(buffer);
}

TEST_F(SdlBackend, PresentsCaptionsAndClosesFromAnotherThreadWaitForTheUiThread) {
    gp::WindowHandle w = Make(100, 80, 7);
    gp::WindowHandle other = Make(50, 50, 7);
    gp::ShowSystemWindow(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 100, 80);
    Pattern(*buffer);
    // Pumped after showing the window, so that the single pending rectangle counted below is the
    // one the other thread presents.
    PumpAll();
    std::thread frame([&] {
        gp::Present(w, *buffer, 0, 0, 20, 20);
        EXPECT_TRUE(gp::SetCaptionText(w, "Gatewarden", 19));
        gp::PostCloseRequest(other);
    });
    // Joined before anything is checked: all three calls have returned by now, and they did so
    // without the UI thread running its loop.
    frame.join();
    EXPECT_EQ(PendingRects(w), 1u) << "shown off the UI thread";
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl), "Main window");
    // Nothing went through SDL's queue: pushing from another thread makes SDL send a wake-up message
    // to a window that the UI thread may be destroying at that moment.
    SDL_PumpEvents();
    // With no array to fill, a peek only counts the waiting events and removes none. The range
    // from SDL_USEREVENT to SDL_LASTEVENT also covers event types registered at run time.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 0);
    int code = 0;
    EXPECT_TRUE(gp::PumpEvent(code));  // one pass of the loop carries the whole mailbox out
    EXPECT_EQ(PendingRects(w), 0u);
    // Window (5, 5) is client (2, 2) inside the frame, hence red 2 and green 2.
    EXPECT_EQ(SurfaceRgb(w, 5, 5), 0x020233u);
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl), "Gatewarden");
    EXPECT_FALSE(gp::SystemWindowExists(other));
    gp::DestroyBackBuffer(buffer);
}

// The UI thread sleeps until another thread leaves it something. The sleep's limit is raised far past
// anything a wake-up needs, so a sleep that ran to it shows as a lost wake-up, however slow the machine.
TEST_F(SdlBackend, TheSleepingUiThreadWakesForWhatOtherThreadsLeaveIt) {
    gp::WindowHandle w = Make(100, 80, 7);
    gp::WindowHandle other = Make(50, 50, 7);
    gp::ShowSystemWindow(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 100, 80);
    Pattern(*buffer);
    PumpAll();
    gw::sdl::Backend& b = gw::sdl::State();
    const int limit = b.waitLimitMs;
    b.waitLimitMs = 10000;
    const unsigned long timedOut = b.waitsTimedOut;
    struct Case {
        const char* what;
        std::function<void()> post;  // on another thread
        std::function<bool()> done;  // on the UI thread, once the loop returned
    };
    const Case cases[] = {
        {"a present", [&] { gp::Present(w, *buffer, 0, 0, 20, 20); },
         [&] { return SurfaceRgb(w, 5, 5) == 0x020233u; }},
        {"a caption", [&] { gp::SetCaptionText(w, "Gatewarden", 19); },
         [&] { return std::strcmp(SDL_GetWindowTitle(w->sdl), "Gatewarden") == 0; }},
        {"a close request", [&] { gp::PostCloseRequest(other); },
         [&] { return !gp::SystemWindowExists(other); }},
        {"a wake-up", [] { gp::WakeEventLoop(); }, [&] { return !b.wakePosted; }},
    };
    // The loop returns once what was left is carried out. Should it return first for anything else, the
    // thing left is in the mailbox once the thread is joined, and the next pass takes it without a sleep.
    int code = 0;
    for (const Case& c : cases) {
        // The pause only makes it likely that the UI thread is asleep by then; nothing depends on it.
        std::thread from([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            c.post();
        });
        EXPECT_TRUE(gp::PumpEvent(code)) << c.what;
        from.join();
        if (!c.done()) {
            EXPECT_TRUE(gp::PumpEvent(code)) << c.what;
        }
        EXPECT_TRUE(c.done()) << c.what;
    }
    std::thread quit([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gp::PostQuit(3);
    });
    bool running = gp::PumpEvent(code);
    quit.join();
    if (running) {
        running = gp::PumpEvent(code);
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(b.waitsTimedOut, timedOut) << "a sleep ran to its limit: a wake-up did not arrive";
    b.waitLimitMs = limit;
    gp::DestroyBackBuffer(buffer);
}

TEST_F(SdlBackend, AHeldUpUiThreadKeepsTheQueueSmallAndLosesNoPixels) {
    gp::WindowHandle w = Make(300, 300, 7);
    gp::ShowSystemWindow(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 300, 300);
    Pattern(*buffer);
    std::thread frame([&] {
        for (int i = 0; i < 500; ++i) gp::Present(w, *buffer, (i * 7) % 280, (i * 13) % 280, 3, 3);
    });
    frame.join();
    {
        std::lock_guard lock(gw::sdl::State().mutex);
        EXPECT_LE(w->pendingRects.size(), 64u);
    }
    PumpAll();
    for (int i = 0; i < 500; i += 37) {
        const int x = (i * 7) % 280, y = (i * 13) % 280;
        EXPECT_EQ(SurfaceRgb(w, x + 4, y + 4),
                  (Uint32((x + 1) & 0xFF) << 16) | (Uint32((y + 1) & 0xFF) << 8) | 0x33)
            << i;
    }
    gp::DestroyBackBuffer(buffer);
}

TEST_F(SdlBackend, FramesFromAnotherThreadReachTheScreenWholeAndUnmerged) {
    gp::WindowHandle w = Make(300, 300, 7);
    gp::ShowSystemWindow(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 300, 300);
    Pattern(*buffer);
    PumpAll();
    const std::vector<gp::IntRect> first{{0, 0, 4, 4}, {200, 200, 210, 205}}, second{{100, 0, 101, 290}};
    std::thread frame([&] {
        gp::PresentFrame(w, *buffer, first.data(), first.size());
        gp::PresentFrame(w, *buffer, second.data(), second.size());
    });
    frame.join();
    {
        // Each frame's rectangles wait as they are: no bounding box joins them across the window.
        std::lock_guard lock(gw::sdl::State().mutex);
        ASSERT_EQ(w->pendingRects.size(), 3u);
        EXPECT_EQ(w->pendingRects[1].x, 203);  // client (200, 200) inside the 3-pixel frame
        EXPECT_EQ(w->pendingRects[1].w, 10);
        EXPECT_EQ(w->pendingRects[2].h, 290);
    }
    int code = 0;
    EXPECT_TRUE(gp::PumpEvent(code));  // one flush carries both frames, whole
    EXPECT_EQ(PendingRects(w), 0u);
    EXPECT_EQ(SurfaceRgb(w, 4, 4), 0x010133u);
    EXPECT_EQ(SurfaceRgb(w, 212, 207), 0xD1CC33u);
    EXPECT_EQ(SurfaceRgb(w, 103, 150), 0x649333u);
    EXPECT_EQ(SurfaceRgb(w, 50, 150), 0xC0C0FFu) << "between the rectangles nothing was copied";
    gp::DestroyBackBuffer(buffer);
}

TEST_F(SdlBackend, AResizedWindowKeepsItsPictureAndGetsItsFrameAtTheNewEdges) {
    gp::WindowHandle w = Make(100, 80, 7);
    Recorder rec;
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    gp::ShowSystemWindow(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 300, 300);
    Pattern(*buffer);
    gp::Present(w, *buffer, 0, 0, 94, 74);
    PumpAll();
    // Drops what showing and presenting sent, so that the Size and Paint events found below come
    // from the resize.
    rec.events.clear();
    // The frame is drawn inside SDL's window, so this sets the outer size; the client area becomes
    // 194 x 144.
    SDL_SetWindowSize(w->sdl, 200, 150);  // as a window manager might
    PumpAll();
    EXPECT_EQ(gp::ClientSize(w).width, 194);
    EXPECT_EQ(gp::ClientSize(w).height, 144);
    ASSERT_FALSE(rec.Of(EventKind::Size).empty());
    EXPECT_TRUE(rec.Of(EventKind::Size).back().normal);
    ASSERT_FALSE(rec.Of(EventKind::Paint).empty());
    // The latest Paint is the one to look at, as several may arrive. Its right edge at 194 is the
    // new client width, so the repaint is not limited to the old 94 columns.
    EXPECT_EQ(rec.Of(EventKind::Paint).back().rect.right, 194);
    EXPECT_EQ(SurfaceRgb(w, 50, 50), 0x2F2F33u);    // client (47, 47) kept
    // This point lies outside the old 100 x 80 window. The back buffer does hold pixels for it,
    // but they were not presented, so they must not appear.
    EXPECT_EQ(SurfaceRgb(w, 150, 100), 0xC0C0FFu);  // new area: background until the engine repaints
    EXPECT_EQ(SurfaceRgb(w, 199, 100), 0x000000u);  // the frame at the new right edge
    // At scale 1 the picture is the remade window surface itself, so presents still need no copy.
    EXPECT_TRUE(w->shadowIsScreen);
    EXPECT_EQ(w->shadow, SDL_GetWindowSurface(w->sdl));
    gp::DestroyBackBuffer(buffer);
}

TEST_F(SdlBackend, InputArrivesInClientCoordinatesWithTheEngineCodes) {
    gp::WindowHandle w = Make(800, 600, 7);
    Recorder rec;
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    Push(Motion(w, 103, 53));
    Push(Button(w, true, SDL_BUTTON_LEFT, 13, 23));
    Push(Button(w, false, SDL_BUTTON_LEFT, 13, 23));
    Push(Button(w, true, SDL_BUTTON_RIGHT, 4, 4));
    Push(Button(w, true, SDL_BUTTON_MIDDLE, 4, 4));
    Push(Button(w, true, SDL_BUTTON_X1, 4, 4));  // no engine code: dropped
    Push(Motion(w, 1, 300));                     // over the frame: not the client's
    Push(Key(w, true, SDLK_F1, SDL_SCANCODE_F1));
    Push(Key(w, false, SDLK_F1, SDL_SCANCODE_F1));
    Push(Key(w, true, SDLK_F12, SDL_SCANCODE_F12));
    Push(Key(w, true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    Push(Key(w, true, SDLK_q, SDL_SCANCODE_Q, KMOD_LALT));  // a system key combination
    Push(Text(w, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"));     // a é € and a character with no byte ("?")
    PumpAll();

    using K = EventKind;
    struct Expect {
        K kind;
        int code, x, y;
    };
    const Expect expected[] = {
        {K::MouseMove, 0, 100, 50}, {K::ButtonDown, 1, 10, 20}, {K::ButtonUp, 1, 10, 20},
        {K::ButtonDown, 2, 1, 1},   {K::ButtonDown, 4, 1, 1},   {K::KeyDown, 0x70, 0, 0},
        {K::KeyUp, 0x70, 0, 0},     {K::KeyDown, 0x7B, 0, 0},   {K::KeyDown, 8, 0, 0},
        {K::Char, 8, 0, 0},         {K::Char, 'a', 0, 0},       {K::Char, 0xE9, 0, 0},
        {K::Char, 0x80, 0, 0},      {K::Char, '?', 0, 0},
    };
    std::vector<gp::Event> input;
    for (const auto& e : rec.events)
        if (e.kind != K::Paint && e.kind != K::Size) input.push_back(e);
    ASSERT_EQ(input.size(), std::size(expected));
    for (std::size_t i = 0; i < input.size(); ++i) {
        EXPECT_EQ(input[i].kind, expected[i].kind) << "event " << i;
        EXPECT_EQ(input[i].code, expected[i].code) << "event " << i;
        EXPECT_EQ(input[i].x, expected[i].x) << "event " << i;
        EXPECT_EQ(input[i].y, expected[i].y) << "event " << i;
    }
    EXPECT_EQ(gp::CursorPosition(w).x, 1);  // the last pointer position the window saw
    EXPECT_EQ(gp::CursorPosition(w).y, 1);
}

// The contract suite checks that a disabled window hears no input; here, that SDL's close box is input too.
TEST_F(SdlBackend, TheUserCannotCloseADisabledWindow) {
    gp::WindowHandle w = Make(200, 200, 7);
    Recorder rec;
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    gp::SetEnabled(w, false);
    EXPECT_FALSE(gp::IsEnabled(w));
    Push(WindowEvent(w, SDL_WINDOWEVENT_CLOSE));
    PumpAll();
    EXPECT_TRUE(rec.Of(EventKind::Close).empty());
    EXPECT_TRUE(gp::SystemWindowExists(w));
    gp::SetEnabled(w, true);
    EXPECT_TRUE(gp::IsEnabled(w));
}

// The strip itself is the contract suite's; the frame SDL draws and a disabled window are this backend's.
TEST_F(SdlBackend, TheFrameAndADisabledWindowAreNeverADragStrip) {
    gp::WindowHandle w = Make(800, 600, 7);
    Recorder rec;
    rec.dragStrip = gp::IntRect{0, 0, 794, 30};
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    using gw::sdl::HitTestAt;
    EXPECT_EQ(HitTestAt(w, 103, 10), SDL_HITTEST_DRAGGABLE);  // client (100, 7)
    EXPECT_EQ(HitTestAt(w, 1, 10), SDL_HITTEST_NORMAL);       // on the frame
    gp::SetEnabled(w, false);
    EXPECT_EQ(HitTestAt(w, 103, 10), SDL_HITTEST_NORMAL);
}

// The opener gets the address as one argument, exactly, whatever characters it holds.
TEST(SdlShell, TheDesktopOpenerReceivesTheAddressAsItsOnlyArgument) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("gw_sdl_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto log = dir / "args";
    {
        std::ofstream opener(dir / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << log.string() << ".tmp'\nmv '" << log.string()
               << ".tmp' '" << log.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    struct Case {
        const char* target;
        std::string received;
    };
    // A relative page is named from the program's folder, not from the test's working folder.
    char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    // SDL's base path ends in a separator, so the first parent_path only removes that and the
    // second goes up one folder: /a/bin/ becomes /a/bin and then /a.
    const std::string here = std::filesystem::path(base).parent_path().parent_path().generic_string();
    SDL_free(base);
    // If the two were equal, a page resolved from the working folder would give the same address
    // and the second case would prove nothing.
    ASSERT_NE(std::filesystem::current_path().parent_path().generic_string(), here)
        << "run from another folder";
    // A shell would run $(id) and the backquoted part and break the line at & and ;, so receiving
    // these characters unchanged shows that no shell read the address.
    const Case cases[] = {
        {"https://results.example.org/cgi-bin/gameres.pl?e=4F2a&x=$(id);`id`",
         "1|https://results.example.org/cgi-bin/gameres.pl?e=4F2a&x=$(id);`id`|"},
        {"../html/Games.html", "1|file://" + here + "/html/Games.html|"},
    };
    for (const Case& c : cases) {
        // The log of the case before has to go, or the wait below would end at once and read the
        // old address.
        std::filesystem::remove(log);
        EXPECT_TRUE(gp::ShellOpen(c.target, true)) << c.target;
        // The opener runs as a separate process, so the result is awaited for up to 200 * 10 ms,
        // two seconds. If it never comes, the stream reads as empty and the comparison fails.
        for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) SDL_Delay(10);
        std::ifstream in(log);
        std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(received, c.received);
    }
    std::filesystem::remove(log);
    EXPECT_FALSE(gp::ShellOpen("javascript:alert(1)", true));
    EXPECT_FALSE(std::filesystem::exists(log)) << "a refused address never reaches the opener";
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

// How data names map into the folder is the contract suite's; where the folder is, this backend's.
TEST(SdlFiles, TheDataFolderIsTheDataFolderBesideTheProgram) {
    const std::string data = gp::DataFolder();
    ASSERT_GE(data.size(), 6u);
    EXPECT_EQ(data.substr(data.size() - 6), "/data/");
}

// The data folder beside the program wins; an installed game's share folder is used only without it.
TEST(SdlFiles, TheProgramsFilesAreFoundBesideItOrInTheInstalledShareFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("gw_sdl_home_" + std::to_string(getpid()));
    struct Case {
        const char* name;
        const char* program;  // the program's folder
        std::vector<const char*> folders;
        const char* data;
        const char* page;  // where "../html/Games.html" leads
    };
    const Case cases[] = {
        {"build tree", "bin/", {"bin/data"}, "bin/data/", "html/Games.html"},
        {"installed",
         "games/",
         {"games", "share/games/gatewarden/html"},
         "share/games/gatewarden/",
         "share/games/gatewarden/html/Games.html"},
        {"data beside an installed copy",
         "games/",
         {"games/data", "share/games/gatewarden"},
         "games/data/",
         "html/Games.html"},
        {"nothing found", "bin/", {"bin"}, "bin/data/", "html/Games.html"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        const gw::sdl::Home home = gw::sdl::FindHome(root / c.program);
        EXPECT_EQ(home.data.generic_string(), (root / c.data).generic_string()) << c.name;
        EXPECT_EQ((home.pages / "../html/Games.html").lexically_normal().generic_string(),
                  (root / c.page).generic_string())
            << c.name;
    }
    fs::remove_all(root);
}

TEST(SdlFiles, StateFolderIsThePerUserDataFolder) {
    const char* home = std::getenv("XDG_DATA_HOME");  // a fresh folder, set by the test entry point
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(gp::StateFolder(), std::string(home) + "/gatewarden/");
    // The right name is not enough: a state file can only be written into a folder that exists.
    EXPECT_TRUE(std::filesystem::is_directory(gp::StateFolder()));
}

}  // namespace
