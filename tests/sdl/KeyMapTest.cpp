// SDL keys and buttons become the engine's input codes.
#include "KeyMap.h"

#include <gtest/gtest.h>

namespace {

using gw::sdl::VirtualKeyFromSdl;

struct KeyCase {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int vk;
};

TEST(KeyMap, KeysGetTheirVirtualKeyCodes) {
    // Several keys may share one code: both Enter keys give 13, and a left or right modifier gives
    // the side-neutral code. Keypad 5 stays apart from the digit row, 0x65 against 0x35. Letters
    // take their capital's code, so SDLK_a (0x61) becomes 0x41.
    const KeyCase cases[] = {
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F2, SDL_SCANCODE_F2, 0x71},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_UP, SDL_SCANCODE_UP, 0x26},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_END, SDL_SCANCODE_END, 0x23},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {SDLK_0, SDL_SCANCODE_0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
        // A French layout's A key sits where Q is on a US keyboard: the symbol wins.
        {SDLK_a, SDL_SCANCODE_Q, 0x41},
        // A Cyrillic symbol falls back to the key's position.
        {0x0444, SDL_SCANCODE_A, 0x41},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const KeyCase& c : cases) {
        // The key name tells which row failed, since one loop checks the whole table.
        EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode), c.vk) << SDL_GetKeyName(c.key);
    }
}

TEST(KeyMap, MouseButtonsAreOneTwoAndFour) {
    // SDL numbers left, middle and right 1, 2 and 3, so passing its number through would report a
    // right click as 3. A button without a code gives 0.
    EXPECT_EQ(gw::sdl::MouseButtonCode(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(gw::sdl::MouseButtonCode(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(gw::sdl::MouseButtonCode(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(gw::sdl::MouseButtonCode(SDL_BUTTON_X1), 0);
}

TEST(KeyMap, OnlyEditingKeysTypeAControlCharacter) {
    // These keys produce no SDL text event, so their character has to come from the key press
    // itself.
    for (int vk : {8, 9, 13, 27}) EXPECT_EQ(gw::sdl::ControlCharacterForKey(vk), vk);
    // Codes must not be passed through as characters: 0x2E is Delete here but a full stop in
    // ASCII, and 0x41 would type a letter that text input already delivers.
    for (int vk : {0x25, 0x2E, 0x41, 0x70}) EXPECT_EQ(gw::sdl::ControlCharacterForKey(vk), 0);
}

}  // namespace
