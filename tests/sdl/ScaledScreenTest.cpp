// The game at twice its size on a large X screen (Xvfb, 2560 x 1600): the window, its picture read back
// from the screen block by block, and real X pointer input landing on the engine pixels under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "ScreenGrab.h"
#include "Scale.h"
#include "SdlBackend.h"
#include "SdlTestSupport.h"
#include "controls/Ocontrol.h"
#include "dialogs/OpenDialogs.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndoptions.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "game/Game.h"
#include "storage/StateFileStore.h"
#include "tests/support/BackBuffer.h"

namespace {

namespace gp = gw::platform;
using gw::sdl::test::PumpAll;
using gw::sdl::test::RunTool;
using gw::sdl::test::Screenshot;

constexpr int kScale = 2;

// Events and presents for `ms` milliseconds, while the frame thread draws.
void PumpFor(std::uint32_t ms) {
    const std::uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
        PumpAll();
        SDL_Delay(5);
    }
}

SDL_Point ScreenPosition(gp::WindowHandle w) {
    SDL_Point p{0, 0};
    SDL_GetWindowPosition(w->sdl, &p.x, &p.y);
    return p;
}

SDL_Point ScreenSizeOf(gp::WindowHandle w) {
    SDL_Point s{0, 0};
    SDL_GetWindowSize(w->sdl, &s.x, &s.y);
    return s;
}

// The screen point at the middle of client pixel (x, y) of the window: inside its 2 x 2 block.
SDL_Point ScreenPointOf(OWindow* window, float x, float y) {
    const SDL_Point origin = ScreenPosition(window->systemWindow);
    return SDL_Point{origin.x + kScale * (3 + static_cast<int>(x)),
                     origin.y + kScale * (3 + static_cast<int>(y))};
}

bool PointerTo(SDL_Point p) {
    return RunTool({"xdotool", "mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
}

SDL_Point CentreOf(OWindow* window, const OGraph* control) {
    return ScreenPointOf(window, control->absX + control->w / 2, control->absY + control->h / 2);
}

template <class W>
W* Newest() {
    return gw::engine::LiveWindows().empty() ? nullptr : dynamic_cast<W*>(gw::engine::LiveWindows().back());
}

// Saves what the screen shows as a PNG in GW_SCREENSHOT_DIR, when that is set.
void SaveScreen(const char* name) {
    const char* folder = std::getenv("GW_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return;
    RunTool({"mkdir", "-p", folder});
    EXPECT_TRUE(RunTool({"import", "-window", "root", std::string(folder) + "/" + name + ".png"}));
}

class ScaledScreen : public ::testing::Test {
protected:
    void SetUp() override {
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        gw::engine::WindowCreation().styleFlags = 7;
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        store_ =
            std::make_unique<gw::storage::StateFileStore>(gp::StateFolder() + OGameWindow::kStateFileName);
        game = new OGameWindow(*store_, gw::storage::SaveTracker{});
        game->dialogs = &gw::dialogs::ProgramDialogs();
        ASSERT_EQ(game->errorCode, 0);
        game->SetCaption("Gatewarden");
        ASSERT_TRUE(game->Create()) << "data folder " << gp::DataFolder();
        game->Redraw();
        PumpFor(300);
    }
    void TearDown() override {
        while (!gw::engine::LiveWindows().empty()) gw::engine::LiveWindows().back()->Dispose();
        PumpAll();
    }
    OGameWindow* game = nullptr;
    std::unique_ptr<gw::storage::StateFileStore> store_;  // the game window's progress, in the state folder
};

TEST_F(ScaledScreen, TheGameWindowShowsEachPixelOfItsBackBufferAsATwoByTwoBlock) {
    ASSERT_EQ(gw::sdl::Scale(), kScale)
        << "the largest factor at which 800 x 600 fits in 90 % of 2560 x 1600";
    const SDL_Point size = ScreenSizeOf(game->systemWindow);
    EXPECT_EQ(size.x, 1600);
    EXPECT_EQ(size.y, 1200);
    // The engine keeps its own pixels: the client area, the screen and the window's place.
    EXPECT_EQ(game->width, 794);
    EXPECT_EQ(game->height, 594);
    EXPECT_EQ(gp::ScreenSize().width, 1280);
    EXPECT_EQ(gp::ScreenSize().height, 800);
    const SDL_Point at = ScreenPosition(game->systemWindow);
    const gp::IntRect outer = gp::OuterRect(game->systemWindow);
    EXPECT_EQ(outer.left * kScale, at.x);
    EXPECT_EQ(outer.top * kScale, at.y);
    EXPECT_EQ(outer.right - outer.left, 800);
    EXPECT_EQ(outer.bottom - outer.top, 600);
    SaveScreen("game");

    Screenshot shot;
    std::string error;
    int wrong = 0;
    {
        // With the lock held the frame thread draws nothing more: what the screen shows is the buffer.
        gw::canvas::EngineLock engine;
        PumpAll();
        ASSERT_TRUE(gw::sdl::test::GrabRootWindow(shot, error)) << error;
        ASSERT_GE(shot.width, at.x + size.x);
        ASSERT_GE(shot.height, at.y + size.y);
        for (int y = 0; y < 594; ++y)
            for (int x = 0; x < 794; ++x) {
                const std::uint32_t drawn = gwtest::BufferPixel(game, x, y);
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx) {
                        const std::uint32_t seen =
                            shot.At(at.x + kScale * (3 + x) + dx, at.y + kScale * (3 + y) + dy);
                        if (seen != drawn && ++wrong <= 5)
                            ADD_FAILURE() << "client (" << x << ", " << y << ") + (" << dx << ", " << dy
                                          << ") shows " << std::hex << seen << " for " << drawn;
                    }
            }
    }
    EXPECT_EQ(wrong, 0);
    // The raised frame, each of its three rings two screen pixels wide.
    const std::uint32_t top[] = {0xC0C0C0, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0};
    const std::uint32_t right[] = {0x000000, 0x000000, 0x808080, 0x808080, 0xC0C0C0, 0xC0C0C0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shot.At(at.x + 800, at.y + i), top[i]) << "top ring " << i;
        EXPECT_EQ(shot.At(at.x + size.x - 1 - i, at.y + 600), right[i]) << "right ring " << i;
    }
}

TEST_F(ScaledScreen, PointerDragStripAndMovesMapBackToEnginePixels) {
    gp::WindowHandle w = game->systemWindow;
    // The top strip drags where no control is, at any screen pixel of an engine pixel's block.
    using gw::sdl::HitTestAt;
    const int strip = kScale * (3 + 8);
    EXPECT_EQ(HitTestAt(w, kScale * (3 + 300), strip), SDL_HITTEST_DRAGGABLE);
    EXPECT_EQ(HitTestAt(w, kScale * (3 + 300) + 1, strip + 1), SDL_HITTEST_DRAGGABLE);
    EXPECT_EQ(HitTestAt(w, kScale * (3 + 300), kScale * (3 + 16)), SDL_HITTEST_NORMAL) << "below the strip";
    const OButton* close = game->closeButton;
    EXPECT_EQ(HitTestAt(w, kScale * (3 + static_cast<int>(close->absX) + 2), strip), SDL_HITTEST_NORMAL);

    // The cursor and the moves are in client pixels.
    const SDL_Point p = ScreenPointOf(game, 250, 120);
    ASSERT_TRUE(PointerTo(SDL_Point{p.x + 1, p.y + 1}));
    PumpFor(100);
    const gp::Point cursor = gp::CursorPosition(w);
    EXPECT_EQ(cursor.x, 250);
    EXPECT_EQ(cursor.y, 120);
    // Holes follow the pointer as at the window's own size: the vertical hole's middle at the cursor's
    // height.
    const gw::rules::Body* hole = game->Game()->field.verticalHoles[0];
    EXPECT_EQ(hole->Y() + hole->Height() / 2, 120);

    // A move in engine pixels moves the window by twice as many screen pixels.
    ASSERT_TRUE(gp::MoveSystemWindow(w, 100, 50));
    PumpAll();
    const SDL_Point at = ScreenPosition(w);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 100);
    const gp::IntRect outer = gp::OuterRect(w);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
}

TEST_F(ScaledScreen, AClickAfterAJumpFromMoreStraightOntoExitPressesExit) {
    ASSERT_TRUE(PointerTo(CentreOf(game, game->moreButton)));
    PumpFor(100);
    EXPECT_EQ(game->capture, game->moreButton);
    // One jump onto the neighbouring button, then the click with no move in between.
    ASSERT_TRUE(PointerTo(CentreOf(game, game->exitButton)));
    PumpFor(100);
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
    for (int i = 0; i < 200 && Newest<OWndExit>() == nullptr; ++i) PumpFor(10);
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr) << "Exit was not pressed";
    const SDL_Point size = ScreenSizeOf(quit->systemWindow);
    EXPECT_EQ(size.x, 600);
    EXPECT_EQ(size.y, 400);
    PumpFor(200);
    SaveScreen("quit");

    // No answers: the game is back.
    ASSERT_TRUE(PointerTo(CentreOf(quit, quit->noButton)));
    PumpFor(100);
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
    for (int i = 0; i < 200 && gw::engine::IsLiveWindow(quit); ++i) PumpFor(10);
    EXPECT_FALSE(gw::engine::IsLiveWindow(quit));
    EXPECT_FALSE(game->closeRequest);
}

TEST_F(ScaledScreen, TheLevelsAndHelpWindowsComeAtTwiceTheirSize) {
    struct Case {
        const char* name;
        bool (*open)(OGameWindow*);
        int width, height;
    };
    const Case cases[] = {
        {"levels", &gw::dialogs::OpenLevelsWindow, OWndOptions::kWidth, OWndOptions::kHeight},
        {"help", &gw::dialogs::OpenHelpWindow, OWndHelp::kWidth, OWndHelp::kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.open(game));
        OWindow* dialog = gw::engine::LiveWindows().back();
        PumpFor(400);
        const SDL_Point size = ScreenSizeOf(dialog->systemWindow);
        EXPECT_EQ(size.x, kScale * c.width);
        EXPECT_EQ(size.y, kScale * c.height);
        SaveScreen(c.name);
        int wrong = 0;
        std::set<std::uint32_t> colours;
        {
            gw::canvas::EngineLock engine;
            PumpAll();
            Screenshot shot;
            std::string error;
            ASSERT_TRUE(gw::sdl::test::GrabRootWindow(shot, error)) << error;
            const SDL_Point at = ScreenPosition(dialog->systemWindow);
            for (int y = 0; y < static_cast<int>(dialog->height); y += 3)
                for (int x = 0; x < static_cast<int>(dialog->width); x += 3) {
                    const std::uint32_t drawn = gwtest::BufferPixel(dialog, x, y);
                    colours.insert(drawn);
                    const std::uint32_t seen =
                        shot.At(at.x + kScale * (3 + x) + 1, at.y + kScale * (3 + y) + 1);
                    if (seen != drawn && ++wrong <= 5)
                        ADD_FAILURE() << "client (" << x << ", " << y << ") shows " << std::hex << seen;
                }
        }
        EXPECT_EQ(wrong, 0);
        // A dialog that was never drawn would match its blank screen too: its boxes, texts and buttons
        // bring many colours.
        EXPECT_GT(colours.size(), 8u);
        dialog->Dispose();
        PumpFor(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The factor comes from the screen's size alone.
    unsetenv("GATEWARDEN_SCALE");
    unsetenv("GDK_SCALE");
    char home[] = "/tmp/gw_scaled_home_XXXXXX";
    if (mkdtemp(home) != nullptr) setenv("XDG_DATA_HOME", home, 1);
    ::testing::InitGoogleTest(&argc, argv);
    gw::engine::StartFrameThread();  // as the desktop host does before its first window
    const int result = RUN_ALL_TESTS();
    gw::engine::SignalFrameThreadStop();
    gw::engine::WaitFrameThreadEnd(1000);
    RunTool({"rm", "-rf", home});
    return result;
}
