// UTF-8 decoding of typed text into the Windows-1252 bytes of the code page ("?" where it has none).
#include "Cp1252.h"

#include "platform/Cp1252.h"

namespace gw::sdl {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1, cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            ++i;  // a stray continuation byte or an invalid lead byte
            continue;
        }
        std::size_t used = 1;
        while (used < length && i + used < utf8.size() &&
               IsContinuation(static_cast<unsigned char>(utf8[i + used]))) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + used]) & 0x3F);
            ++used;
        }
        i += used;
        // Truncated sequences, overlong forms and surrogates are malformed and dropped whole.
        if (used != length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        // A character the code page lacks becomes "?", as in a Windows ANSI text box.
        const int byte = gw::platform::Cp1252TypedByte(cp);
        if (byte >= 0) out.push_back(static_cast<char>(byte));
    }
    return out;
}

}  // namespace gw::sdl
