// What the player sees on the headless screen: a room sealed by closing, the new-level dialog after the
// win and the quit dialog over the game, checked by presented pixels and written as PNG files on request.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlayTest.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndnewlevel.h"

namespace playtest {
namespace {

using gw::platform::WindowHandle;
using gw::rules::Body;

// The screen as the player sees it: every shown window, back to front, its frame in a plain grey and
// its client area as last presented.
struct ScreenImage {
    static constexpr std::uint32_t kDesktop = 0x3A6EA5;
    static constexpr std::uint32_t kFrame = 0xC0C0C0;

    int width = 1024;
    int height = 768;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, kDesktop);

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void Put(int x, int y, std::uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
};

// Where the window's client area starts on the screen: the side and bottom borders are equal, whatever
// remains at the top is caption.
struct ClientOrigin {
    int x = 0, y = 0;
};
ClientOrigin ClientOriginOf(WindowHandle window) {
    const headless::WindowInfo info = headless::Info(window);
    const int border = (info.outer.right - info.outer.left - info.client.width) / 2;
    const int bottom = info.outer.bottom - border;
    return {info.outer.left + border, bottom - info.client.height};
}
ClientOrigin ClientOriginOf(const OWindow* window) { return ClientOriginOf(window->systemWindow); }

ScreenImage ComposeScreen() {
    ScreenImage image;
    std::vector<WindowHandle> order = headless::StackingOrder();
    std::reverse(order.begin(), order.end());
    for (WindowHandle window : order) {
        const headless::WindowInfo info = headless::Info(window);
        if (!info.shown || info.minimised) continue;
        for (int y = info.outer.top; y < info.outer.bottom; ++y)
            for (int x = info.outer.left; x < info.outer.right; ++x) image.Put(x, y, ScreenImage::kFrame);
        const ClientOrigin origin = ClientOriginOf(window);
        for (int y = 0; y < info.client.height; ++y)
            for (int x = 0; x < info.client.width; ++x)
                image.Put(origin.x + x, origin.y + y, headless::ScreenPixel(window, x, y));
    }
    return image;
}

// Writes the composed screen as `name` into GW_SCREENSHOT_DIR when that is set.
void SaveScreenshot(const char* name) {
    const char* folder = std::getenv("GW_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    fs::create_directories(folder);
    const ScreenImage image = ComposeScreen();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const std::uint32_t p : image.pixels) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const std::string path = (fs::path(folder) / name).string();
    EXPECT_NE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), image.width * 3, nullptr), 0)
        << path << ": " << png.message;
}

// The window's background as a presented pixel (0x00RRGGBB).
std::uint32_t BackgroundOf(const OWindow* window) {
    const std::uint8_t* p = window->backgroundPixel;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// Pixels of the rectangle (client coordinates of `window`) on the composed screen that differ from `colour`.
int PixelsUnlike(const ScreenImage& screen, const OWindow* window, const OGraph* area, std::uint32_t colour) {
    const ClientOrigin origin = ClientOriginOf(window);
    int unlike = 0;
    for (int y = static_cast<int>(area->absY); y < static_cast<int>(area->absY + area->h); ++y)
        for (int x = static_cast<int>(area->absX); x < static_cast<int>(area->absX + area->w); ++x)
            unlike += screen.At(origin.x + x, origin.y + y) != colour;
    return unlike;
}

// Client pixels whose presented colour differs from the back buffer: drawn but never shown, or stale.
int UnpresentedPixels(const OWindow* window) {
    const headless::WindowInfo info = headless::Info(window->systemWindow);
    int stale = 0;
    for (int y = 0; y < info.client.height; ++y)
        for (int x = 0; x < info.client.width; ++x)
            stale += headless::ScreenPixel(window->systemWindow, x, y) != gwtest::BufferPixel(window, x, y);
    return stale;
}

class ScreenshotTest : public PlayTest {
protected:
    // Puts the atoms of each colour, three abreast, at the height given for that colour (index: colour - 1).
    static void Arrange(OGameWindow* game, const std::vector<std::vector<float>>& rowsOfColour) {
        std::vector<std::size_t> placed(rowsOfColour.size(), 0);
        for (Body* atom : game->Game()->field.atoms) {
            const auto colour = static_cast<std::size_t>(atom->Tag() - 1);
            const std::vector<float>& rows = rowsOfColour[colour];
            const std::size_t n = placed[colour]++;
            const float x = 60.0f + 220.0f * static_cast<float>(n % 3) + 40.0f * static_cast<float>(colour);
            atom->SetPosition(x, rows[n % rows.size()], gw::rules::kMovedAtomDepth);
        }
    }

    // Whether, as presented, every row of a horizontal bar looks the same across the hole's span as it
    // does far from the hole: false while the hole's gap is shown, true once the hole is hidden.
    static bool HoleShowsBar(OGameWindow* game, const Body* hole, const Body* bar, float farX) {
        for (int y = static_cast<int>(bar->Y()); y < static_cast<int>(bar->Y() + bar->Height()); ++y)
            for (int x = static_cast<int>(hole->X()) + 1; x < static_cast<int>(hole->X() + hole->Width()) - 1;
                 ++x)
                if (headless::ScreenPixel(game->systemWindow, x, y) !=
                    headless::ScreenPixel(game->systemWindow, static_cast<int>(farX), y))
                    return false;
        return true;
    }

    // A window's first show queues a paint of its whole client area; handle it before shooting.
    static void Expose(OWindow*) { headless::DispatchPending(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Checks that `dialog` is presented in front of the game, centred on it, with both buttons drawn.
    static void ExpectDrawnOverGame(OGameWindow* game, OWindow* dialog, const OButton* yes,
                                    const OButton* no) {
        ASSERT_EQ(headless::StackingOrder().front(), dialog->systemWindow);
        const headless::WindowInfo g = headless::Info(game->systemWindow);
        const headless::WindowInfo d = headless::Info(dialog->systemWindow);
        // Placement centres the client size in the owner's outer rectangle, so the dialog's own frame
        // shifts it right and down by up to the frame's width (3 pixels), too little to see.
        EXPECT_NEAR((d.outer.left + d.outer.right) / 2, (g.outer.left + g.outer.right) / 2, 3);
        EXPECT_NEAR((d.outer.top + d.outer.bottom) / 2, (g.outer.top + g.outer.bottom) / 2, 3);
        EXPECT_EQ(UnpresentedPixels(game), 0);
        EXPECT_EQ(UnpresentedPixels(dialog), 0);
        const ScreenImage screen = ComposeScreen();
        for (const OButton* button : {yes, no}) {
            // Most of the button's area is its face and caption, neither the dialog's background nor
            // whatever of the game lay there.
            const int area = static_cast<int>(button->w * button->h);
            ASSERT_GT(area, 0);
            EXPECT_GT(PixelsUnlike(screen, dialog, button, BackgroundOf(dialog)), area / 2);
            const ClientOrigin origin = ClientOriginOf(dialog);
            const int cx = static_cast<int>(button->absX + button->w / 2),
                      cy = static_cast<int>(button->absY + button->h / 2);
            EXPECT_EQ(screen.At(origin.x + cx, origin.y + cy),
                      headless::ScreenPixel(dialog->systemWindow, cx, cy));
        }
    }
};

TEST_F(ScreenshotTest, ClosedRoomIsSealedAndTheWinOpensTheNewLevelDialogOverTheGame) {
    OGameWindow* game = MakeGame();
    Expose(game);
    // Level 2: three rooms stacked by two horizontal walls, three colours of three atoms.
    game->State()->level = 2;
    game->StartLevel();
    Move(game, 300, 250);
    Frames(4);
    SaveScreenshot("game-start.png");

    auto& field = game->Game()->field;
    ASSERT_EQ(field.rooms.size(), 3u);
    ASSERT_EQ(field.horizontalHoles.size(), 2u);
    const Body* topHole = field.horizontalHoles[0];
    const Body* lowHole = field.horizontalHoles[1];
    const float farX = 720;  // far along both bars from the holes under the cursor at x = 300
    ASSERT_FALSE(HoleShowsBar(game, topHole, field.horizontalBars[0], farX));
    ASSERT_FALSE(HoleShowsBar(game, lowHole, field.horizontalBars[1], farX));

    // Colour 1 alone in the top room; colours 2 and 3 mixed in the middle and bottom rooms.
    Arrange(game, {{60}, {240, 400}, {400, 240}});
    Move(game, 300, 250);
    Frame();
    EXPECT_TRUE(field.rooms[0].closed);
    EXPECT_FALSE(field.rooms[1].closed);
    EXPECT_FALSE(field.rooms[2].closed);
    ASSERT_FALSE(game->State()->finished);
    Frames(2);
    // The top room's door now shows the bar; the other wall still has its gap.
    EXPECT_FALSE(topHole->Visible());
    EXPECT_TRUE(HoleShowsBar(game, topHole, field.horizontalBars[0], farX));
    EXPECT_FALSE(HoleShowsBar(game, lowHole, field.horizontalBars[1], farX));
    EXPECT_EQ(UnpresentedPixels(game), 0);
    SaveScreenshot("room-closed.png");

    // Colour 2 alone in the middle room and colour 3 in the bottom room win the level.
    Arrange(game, {{60}, {240}, {400}});
    Move(game, 300, 250);
    Frame();
    ASSERT_TRUE(game->State()->finished);
    EXPECT_TRUE(HoleShowsBar(game, lowHole, field.horizontalBars[1], farX));
    Frames(125);
    Move(game, 310, 250);
    auto* dialog = Newest<OWndNewLevel>();
    ASSERT_NE(dialog, nullptr);
    Expose(dialog);
    Frames(3);
    ExpectDrawnOverGame(game, dialog, dialog->yesButton, dialog->noButton);
    SaveScreenshot("new-level-dialog.png");
}

TEST_F(ScreenshotTest, QuitDialogIsDrawnOverTheGame) {
    OGameWindow* game = MakeGame();
    Expose(game);
    Move(game, 300, 250);
    Frames(40);
    ClickOn(game, game->exitButton);
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr);
    Expose(quit);
    Frames(3);
    ExpectDrawnOverGame(game, quit, quit->yesButton, quit->noButton);
    SaveScreenshot("quit-dialog.png");
}

TEST_F(ScreenshotTest, IntroShowsItsLogo) {
    gw::engine::WindowCreation().styleFlags = 3;
    gw::engine::WindowCreation().requestedWidth = 400;
    gw::engine::WindowCreation().requestedHeight = 400;
    auto* intro = new OWndIntro(nullptr);
    ASSERT_EQ(intro->errorCode, 0);
    ASSERT_TRUE(intro->Create());
    Expose(intro);
    for (int i = 0; i < 400 && intro->phase < 2; ++i) Frame(40);
    ASSERT_EQ(intro->phase, 2);
    // Well into the middle piece's fade, before the intro ends by itself.
    for (int i = 0; i < 60; ++i) Frame(40);
    ASSERT_EQ(Newest<OWndIntro>(), intro);
    // The middle of the window, where the pieces met, is not the bare background.
    int unlike = 0;
    for (int x = 100; x < 300; ++x)
        unlike += headless::ScreenPixel(intro->systemWindow, x, 200) != BackgroundOf(intro);
    EXPECT_GT(unlike, 20);
    SaveScreenshot("intro.png");
}

}  // namespace
}  // namespace playtest
