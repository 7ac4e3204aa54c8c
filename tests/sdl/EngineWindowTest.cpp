// The engine window on the SDL backend (dummy video driver): sizes and placement, input reaching the
// window's operations, redraws reaching the window surface from either thread, closing and modality.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "SdlBackend.h"
#include "SdlTestSupport.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "graph/Otext.h"

namespace {

namespace gp = gw::platform;

struct Call {
    const char* what;
    int code, x, y;
};

class ProbeWindow : public OWindow {
public:
    using OWindow::OWindow;
    void MouseMoved(int x, int y) override { calls.push_back({"move", 0, x, y}); }
    void KeyDown(int code, int x, int y) override { calls.push_back({"down", code, x, y}); }
    void KeyUp(int code, int x, int y) override { calls.push_back({"up", code, x, y}); }
    void Char(std::uint8_t ch) override { calls.push_back({"char", ch, 0, 0}); }
    std::vector<Call> calls;
};

using gw::sdl::test::PendingRects;
using gw::sdl::test::PumpAll;
using gw::sdl::test::Push;
using gw::sdl::test::SurfaceRgb;

// A solid bitmap of w x h in 0xRRGGBB at (x, y).
OBitmap* Block(int w, int h, std::uint32_t rgb, float x, float y) {
    auto* bitmap = new OBitmap;
    bitmap->MakeBlank(static_cast<float>(w), static_cast<float>(h));
    bitmap->keyColour = 0xFFFFFFFF;  // nothing is transparent
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            std::uint8_t* p = bitmap->pixels + row * bitmap->stride + 3 * col;
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    bitmap->SetPosition(x, y, 0);
    return bitmap;
}

class SdlEngine : public ::testing::Test {
protected:
    void SetUp() override {
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        gw::engine::WindowCreation().styleFlags = 7;
        PumpAll();
    }
    void TearDown() override {
        PumpAll();
        while (!gw::engine::LiveWindows().empty()) gw::engine::LiveWindows().back()->Dispose();
        PumpAll();
    }
    ProbeWindow* Open(int w, int h, OWindow* owner = nullptr) {
        gw::engine::WindowCreation().requestedWidth = w;
        gw::engine::WindowCreation().requestedHeight = h;
        auto* window = new ProbeWindow(owner);
        EXPECT_EQ(window->errorCode, 0);
        EXPECT_TRUE(window->Create());
        PumpAll();
        return window;
    }
};

TEST_F(SdlEngine, DialogFrameLeavesTheSpecifiedClientAreaAndCentresByIt) {
    ProbeWindow* game = Open(800, 600);
    EXPECT_EQ(game->width, 794.0f);
    EXPECT_EQ(game->height, 594.0f);
    // Centred by its client size on the dummy driver's 1024 x 768 screen.
    const gp::IntRect outer = gp::OuterRect(game->systemWindow);
    EXPECT_EQ(outer.left, 115);
    EXPECT_EQ(outer.top, 87);

    gw::engine::WindowCreation().styleFlags = 3;
    ProbeWindow* intro = Open(400, 400);
    EXPECT_EQ(intro->width, 400.0f);
    EXPECT_EQ(gp::OuterRect(intro->systemWindow).left, 312);
    EXPECT_EQ(gp::OuterRect(intro->systemWindow).top, 184);
}

TEST_F(SdlEngine, InputReachesTheWindowOperations) {
    ProbeWindow* w = Open(800, 600);
    const Uint32 id = w->systemWindow->id;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 103, e.motion.y = 53;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 13, e.button.y = 23;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    Push(e);
    e.type = SDL_KEYUP;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strcpy(e.text.text, "\xC3\xBC");  // ü
    Push(e);
    PumpAll();

    const Call expected[] = {
        {"move", 0, 100, 50}, {"down", 1, 10, 20}, {"up", 2, 10, 20},    {"down", 13, 10, 20},
        {"char", 13, 0, 0},   {"up", 13, 10, 20},  {"char", 0xFC, 0, 0},
    };
    ASSERT_EQ(w->calls.size(), std::size(expected));
    for (std::size_t i = 0; i < w->calls.size(); ++i) {
        EXPECT_STREQ(w->calls[i].what, expected[i].what) << i;
        EXPECT_EQ(w->calls[i].code, expected[i].code) << i;
        EXPECT_EQ(w->calls[i].x, expected[i].x) << i;
        EXPECT_EQ(w->calls[i].y, expected[i].y) << i;
    }
}

TEST_F(SdlEngine, RedrawsReachTheSurfaceFromTheUiAndTheFrameThread) {
    ProbeWindow* w = Open(300, 200);
    w->AddObject(Block(10, 10, 0x123456, 20, 30));
    w->Redraw();
    EXPECT_EQ(SurfaceRgb(w->systemWindow, 23, 33), 0x123456u);  // client (20, 30)
    EXPECT_EQ(SurfaceRgb(w->systemWindow, 33, 43), 0xC0C0FFu);  // the background after it

    // A frame on another thread presents too; the pixels reach the screen once the UI thread runs.
    w->AddObject(Block(5, 5, 0xABCDEF, 100, 100));
    SDL_Delay(30);  // a frame is due only once a frame period has passed on the engine clock
    std::thread frame([] { gw::engine::FramePass(); });
    frame.join();
    EXPECT_GE(PendingRects(w->systemWindow), 1u) << "shown off the UI thread";
    PumpAll();
    EXPECT_EQ(PendingRects(w->systemWindow), 0u);
    EXPECT_EQ(SurfaceRgb(w->systemWindow, 103, 103), 0xABCDEFu);
}

TEST_F(SdlEngine, ModalWindowBlocksItsOwnerUntilItCloses) {
    ProbeWindow* game = Open(800, 600);
    ProbeWindow* dialog = Open(300, 200, game);
    EXPECT_TRUE(game->disabled);
    EXPECT_FALSE(gp::IsEnabled(game->systemWindow));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = game->systemWindow->id;
    e.key.keysym.sym = SDLK_F1;
    Push(e);
    PumpAll();
    EXPECT_TRUE(game->calls.empty());

    dialog->PostClose();  // handled by the event loop: asked, allowed, destroyed, disposed of
    PumpAll();
    ASSERT_EQ(gw::engine::LiveWindows().size(), 1u);
    EXPECT_EQ(gw::engine::LiveWindows()[0], game);
    EXPECT_FALSE(game->disabled);
    Push(e);
    PumpAll();
    ASSERT_EQ(game->calls.size(), 1u);
    EXPECT_EQ(game->calls[0].code, 0x70);
}

TEST_F(SdlEngine, DisablingTheOwnerForADialogReleasesTheOwnersCapture) {
    ProbeWindow* game = Open(800, 600);
    gp::CaptureMouse(game->systemWindow);  // as a hovered button takes it
    ASSERT_EQ(gp::MouseCaptureOwner(), game->systemWindow);
    ProbeWindow* dialog = Open(300, 200, game);
    EXPECT_EQ(gp::MouseCaptureOwner(), nullptr);
    // The dialog hears the pointer: nothing routes its events to the disabled owner any more.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = dialog->systemWindow->id;
    e.motion.x = 40;
    e.motion.y = 30;
    Push(e);
    PumpAll();
    ASSERT_FALSE(dialog->calls.empty());
    EXPECT_EQ(dialog->calls.back().x, 37);  // client coordinates inside the dialog frame
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(SdlEngine, DialogsOpenedAndClosedManyTimesLeaveNoWindowRecordsToWalk) {
    ProbeWindow* game = Open(800, 600);
    auto cycle = [&] {
        ProbeWindow* dialog = Open(300, 200, game);
        dialog->PostClose();
        PumpAll();
        ASSERT_EQ(gw::engine::LiveWindows().size(), 1u);
    };
    for (int i = 0; i < 100; ++i) cycle();
    const std::size_t after100 = gw::sdl::WalkedWindowCount();
    for (int i = 0; i < 200; ++i) cycle();  // every record kept in the walked list would show here
    PumpAll();
    EXPECT_EQ(gw::sdl::WalkedWindowCount(), after100);
    EXPECT_LE(after100, 2u);  // the game window, and at most the dialog closed last
}

TEST_F(SdlEngine, TextIsMeasuredWithTheSystemFonts) {
    ProbeWindow* w = Open(400, 300);
    auto* text = new OText("Levels");
    std::strcpy(text->style.faceName, "Comic Sans MS");
    w->AddObject(text);
    EXPECT_GT(text->w, 40.0f);
    EXPECT_EQ(text->h, 32.0f);
}

}  // namespace
