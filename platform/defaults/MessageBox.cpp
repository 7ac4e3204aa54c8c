// Default message box for a host without one: the text goes to standard error, and the call returns at
// once, as the contract allows.
#include <cstdio>

#include "platform/Platform.h"

namespace gw::platform {

void ShowMessageBox(const char* text, const char* caption) {
    const char* title = caption != nullptr && *caption != '\0' ? caption : "Gatewarden";
    std::fprintf(stderr, "%s: %s\n", title, text != nullptr ? text : "");
}

}  // namespace gw::platform
