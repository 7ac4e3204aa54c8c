// The Windows-1252 code page of the engine's one-byte text: typed characters, drawn text and the
// players' names the results carry, and the characters keys type of themselves.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace gw::platform {

// Code points of the bytes 0x80..0x9F; the five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) keep their own value, as Windows converts them.
inline constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode code point of a Windows-1252 byte.
constexpr char32_t Cp1252ToCodePoint(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char32_t{byte};
}

// The Windows-1252 byte of one Unicode code point, or -1 when the code page has none; the code points of
// the five unassigned bytes count as having none, so nothing typed becomes a control byte.
constexpr int Cp1252FromCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    if (cp <= 0x9F) return -1;
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// The byte a Windows ANSI text box keeps for one typed code point: its Windows-1252 byte, "?" for a
// character the code page cannot carry (Cyrillic, CJK, emoji), so the player sees that it will not
// arrive as typed, or -1 for a control character (C0, DEL, C1), which typing never inserts.
constexpr int Cp1252TypedByte(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return -1;
    const int byte = Cp1252FromCodePoint(cp);
    return byte >= 0 ? byte : '?';
}

// Each byte as its character in UTF-8 (every code point of the code page takes at most three bytes).
inline std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(byte));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The character a key types of itself, on every backend: Backspace, Tab, Enter and Escape give their
// control characters (the virtual-key code is the character), every other key 0.
constexpr int ControlCharacterForKey(int virtualKey) {
    return virtualKey == 0x08 || virtualKey == 0x09 || virtualKey == 0x0D || virtualKey == 0x1B ? virtualKey
                                                                                                : 0;
}

}  // namespace gw::platform
