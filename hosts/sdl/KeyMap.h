// Translates SDL keys and mouse buttons into the engine's input codes (Windows virtual-key numbers).
#pragma once

#include <SDL.h>

#include "platform/Cp1252.h"

namespace gw::sdl {

// The virtual-key code of a key, or 0 when the key has none. Letters and digits follow the keyboard
// layout (the key symbol), falling back to the key's position for layouts whose symbols are not Latin.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// The engine's code of a mouse button: 1 left, 2 right, 4 middle; 0 for any other button.
int MouseButtonCode(Uint8 sdlButton);

// The character code a key press also types (the same on every backend, platform/Cp1252.h); other
// characters arrive as text input.
using platform::ControlCharacterForKey;

}  // namespace gw::sdl
