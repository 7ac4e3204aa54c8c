// The page's own services: shell open as a new browser tab, and the message box as a page element.
#include "Js.h"
#include "WebBackend.h"

namespace gw::platform {

// A new tab always fills the browser window, so `maximised` asks for nothing more.
bool ShellOpen(const char* target, bool /*maximised*/) {
    if (target == nullptr || *target == '\0') return false;
    return gw_js_shell_open(target) != 0;
}

// Returns at once: a page cannot wait for the player. The box stays above every window until dismissed.
void ShowMessageBox(const char* text, const char* caption) {
    web::ShowMessageBoxThen(text, caption, nullptr, nullptr);
}

}  // namespace gw::platform

namespace gw::web {

void ShowMessageBoxThen(const char* text, const char* caption, void (*done)(void*), void* arg) {
    gw_js_message_box(text != nullptr ? text : "", caption != nullptr ? caption : "", done, arg);
}

}  // namespace gw::web
