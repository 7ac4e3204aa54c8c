// The page's own services: shell open as a new browser tab, web requests by fetch, the message box as a
// page element, and a text to pass on copied to the clipboard.
#include <memory>
#include <string>

#include "Js.h"
#include "WebBackend.h"

namespace gw::platform {

// A new tab always fills the browser window, so `maximised` asks for nothing more.
bool ShellOpen(const char* target, bool /*maximised*/) {
    if (target == nullptr || *target == '\0') return false;
    return gw_js_shell_open(target) != 0;
}

// The page's fetch; the answer comes back from the browser's event loop.
void HttpPost(const char* address, const char* contentType, std::string body, unsigned timeoutMs,
              PostDone done) {
    auto* pending = new PostDone(std::move(done));
    gw_js_http_post(
        address ? address : "", contentType ? contentType : "application/octet-stream",
        reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<int>(body.size()),
        static_cast<int>(timeoutMs),
        [](void* p, int status, const char* answer, int size) {
            std::unique_ptr<PostDone> d(static_cast<PostDone*>(p));
            if (*d)
                (*d)(status, std::string(answer ? answer : "", answer ? static_cast<std::size_t>(size) : 0));
        },
        pending);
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

void ShareText(const char* text, const char* caption) {
    gw_js_share_text(text != nullptr ? text : "", caption != nullptr ? caption : "");
}

}  // namespace gw::web
