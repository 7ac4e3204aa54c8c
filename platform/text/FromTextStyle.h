// Turns the engine's 48-byte text style record into the renderer's font style, for the backends.
#pragma once

#include "platform/TextStyle.h"
#include "platform/text/Text.h"

#include <cstring>

namespace gw::text {

// The record's face name is read up to its NUL or its 20 bytes, whichever comes first, so a damaged
// record cannot make the renderer read past it. The view points into `record`.
inline FontStyle FromTextStyle(const gw::platform::TextStyle& record) {
    FontStyle style;
    style.face = std::string_view(record.faceName, strnlen(record.faceName, sizeof record.faceName));
    style.colour = record.colour;
    style.height = record.height;
    style.width = record.width;
    style.weight = record.weight;
    style.italic = record.italic != 0;
    style.underline = record.underline != 0;
    return style;
}

}  // namespace gw::text
