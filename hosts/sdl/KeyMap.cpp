// The table from SDL key symbols and positions to virtual-key codes.
#include "KeyMap.h"

namespace gw::sdl {
namespace {

// One row of the table. Several keys may share a `vk`, but a second row for the same `key` would
// never be reached, because the search stops at the first match.
struct KeyPair {
    SDL_Keycode key;
    int vk;
};

// Left and right Shift, Ctrl and Alt share one code, as do the Enter keys, so callers cannot tell
// them apart.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},         {SDLK_RETURN, 0x0D},       {SDLK_KP_ENTER, 0x0D},
    {SDLK_RETURN2, 0x0D},   {SDLK_PAUSE, 0x13},       {SDLK_CAPSLOCK, 0x14},     {SDLK_ESCAPE, 0x1B},
    {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21},      {SDLK_PAGEDOWN, 0x22},     {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},      {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},           {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},      {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},       {SDLK_DELETE, 0x2E},
    {SDLK_LGUI, 0x5B},      {SDLK_RGUI, 0x5C},        {SDLK_APPLICATION, 0x5D},  {SDLK_KP_0, 0x60},
    {SDLK_KP_1, 0x61},      {SDLK_KP_2, 0x62},        {SDLK_KP_3, 0x63},         {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65},      {SDLK_KP_6, 0x66},        {SDLK_KP_7, 0x67},         {SDLK_KP_8, 0x68},
    {SDLK_KP_9, 0x69},      {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},      {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F},   {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},      {SDLK_LCTRL, 0x11},        {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},        {SDLK_SEMICOLON, 0xBA},    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},     {SDLK_MINUS, 0xBD},       {SDLK_PERIOD, 0xBE},       {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC},    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

// Works by offset within a contiguous range: SDLK_c gives 0x41 + 2 = 0x43. No real result is 0, so
// 0 can mean no match.
int LetterOrDigit(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 0x41 + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return 0x30 + (key - SDLK_0);
    return 0;
}

// Scancodes run 1 to 9 and then 0, so 0 needs its own test.
int LetterOrDigitAt(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 0x41 + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return 0x31 + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return 0x30;
    return 0;
}

}  // namespace

// The symbol is tried first and the position last. An é on the French layout's 2 key (0xE9, above
// 0x7F) has no row, so its position gives 0x31 + 1 = 0x32.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    // SDL's F13 does not directly follow F12, hence a second range, although the results continue
    // from 0x7B to 0x7C.
    if (key >= SDLK_F13 && key <= SDLK_F24) return 0x7C + (key - SDLK_F13);
    if (const int vk = LetterOrDigit(key)) return vk;
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.key == key) return pair.vk;
    }
    // Symbols of non-Latin layouts (Cyrillic, Greek, ...) still have a letter key's position.
    if ((key & SDLK_SCANCODE_MASK) == 0 && key > 0x7F) return LetterOrDigitAt(scancode);
    // ASCII symbols without a row, such as '!', end here without a position lookup.
    return 0;
}

// SDL numbers middle 2 and right 3, so its values cannot be passed through unchanged.
int MouseButtonCode(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

}  // namespace gw::sdl
