// The shell's "open": web addresses and local pages go to the desktop's browser, never to a command shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gw::sdl {

// The address to open for a target: http, https and file addresses as they stand; anything without a
// scheme is a local path (backslashes read as separators, relative to `workingFolder`) and becomes a
// percent-encoded file:// address. Other schemes, control characters and blanks in an address are
// refused (no value), so outside text can never turn into something other than a page to show.
std::optional<std::string> ShellTargetToUrl(std::string_view target,
                                            const std::filesystem::path& workingFolder);

// Opens the target in the user's browser without waiting, a relative local page named from the
// program's page folder (ProgramHome); false when it was refused or SDL failed.
bool OpenInBrowser(std::string_view target);

}  // namespace gw::sdl
