// Shared fixture of the control tests: a headless window that logs the events reaching its Command, and
// small clip files of solid-coloured frames written into a data folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/Ocontrol.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "clipfile/ClipFile.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TempFolder.h"

namespace controltest {

namespace cf = gw::clipfile;

struct Event {
    OControl* source;
    std::uint16_t code;
    bool operator==(const Event&) const = default;
};

using gwtest::Notice;

// A window that keeps every (source, event) its Command receives (`onCommand` may act on them) and every
// region notice that reaches it.
class LogWindow : public gwtest::NoticeWindow {
public:
    using NoticeWindow::NoticeWindow;
    void Command(gw::engine::WindowControl* from, std::uint16_t event) override {
        auto* source = static_cast<OControl*>(from);  // only controls report to Command
        log.push_back({source, event});
        if (onCommand) onCommand(source, event);
        OWindow::Command(from, event);
    }
    std::vector<std::uint16_t> Codes() const {
        std::vector<std::uint16_t> codes;
        for (const Event& e : log) codes.push_back(e.code);
        return codes;
    }
    std::vector<Event> log;
    std::function<void(OControl*, std::uint16_t)> onCommand;
};

// The colour of frame i of the fixture clips: distinct, never black (the background) or the key colour.
// (Fixture clips use frame numbers up to 60.)
inline std::uint32_t FrameColour(int i) {
    const auto n = static_cast<std::uint32_t>(i);
    return (0x10u + 3 * n) << 16 | (0x20u + 2 * n) << 8 | (0x30u + n);
}

// A clip of `frames` solid frames of w x h pixels, frame i coloured FrameColour(first + i).
inline cf::Clip SolidClip(int frames, int w = 60, int h = 30, int first = 0, float rate = 10) {
    cf::Clip clip;
    clip.rate = rate;
    for (int i = 0; i < frames; ++i) {
        cf::Image image = cf::Image::Make24(w, h, 0xFF00FF);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, FrameColour(first + i));
        clip.images.push_back(std::move(image));
        cf::Frame frame;
        frame.image = i;
        clip.frames.push_back(frame);
    }
    return clip;
}

// The colour of a bitmap frame (its first pixel, as 0x00RRGGBB).
inline std::uint32_t ColourOf(const OGraph* frame) {
    const auto* bitmap = dynamic_cast<const OBitmap*>(frame);
    if (bitmap == nullptr || bitmap->pixels == nullptr) return 0xFFFFFFFF;
    const std::uint8_t* p = bitmap->pixels;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// The frame colours of a face clip, in order; empty for a missing face.
inline std::vector<std::uint32_t> FaceColours(const OClip* face) {
    std::vector<std::uint32_t> colours;
    if (face == nullptr) return colours;
    for (const OGraph* frame : face->frames) colours.push_back(ColourOf(frame));
    return colours;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        gwtest::ResetHeadless();
        gw::headless::SetWaveDuration(0);

        savedDataFolder_ = gw::platform::DataFolder();
        dataDir_ = gwtest::FreshTempFolder("controls");
        std::filesystem::create_directories(dataDir_ / "CLP");
        gw::headless::SetDataFolder(dataDir_.string() + "/");
        WriteClip("CLP/def_btn.clp", SolidClip(3, 60, 30, 10));
        WriteClip("CLP/def_edit.clp", SolidClip(3, 200, 30, 20));
        WriteClip("CLP/def_cbox.clp", SolidClip(6, 30, 30, 30));

        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().styleFlags = 1;  // borderless: the client area is the requested size
        gw::engine::WindowCreation().requestedWidth = 400;
        gw::engine::WindowCreation().requestedHeight = 300;
        window = new LogWindow(nullptr);
        ASSERT_EQ(window->errorCode, 0);
        ASSERT_TRUE(window->Create());
    }

    void TearDown() override {
        gwtest::DisposeAllWindows();
        gw::headless::SetDataFolder(savedDataFolder_);
        std::filesystem::remove_all(dataDir_);
    }

    // Writes a clip into the test's data folder and returns its full path.
    std::string WriteClip(const std::string& name, const cf::Clip& clip) {
        const std::string path = (dataDir_ / name).string();
        std::string why;
        EXPECT_TRUE(cf::WriteClipFile(path, clip, why)) << why;
        return path;
    }

    // A plain control of the given size at (x, y), added to the window.
    OControl* AddControl(float x, float y, float w, float h, bool focusable) {
        auto* control = new OControl;
        control->SetSize(w, h, 0);
        control->SetPosition(x, y, 0);
        control->focusable = focusable;
        window->AddObject(control);
        return control;
    }

    // Writes a clip of n solid frames of w x h into CLP/ and returns the program's name for it.
    std::string Strip(int n, int w = 60, int h = 30, int first = 0) {
        const std::string file = "strip" + std::to_string(n) + "_" + std::to_string(w) + "x" +
                                 std::to_string(h) + "_" + std::to_string(first) + ".clp";
        WriteClip("CLP/" + file, SolidClip(n, w, h, first));
        return "CLP\\" + file;
    }

    // Input through the headless event queue and the window's message handling.
    void Move(int x, int y) {
        gw::headless::MouseMove(window->systemWindow, x, y);
        gw::headless::DispatchPending();
    }
    void Press(int code = 1) {
        int x = 0, y = 0;
        window->CursorPosition(x, y);
        gw::headless::ButtonDown(window->systemWindow, code, x, y);
        gw::headless::DispatchPending();
    }
    void Release(int code = 1) {
        int x = 0, y = 0;
        window->CursorPosition(x, y);
        gw::headless::ButtonUp(window->systemWindow, code, x, y);
        gw::headless::DispatchPending();
    }
    void Click() {
        Press();
        Release();
    }
    void Key(int virtualKey) { gwtest::KeyStroke(window, virtualKey); }
    void Type(const std::string& text) { gwtest::TypeText(window, text); }

    // 0x00RRGGBB of a back-buffer pixel.
    std::uint32_t Pixel(int x, int y) const { return gwtest::BufferPixel(window, x, y); }

    LogWindow* window = nullptr;

private:
    std::string savedDataFolder_;
    std::filesystem::path dataDir_;
};

}  // namespace controltest
