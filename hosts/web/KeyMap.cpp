// The browser's key names and typed characters turned into the engine's virtual-key codes and bytes.
#include <cstring>

#include "Core.h"

namespace gw::web {
namespace {

// Several positions may share one code: both Shift keys give 0x10, and both Enter keys 0x0D, so
// handlers cannot tell them apart.
struct NamedKey {
    const char* code;
    int vk;
};

// KeyboardEvent.code values (key positions) and their virtual-key codes.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Enter", 0x0D},
    {"NumpadEnter", 0x0D},
    {"Pause", 0x13},
    {"CapsLock", 0x14},
    {"Escape", 0x1B},
    {"Space", 0x20},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"ArrowLeft", 0x25},
    {"ArrowUp", 0x26},
    {"ArrowRight", 0x27},
    {"ArrowDown", 0x28},
    {"PrintScreen", 0x2C},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"MetaLeft", 0x5B},
    {"MetaRight", 0x5C},
    {"ContextMenu", 0x5D},
    {"Numpad0", 0x60},
    {"Numpad1", 0x61},
    {"Numpad2", 0x62},
    {"Numpad3", 0x63},
    {"Numpad4", 0x64},
    {"Numpad5", 0x65},
    {"Numpad6", 0x66},
    {"Numpad7", 0x67},
    {"Numpad8", 0x68},
    {"Numpad9", 0x69},
    {"NumpadMultiply", 0x6A},
    {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D},
    {"NumpadDecimal", 0x6E},
    {"NumpadDivide", 0x6F},
    {"NumLock", 0x90},
    {"ScrollLock", 0x91},
    {"ShiftLeft", 0x10},
    {"ShiftRight", 0x10},
    {"ControlLeft", 0x11},
    {"ControlRight", 0x11},
    {"AltLeft", 0x12},
    {"AltRight", 0x12},
    {"Semicolon", 0xBA},
    {"Equal", 0xBB},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
    {"Slash", 0xBF},
    {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},
    {"Backslash", 0xDC},
    {"BracketRight", 0xDD},
    {"Quote", 0xDE},
};

// Both cases give the capital's code, so "q" and "Q" are 0x51 whatever Shift does. Letters outside
// ASCII take several bytes in UTF-8 and give 0, which leaves them to the key's position.
int LetterOrDigit(std::string_view key) {
    if (key.size() != 1) return 0;
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return 0x41 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 0x41 + (c - 'A');
    if (c >= '0' && c <= '9') return c;
    return 0;
}

// "KeyA".."KeyZ", "Digit0".."Digit9".
int LetterOrDigitAt(std::string_view code) {
    // The last character is already the virtual-key code: "KeyQ" gives 'Q', 0x51.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    return 0;
}

// "F1".."F24".
int FunctionKey(std::string_view code) {
    // At most two digits get through, so `n` cannot overflow, and a bare "F" is refused.
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // "F12" gives 0x70 + 11 = 0x7B; "F0" and "F25" give 0.
    if (n >= 1 && n <= 24) return 0x70 + n - 1;
    return 0;
}

}  // namespace

int VirtualKeyFromDom(std::string_view key, std::string_view code) {
    if (const int vk = FunctionKey(code)) return vk;
    // On a French layout the key at "KeyQ" types "a" and so counts as 0x41, the letter the player
    // sees.
    if (const int vk = LetterOrDigit(key)) {
        // The number pad types digits too, but keeps its own codes.
        if (code.substr(0, 6) != "Numpad") return vk;
    }
    // Number pad keys are found here by position, so "Numpad7" is 0x67 whether `key` is "7" or
    // "Home".
    for (const NamedKey& k : kNamedKeys) {
        if (code == k.code) return k.vk;
    }
    // Reached when `key` is no Latin letter or digit: a Cyrillic letter at "KeyQ" gives 0x51, and
    // "&" at "Digit1" gives 0x31.
    return LetterOrDigitAt(code);
}

// Decodes one UTF-8 sequence by hand: the lead byte sets the length and the top bits, and each
// further byte adds six bits. For "é", bytes C3 A9, 3 shifted left by six plus 0x29 makes 0xE9.
int TypedCharacter(std::string_view key) {
    if (key.empty()) return -1;
    const auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07;
    } else {
        // A continuation byte or a value from 0xF8 up cannot start a character.
        return -1;
    }
    if (key.size() != length) return -1;  // a named key ("Enter") or more than one character
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Control characters come from the key itself (ControlCharacterForKey), never from `key`.
    return platform::Cp1252TypedByte(cp);
}

}  // namespace gw::web
