// The contract suite's hook for the browser backend, run under node: input through the entries the
// page's listeners call (gw_web_pointer, gw_web_key), the page's event loop let run between steps, and
// what the window's canvas holds read back from the page stand-in (web-page-standin.js).
#include <emscripten.h>

#include <cstdlib>

#include "Contract.h"
#include "hosts/web/WebBackend.h"

extern "C" {
void gw_web_pointer(int id, int action, int domButton, double pageX, double pageY, double left, double top,
                    double scale);
int gw_web_key(int down, int repeat, const char* key, const char* code);
}

namespace gw::contract {

namespace {

// The page position of client point (x, y), and the client area's own, at scale 1.
struct Page {
    double x, y, left, top;
};
Page PageOf(gp::WindowHandle w, int x, int y) {
    const double left = w->outer.left + w->inset, top = w->outer.top + w->inset;
    return Page{left + x, top + y, left, top};
}

// The DOM button of an engine button code: 0 main (1), 2 secondary (2), 1 middle (4).
int DomButton(int button) { return button == 1 ? 0 : button == 2 ? 2 : 1; }

void Pointer(gp::WindowHandle w, int action, int button, int x, int y) {
    const Page p = PageOf(w, x, y);
    gw_web_pointer(w->id, action, DomButton(button), p.x, p.y, p.left, p.top, 1);
}

}  // namespace

std::string Unsupported(Duty duty) {
    switch (duty) {
        case Duty::Threads:
            return "the page has one thread: every entry runs on it";
        case Duty::EventLoop:
            return "the browser runs the loop: a page program has no PumpEvent, and its PostQuit and "
                   "WakeEventLoop belong to the program's host (hosts/web/WebHost.cpp, checked by the "
                   "browser "
                   "tests)";
        case Duty::Text:
            return "node has no font renderer: the browser's text runs in Chromium "
                   "(tests/web/probe.test.mjs, "
                   "'text is blended into the back buffer in its colour, inside its box and the clip only')";
        case Duty::Drag:
            return "page windows have no title bars and stay where the program puts them: nothing asks "
                   "for a hit test";
        default:
            return "";
    }
}

void Reset() {}

// Lets the page's loop run its timers and messages (a posted close is a timer of 0 ms).
void Pump() {
    for (int i = 0; i < 3; ++i) emscripten_sleep(1);
}

void UserMoves(gp::WindowHandle w, int x, int y) { Pointer(w, 0, 0, x, y); }
void UserPresses(gp::WindowHandle w, int button, int x, int y) { Pointer(w, 1, button, x, y); }
void UserReleases(gp::WindowHandle w, int button, int x, int y) { Pointer(w, 2, button, x, y); }

void UserKey(gp::WindowHandle, int virtualKey, bool down) {
    struct Key {
        int vk;
        const char* key;
        const char* code;
    };
    static const Key keys[] = {
        {0x70, "F1", "F1"}, {13, "Enter", "Enter"}, {9, "Tab", "Tab"}, {0x41, "a", "KeyA"}};
    for (const Key& k : keys) {
        if (k.vk == virtualKey) {
            gw_web_key(down ? 1 : 0, 0, k.key, k.code);
            return;
        }
    }
    ADD_FAILURE() << "no DOM key for virtual key " << virtualKey;
}

// The page types a character with the key that carries it.
void UserTypes(gp::WindowHandle, std::uint8_t ch) {
    const char32_t cp = gp::Cp1252ToCodePoint(ch);
    char utf8[4] = {};
    if (cp < 0x80) {
        utf8[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (cp >> 6)), utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        utf8[0] = static_cast<char>(0xE0 | (cp >> 12)),
        utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    gw_web_key(1, 0, utf8, "");
}

bool UserCloses(gp::WindowHandle) { return false; }  // the page's windows have no close box

std::uint32_t ShownRgb(gp::WindowHandle w, int x, int y) {
    return static_cast<std::uint32_t>(
        EM_ASM_INT({ return globalThis.gwStandIn.canvasRgb($0, $1, $2); }, w->id, x, y));
}

std::string ShownCaption(gp::WindowHandle) {
    char* title = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(document.title); }));
    std::string text = title != nullptr ? title : "";
    free(title);
    return text;
}

bool SystemDragsAt(gp::WindowHandle, int, int) { return false; }

}  // namespace gw::contract

// A page program has no event loop of its own to pump (Duty::EventLoop): the loop's tests skip before
// calling these, and a call that came anyway fails the test.
namespace gw::platform {
bool PumpEvent(int& exitCode) {
    ADD_FAILURE() << "PumpEvent called on the browser backend";
    exitCode = 1;
    return false;
}
void PostQuit(int) { ADD_FAILURE() << "PostQuit called without the browser host"; }
void WakeEventLoop() { ADD_FAILURE() << "WakeEventLoop called without the browser host"; }
}  // namespace gw::platform

// The tests wait for the page's loop (Asyncify), so main returns to the loop before the tests end and
// its return value would be lost: the result ends the program explicitly.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    emscripten_force_exit(status);
    return status;
}
