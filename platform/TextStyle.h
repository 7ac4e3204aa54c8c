// The 48-byte text style record shared by texts, the long-text layout and the window's text primitives.
#pragma once

#include <cstdint>

namespace gw::platform {

struct TextStyle {
    char faceName[20] = "Arial";  // NUL-terminated
    std::uint32_t colour = 0;     // 0x00BBGGRR, red in the low byte
    std::int32_t height = 32;     // font cell height in pixels (negative: character height)
    std::int32_t width = 0;       // average character width; 0 = the face's own proportions
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 0 = default (normal), 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t reserved[2] = {0, 0};  // pads the record to its stored size
};

static_assert(sizeof(TextStyle) == 48, "the text style record is 48 bytes");

}  // namespace gw::platform
