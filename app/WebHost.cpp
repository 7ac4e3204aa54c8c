// The browser host: runs the program's steps from the page's callbacks on its one thread, with frames
// from a timer chain kept on the times the passes ask for.
#include <emscripten.h>

#include "app/WebHost.h"
#include "engine/Oframe.h"
#include "engine/Ohost.h"
#include "engine/platform/web/Js.h"
#include "engine/platform/web/WebBackend.h"

namespace gw::web {
namespace {

// Milliseconds between two looks at whether the program is ready to finish (its last save).
constexpr unsigned kFinishPollMs = 5;

struct HostState {
    OProgram* program = nullptr;
    bool running = false;     // Begin succeeded and the program has not ended
    bool quitPosted = false;  // PostQuit came: no more events or frames, Finish follows
    int quitCode = 0;
    bool wakePending = false;
    bool inStep = false;  // Begin, AfterEvent or a frame pass is running
    bool ending = false;  // Finish is on its way
    bool finished = false;
    double due = 0;  // when the next frame pass is due, on the page's clock (fractional milliseconds)
};

HostState& Host() {
    static HostState host;
    return host;
}

void Stop(int exitCode) {
    HostState& h = Host();
    h.running = false;
    if (h.program != nullptr) h.program->exitCode = exitCode;
    SetAfterEventHook(nullptr);
}

void FinishWhenReady(void*) {
    HostState& h = Host();
    if (h.finished || h.program == nullptr) return;
    if (!h.program->ReadyToFinish()) {
        gw_js_set_timeout(&FinishWhenReady, nullptr, kFinishPollMs);
        return;
    }
    h.finished = true;
    h.program->exitCode = h.program->Finish(h.quitCode);
}

// The quit request ends events and frames; Finish runs later, out of the current call stack, so the
// window that quit is gone by then.
void EndAfterQuit() {
    HostState& h = Host();
    if (h.ending || !h.running) return;
    h.ending = true;
    Stop(h.quitCode);
    gw_js_set_timeout(&FinishWhenReady, nullptr, 0);
}

void EndAfterQuit(void*) { EndAfterQuit(); }

void Wake(void*);

// After each delivered event or wake-up: the program's step, then the end once the quit is posted.
// An event delivered by the program's own steps (a window opened by Begin, one closed by a frame) is
// followed by a step once they are done, never by one nested inside them.
void AfterEvent() {
    HostState& h = Host();
    if (!h.running) return;
    if (h.inStep) {
        platform::WakeEventLoop();
        return;
    }
    h.inStep = true;
    const bool goOn = h.program->AfterEvent();
    h.inStep = false;
    if (!goOn) {
        Stop(h.program->exitCode);
        return;
    }
    if (h.quitPosted) EndAfterQuit();
}

void Wake(void*) {
    Host().wakePending = false;
    AfterEvent();
}

// One frame pass. The next is due the pass's own period after this one was due, not after it ran,
// so the browser's lateness in firing timers does not add up and the passes keep their rate; a pass
// that fell far behind (a hidden page's slowed timers) starts a fresh schedule instead of catching up.
unsigned Pass(void*) {
    HostState& h = Host();
    if (!h.running) return kStopChain;
    const double started = emscripten_get_now();
    h.inStep = true;
    const std::uint32_t wait = FramePass(platform::ClockMs());
    h.inStep = false;
    if (!h.running) return kStopChain;
    const double ended = emscripten_get_now();
    const double period = (ended - started) + wait;
    h.due = started - h.due > period ? ended + wait : h.due + period;
    if (h.due < ended) h.due = ended;
    return static_cast<unsigned>(h.due - ended);
}

void Begin(void*, bool /*available*/) {
    HostState& h = Host();
    SetAfterEventHook(&AfterEvent);
    StartInput();
    h.running = true;
    h.inStep = true;
    const bool begun = h.program->Begin();
    h.inStep = false;
    if (!begun) {
        Stop(h.program->exitCode);
        return;
    }
    if (!h.running) return;
    h.due = emscripten_get_now();
    StartFrameChain(&Pass, nullptr);
}

}  // namespace

void RunProgram(OProgram& program) {
    Host().program = &program;
    // The program loads its progress when the game window opens: the storage must be there first.
    OpenStateStorage(&Begin, nullptr);
}

}  // namespace gw::web

namespace gw::platform {

void PostQuit(int exitCode) {
    web::HostState& h = web::Host();
    if (h.quitPosted) return;
    h.quitPosted = true;
    h.quitCode = exitCode;
    // A quit posted outside an event (by a frame) still ends the program; inside one, the event's
    // AfterEvent runs first, as on the desktop.
    gw_js_set_timeout(&web::EndAfterQuit, nullptr, 0);
}

void WakeEventLoop() {
    web::HostState& h = web::Host();
    if (h.wakePending || !h.running) return;
    h.wakePending = true;
    gw_js_set_timeout(&web::Wake, nullptr, 0);
}

}  // namespace gw::platform
