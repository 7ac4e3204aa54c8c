// Converts UTF-8 text, as SDL's text input delivers it, into the Windows-1252 bytes the engine's Char
// expects.
#pragma once

#include <string>
#include <string_view>

namespace gw::sdl {

// Every code point that Windows-1252 can hold becomes its one byte; code points it cannot hold and
// malformed UTF-8 sequences are dropped, so the result never holds a byte the player did not type.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace gw::sdl
