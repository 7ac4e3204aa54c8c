// Translates SDL keys and mouse buttons into the engine's input codes (Windows virtual-key numbers).
#pragma once

#include <SDL.h>

namespace gw::sdl {

// The virtual-key code of a key, or 0 when the key has none. Letters and digits follow the keyboard
// layout (the key symbol), falling back to the key's position for layouts whose symbols are not Latin.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// The engine's code of a mouse button: 1 left, 2 right, 4 middle; 0 for any other button.
int MouseButtonCode(Uint8 sdlButton);

// The character code a key press also types on Windows, whose codes these are (Backspace 8, Tab 9,
// Enter 13, Escape 27), or 0 when the key types nothing by itself or arrives as text input instead.
int ControlCharacterForKey(int virtualKey);

}  // namespace gw::sdl
