// Helpers for screen tests: the X server's root window read back as RGB pixels (ImageMagick's import),
// and running X tools such as xdotool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw::sdl::test {

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, top row first

    std::uint32_t At(int x, int y) const {  // 0xRRGGBB
        const std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
};

// Parses a binary PPM (P6, maxval 255); false on anything else.
bool ParsePpm(const std::vector<std::uint8_t>& file, Screenshot& out);

// Captures the whole screen of $DISPLAY; false (with a reason in `error`) when the capture failed.
bool GrabRootWindow(Screenshot& out, std::string& error);

// Runs a program found on PATH with the arguments as given (no shell) and waits; true on exit status 0.
bool RunTool(const std::vector<std::string>& argv);

}  // namespace gw::sdl::test
