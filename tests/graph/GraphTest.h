// Shared fixture of the drawable object tests: a headless window that logs the region notices reaching it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "clipfile/ClipFile.h"
#include "graph/Ograph.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TempFolder.h"

namespace graphtest {

using gwtest::Notice;
// A window that keeps every notice it is given, before the scene merges them.
using LogWindow = gwtest::NoticeWindow;

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        gwtest::ResetHeadless();
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().styleFlags = 1;  // borderless: the client area is the requested size
        gw::engine::WindowCreation().requestedWidth = 400;
        gw::engine::WindowCreation().requestedHeight = 300;
        gw::engine::WindowCreation().backgroundColour = 0x000000;
        window = new LogWindow(nullptr);
        ASSERT_EQ(window->errorCode, 0);
        ASSERT_TRUE(window->Create());
    }
    void TearDown() override { gwtest::DisposeAllWindows(); }

    // 0x00RRGGBB of a back-buffer pixel.
    std::uint32_t Pixel(int x, int y) const { return gwtest::BufferPixel(window, x, y); }

    LogWindow* window = nullptr;
};

// A solid 24-bit image of one colour.
inline gw::clipfile::Image Solid(int w, int h, std::uint32_t rgb, std::uint32_t key = 0xFF00FF) {
    gw::clipfile::Image image = gw::clipfile::Image::Make24(w, h, key);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, rgb);
    return image;
}

// The bytes of a clip file as a stream, for LoadStream.
inline std::istringstream ClipStream(const gw::clipfile::Clip& clip) {
    const std::vector<std::uint8_t> bytes = gw::clipfile::WriteClip(clip);
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

}  // namespace graphtest
