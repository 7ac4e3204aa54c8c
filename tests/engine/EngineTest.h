// Shared fixture of the engine tests: a fresh headless screen, a stopped clock, default creation settings,
// frames driven by the test itself, and every window left over by a test disposed of afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/FrameThread.h"
#include "canvas/Primitives.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "graph/Ograph.h"
#include "tests/support/HeadlessTest.h"

namespace enginetest {

// Tests of the real frame thread on the real clock, with borderless windows; after each test every window
// is disposed of and the thread is stopped.
class RealFrameThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        gw::engine::StartFrameThread();  // as a desktop host does before its first window
        gw::headless::UseRealClock(true);
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().styleFlags = 1;
    }
    void TearDown() override {
        while (!gw::engine::LiveWindows().empty()) gw::engine::LiveWindows().back()->Dispose();
        gw::engine::SignalFrameThreadStop();
        gw::engine::WaitFrameThreadEnd(1000);
        gw::headless::UseRealClock(false);
        gw::headless::ClearRecords();
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gwtest::ResetHeadless();
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    }
    void TearDown() override { gwtest::DisposeAllWindows(); }

    // A borderless window whose client area is exactly w x h.
    template <class W = OWindow>
    W* MakeWindow(int w, int h, OWindow* owner = nullptr, std::uint32_t background = 0) {
        gw::engine::WindowCreation().styleFlags = 1;
        gw::engine::WindowCreation().requestedWidth = w;
        gw::engine::WindowCreation().requestedHeight = h;
        gw::engine::WindowCreation().backgroundColour = background;
        W* window = new W(owner);
        EXPECT_EQ(window->errorCode, 0);
        EXPECT_TRUE(window->Create());
        return window;
    }
};

using gwtest::BufferPixel;

// Fills the pixel-rounded clip with one colour through the real bitmap path (a solid 24-bit bitmap).
inline void FillClip(gw::canvas::Canvas* window, const ORECT& clip, std::uint32_t rgb) {
    if (clip.IsEmpty()) return;
    const int l = std::max(gw::canvas::PixelRound(clip.left), 0),
              t = std::max(gw::canvas::PixelRound(clip.top), 0);
    const int r = std::min(gw::canvas::PixelRound(clip.right), window->BufferWidth());
    const int b = std::min(gw::canvas::PixelRound(clip.bottom), window->BufferHeight());
    if (r <= l || b <= t) return;
    gw::canvas::BitmapHeader header;
    header.width = r - l;
    header.height = b - t;
    const int stride = ((24 * header.width + 31) & ~31) / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * header.height);
    for (int y = 0; y < header.height; ++y)
        for (int x = 0; x < header.width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>(y) * stride + 3 * x];
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    DrawBitmap(window, header, pixels.data(), 0xFFFFFFFF, 0, l, t, header.width, header.height, 0, 0,
               header.width, header.height);
}

// A drawable filled with one colour that hides and shows itself around moves, as drawing objects do.
class Box : public OGraph {
public:
    Box(float x, float y, float w0, float h0, std::uint32_t rgb, float z = 0) : rgb_(rgb) {
        relX = absX = x;
        relY = absY = y;
        relZ = absZ = z;
        w = w0;
        h = h0;
    }
    bool SetPosition(float x, float y, float z) override {
        const bool was = visible;
        SetVisible(false);
        OGraph::SetPosition(x, y, z);
        SetVisible(was);
        return true;
    }
    void SetVisible(bool v) override {
        if (v == visible) return;
        visible = v;
        PostRegion(this, v ? kShow : kHide, nullptr);
    }
    void Draw(ORECT* clip) override {
        ++draws;
        OGraph::Draw(clip);
        if (window && visible) FillClip(window, *clip, rgb_);
    }
    void Tick(std::uint32_t time) override {
        ++ticks;
        OGraph::Tick(time);
    }
    int draws = 0;
    int ticks = 0;

private:
    std::uint32_t rgb_;
};

}  // namespace enginetest
