// End to end on a real X server (Xvfb): windows with drawn scenes are read back from the screen and
// compared with their back buffers, pixel for pixel, frame included; real X input is translated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScreenGrab.h"
#include "SdlBackend.h"
#include "engine/Oframe.h"
#include "engine/Otextstyle.h"
#include "engine/Owindow.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"
#include "engine/platform/Platform.h"

namespace {

namespace gp = gw::platform;
using gw::sdl::test::Screenshot;

void PumpAll() {
    int code = 0;
    for (int i = 0; i < 1000; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return;
        ASSERT_TRUE(gp::PumpEvent(code));
    }
}

std::uint32_t BufferRgb(const gp::BackBuffer& b, int x, int y) {
    const std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// A scene with sharp edges and text: the background, a row of coloured bars and a caption line.
void DrawScene(gp::BackBuffer& b) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
            p[0] = 0xFF, p[1] = 0xC0, p[2] = 0xC0;  // the game's background 0xFFC0C0
            if (y >= 100 && y < 160) {
                const int bar = x / 40;
                p[0] = static_cast<std::uint8_t>(bar * 37), p[1] = static_cast<std::uint8_t>(255 - bar * 23),
                p[2] = static_cast<std::uint8_t>((x * 7) & 0xFF);
            }
        }
    OTextStyle style;
    std::strcpy(style.faceName, "Comic Sans MS");
    style.colour = 0x800000;
    gp::DrawTextRun(b, "Gatewarden 1:23", style, 20, 20, gp::IntRect{0, 0, b.width, b.height});
}

TEST(SdlScreen, TheScreenShowsTheBackBufferInsideTheDialogFrame) {
    gp::WindowSpec spec;
    spec.outerWidth = 400;
    spec.outerHeight = 300;
    spec.styleFlags = 7;
    spec.background = 0xFFC0C0;
    spec.caption = "Gatewarden";
    gp::WindowHandle w = gp::CreateSystemWindow(spec);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    ASSERT_TRUE(gp::MoveSystemWindow(w, 100, 50));
    gp::ShowSystemWindow(w);

    const gp::Size client = gp::ClientSize(w);
    ASSERT_EQ(client.width, 394);
    ASSERT_EQ(client.height, 294);
    const gp::Size screen = gp::ScreenSize();
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, screen.width, screen.height);
    ASSERT_NE(buffer, nullptr);
    DrawScene(*buffer);
    // Present in two pieces, as a redraw of dirty rectangles would.
    gp::Present(w, *buffer, 0, 0, client.width, 150);
    gp::Present(w, *buffer, 0, 150, client.width, client.height - 150);
    for (int i = 0; i < 20; ++i) {
        PumpAll();
        SDL_Delay(10);
    }

    Screenshot shot;
    std::string error;
    ASSERT_TRUE(gw::sdl::test::GrabRootWindow(shot, error)) << error;
    const gp::IntRect outer = gp::OuterRect(w);
    ASSERT_EQ(outer.left, 100);
    ASSERT_EQ(outer.top, 50);
    ASSERT_GE(shot.width, outer.right);
    ASSERT_GE(shot.height, outer.bottom);

    int wrong = 0;
    for (int y = 0; y < client.height; ++y)
        for (int x = 0; x < client.width; ++x) {
            const std::uint32_t seen = shot.At(outer.left + 3 + x, outer.top + 3 + y);
            if (seen != BufferRgb(*buffer, x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "client (" << x << ", " << y << ") shows " << std::hex << seen << " for "
                              << BufferRgb(*buffer, x, y);
            }
        }
    EXPECT_EQ(wrong, 0);
    // Text reached the screen: navy ink (0x800000 is blue 0x80) with little red, in the caption line.
    int ink = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 300; ++x) ink += (shot.At(outer.left + 3 + x, outer.top + 3 + y) >> 16) < 0x60;
    EXPECT_GT(ink, 50);
    // The raised frame: light top-left, dark bottom-right.
    EXPECT_EQ(shot.At(outer.left + 200, outer.top), 0xC0C0C0u);
    EXPECT_EQ(shot.At(outer.left + 200, outer.top + 1), 0xFFFFFFu);
    EXPECT_EQ(shot.At(outer.right - 1, outer.top + 150), 0x000000u);
    EXPECT_EQ(shot.At(outer.left + 200, outer.bottom - 2), 0x808080u);
    // Nothing outside the window was painted.
    EXPECT_NE(shot.At(outer.left - 1, outer.top + 150), 0xC0C0C0u);

    gp::CloseSystemWindow(w);
    gp::DestroyBackBuffer(buffer);
}

struct Recorder {
    std::vector<gp::Event> events;
    static gp::Reply Handle(void* self, const gp::Event& e) {
        if (e.kind != gp::EventKind::HitTest && e.kind != gp::EventKind::Paint && e.kind != gp::EventKind::Size)
            static_cast<Recorder*>(self)->events.push_back(e);
        return gp::Reply::Default;
    }
    const gp::Event* Find(gp::EventKind kind, int code) const {
        for (const auto& e : events)
            if (e.kind == kind && e.code == code) return &e;
        return nullptr;
    }
};

// Real X input, generated by xdotool, arrives with the engine's codes at client coordinates.
TEST(SdlScreen, XInputArrivesTranslated) {
    gp::WindowSpec spec;
    spec.outerWidth = 300;
    spec.outerHeight = 200;
    spec.styleFlags = 7;
    gp::WindowHandle w = gp::CreateSystemWindow(spec);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    Recorder rec;
    gp::AttachTarget(w, &Recorder::Handle, &rec);
    ASSERT_TRUE(gp::MoveSystemWindow(w, 200, 100));
    gp::ShowSystemWindow(w);
    gp::Activate(w);  // no window manager runs here to hand the keyboard over
    PumpAll();
    const gp::IntRect outer = gp::OuterRect(w);
    using gw::sdl::test::RunTool;
    const std::string x = std::to_string(outer.left + 3 + 40), y = std::to_string(outer.top + 3 + 30);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "--sync", x, y}));
    ASSERT_TRUE(RunTool({"xdotool", "click", "3"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "F2", "Home", "a"}));
    for (int i = 0; i < 30 && rec.Find(gp::EventKind::Char, 'a') == nullptr; ++i) {
        PumpAll();
        SDL_Delay(10);
    }
    const gp::Event* move = rec.Find(gp::EventKind::MouseMove, 0);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->x, 40);
    EXPECT_EQ(move->y, 30);
    const gp::Event* right = rec.Find(gp::EventKind::ButtonDown, 2);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->x, 40);
    EXPECT_NE(rec.Find(gp::EventKind::ButtonUp, 2), nullptr);
    EXPECT_NE(rec.Find(gp::EventKind::KeyDown, 0x71), nullptr);
    EXPECT_NE(rec.Find(gp::EventKind::KeyUp, 0x71), nullptr);
    EXPECT_NE(rec.Find(gp::EventKind::KeyDown, 0x24), nullptr);
    EXPECT_NE(rec.Find(gp::EventKind::KeyDown, 0x41), nullptr);
    EXPECT_NE(rec.Find(gp::EventKind::Char, 'a'), nullptr);
    const gp::Point cursor = gp::CursorPosition(w);
    EXPECT_EQ(cursor.x, 40);
    EXPECT_EQ(cursor.y, 30);
    gp::AttachTarget(w, nullptr, nullptr);
    gp::CloseSystemWindow(w);
}

// The real thing: an engine window with a clip and a text, ticked and redrawn by the frame thread,
// shows exactly its back buffer on the screen.
TEST(SdlScreen, EngineSceneOnTheScreenMatchesTheBackBuffer) {
    CreationSettings() = OCreationSettings{};
    CreationSettings().backgroundColour = 0xFFC0C0;
    CreationSettings().styleFlags = 7;
    CreationSettings().requestedWidth = 500;
    CreationSettings().requestedHeight = 300;
    auto* window = new OWindow(nullptr);
    ASSERT_EQ(window->errorCode, 0);
    auto* button = new OClip;
    ASSERT_TRUE(button->LoadFile("CLP\\btNew.clp")) << "data folder " << gp::DataFolder();
    button->SetPosition(40, 150, 0);
    window->AddObject(button);
    auto* text = new OText("Gatewarden 12:34");
    std::strcpy(text->style.faceName, "Comic Sans MS");
    text->style.colour = 0x800000;
    text->SetPosition(30, 30, 0);
    window->AddObject(text);
    ASSERT_TRUE(window->Create());
    window->Redraw();  // the first picture, as the start-up code shows it
    // Then let the frame thread run frames too: its first pass found no window and waits a second.
    const std::uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 1300) {
        PumpAll();
        SDL_Delay(10);
    }

    Screenshot shot;
    std::string error;
    ASSERT_TRUE(gw::sdl::test::GrabRootWindow(shot, error)) << error;
    const gp::IntRect outer = gp::OuterRect(window->systemWindow);
    const int clientW = static_cast<int>(window->width), clientH = static_cast<int>(window->height);
    ASSERT_EQ(clientW, 494);
    ASSERT_LE(outer.right, shot.width);
    ASSERT_LE(outer.bottom, shot.height);
    int wrong = 0, notBackground = 0;
    {
        OEngineLock engine;  // the frame thread draws into the buffer
        for (int y = 0; y < clientH; ++y)
            for (int x = 0; x < clientW; ++x) {
                const std::uint8_t* p = window->pixels + (window->BufferHeight() - 1 - y) * window->stride + 3 * x;
                const std::uint32_t drawn = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                const std::uint32_t seen = shot.At(outer.left + 3 + x, outer.top + 3 + y);
                notBackground += drawn != 0xC0C0FFu;
                if (seen != drawn && ++wrong <= 5)
                    ADD_FAILURE() << "client (" << x << ", " << y << ") shows " << std::hex << seen << " for " << drawn;
            }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(notBackground, 1000) << "the clip and the text were drawn";
    window->Dispose();
    SignalFrameThreadStop();
    EXPECT_TRUE(WaitFrameThreadEnd(1000));
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
