// Input from the page: pointer and key events turned into the engine's events for the right window.
#include <emscripten.h>

#include "Js.h"
#include "WebBackend.h"

namespace gw::web {

platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event) {
    using platform::EventKind;
    using platform::Reply;
    if (window == nullptr || !window->exists) return Reply::Default;
    // An event sent while another is handled (a window made or closed by a handler) is part of that
    // one: the hook runs once, after the outermost, as a desktop loop runs it after each dispatch.
    static int depth = 0;
    Reply reply = Reply::Default;
    ++depth;
    if (window->handler != nullptr) reply = window->handler(window->target, event);
    --depth;
    if (depth == 0 && event.kind != EventKind::Destroy && State().afterEvent != nullptr) State().afterEvent();
    return reply;
}

void SetAfterEventHook(void (*hook)()) { State().afterEvent = hook; }

void StartInput() {
    if (State().inputStarted) return;
    State().inputStarted = true;
    gw_js_input_start();
}

void StartFrameChain(unsigned (*pass)(void* arg), void* arg) {
    struct Chain {
        unsigned (*pass)(void*);
        void* arg;
        static void Run(void* p) {
            auto* chain = static_cast<Chain*>(p);
            const unsigned wait = chain->pass(chain->arg);
            if (wait == kStopChain) {
                delete chain;
                return;
            }
            gw_js_set_timeout(&Chain::Run, chain, wait);
        }
    };
    Chain::Run(new Chain{pass, arg});
}

}  // namespace gw::web

using namespace gw;
using platform::Event;
using platform::EventKind;

namespace {

platform::SystemWindow* FindWindow(int id) {
    for (platform::SystemWindow* w : web::State().windows) {
        if (w->id == id && w->exists) return w;
    }
    return nullptr;
}

// The window that takes the keys: the active one, or while it waits for a dialog, nothing (the
// dialog is active then).
platform::SystemWindow* KeyWindow() {
    platform::SystemWindow* w = web::State().active;
    return w != nullptr && w->exists && w->enabled && !web::Hidden(w) ? w : nullptr;
}

}  // namespace

extern "C" {

// A pointer action (0 move, 1 press, 2 release) of DOM button `domButton` at a page position, for the
// window whose client area starts at page (left, top) and is shown at `scale`.
EMSCRIPTEN_KEEPALIVE void gw_web_pointer(int id, int action, int domButton, double pageX, double pageY,
                                         double left, double top, double scale) {
    platform::SystemWindow* w = FindWindow(id);
    if (w == nullptr) return;
    // A disabled window (an owner while its dialog is open) receives no input.
    if (!w->enabled) {
        if (action == 1) {
            for (platform::SystemWindow* other : web::State().windows) {
                if (other->owner == w && other->exists && other->shown) platform::Activate(other);
            }
        }
        return;
    }
    if (action == 1 && web::State().active != w) platform::Activate(w);
    const platform::Point at = web::PageToClient(pageX, pageY, left, top, scale);
    web::State().cursor = platform::Point{at.x + w->outer.left + w->inset, at.y + w->outer.top + w->inset};
    const auto kind = action == 1   ? web::PointerAction::Down
                      : action == 2 ? web::PointerAction::Up
                                    : web::PointerAction::Move;
    Event events[2];
    const int n = w->pointer.Translate(kind, action == 0 ? 0 : web::MouseButtonCode(domButton), at, events);
    for (int i = 0; i < n && w->exists; ++i) web::Deliver(w, events[i]);
}

// The page lost the pointer (the tab was left, the window lost focus): a press held is given up.
EMSCRIPTEN_KEEPALIVE void gw_web_lost_pointer() {
    for (platform::SystemWindow* w : web::State().windows) w->pointer.Forget();
    platform::ReleaseMouse();
}

// The strip of a minimised window was pressed (a click, a tap, or Enter or Space while it had the
// keyboard focus): the window comes back.
EMSCRIPTEN_KEEPALIVE void gw_web_restore(int id) { web::Restore(FindWindow(id)); }

// A key went down (1) or up (0); returns 1 when the game took it.
EMSCRIPTEN_KEEPALIVE int gw_web_key(int down, int /*repeat*/, const char* key, const char* code) {
    platform::SystemWindow* w = KeyWindow();
    if (w == nullptr) return 0;
    const int vk = web::VirtualKeyFromDom(key, code);
    const int typed = down ? web::TypedCharacter(key) : -1;
    if (vk == 0 && typed < 0) return 0;
    // Alt and F10 are the system's keys on the desktop and never reach a window.
    if (vk == 0x12 || vk == 0x79) return 0;
    if (vk != 0) web::Deliver(w, web::MakeEvent(down ? EventKind::KeyDown : EventKind::KeyUp, vk));
    if (!down || !w->exists) return 1;
    if (const int ch = web::ControlCharacterForKey(vk)) {
        web::Deliver(w, web::MakeEvent(EventKind::Char, ch));
    } else if (typed >= 0) {
        web::Deliver(w, web::MakeEvent(EventKind::Char, typed));
    }
    return 1;
}

}  // extern "C"
