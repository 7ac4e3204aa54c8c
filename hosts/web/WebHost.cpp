// The browser host: runs the program's steps from the page's callbacks on its one thread, with each
// frame pass timed to the engine clock's step at which its frame falls due.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "hosts/web/WebHost.h"
#include "engine/FrameThread.h"
#include "engine/Program.h"
#include "hosts/web/Js.h"
#include "hosts/web/WebBackend.h"

namespace gw::web {
namespace {

// Milliseconds between two looks at whether the program is ready to finish (its last save).
constexpr unsigned kFinishPollMs = 5;

struct HostState {
    gw::engine::Program& (*fresh)() =
        nullptr;  // makes the program for each start (the first, and each Play again)
    gw::engine::Program* program = nullptr;
    bool running = false;     // Begin succeeded and the program has not ended
    bool quitPosted = false;  // PostQuit came: no more events or frames, Finish follows
    int quitCode = 0;
    bool wakePending = false;
    bool inStep = false;  // Begin, AfterEvent or a frame pass is running
    bool ending = false;  // Finish is on its way
    bool finished = false;
    unsigned run = 0;  // counts the starts, so that a timer of an ended run ends there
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

void Begin(void*, bool available);

// Starts the program afresh on the same page, its storage already open: a new program object and a
// host with nothing of the last run but the program maker.
void PlayAgain(void*) {
    HostState& h = Host();
    if (!h.finished || h.fresh == nullptr) return;
    auto* fresh = h.fresh;
    const unsigned run = h.run + 1;
    h = HostState{};
    h.fresh = fresh;
    h.run = run;
    h.program = &fresh();
    Begin(nullptr, StateStorageAvailable());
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
    // The player quit: the page says so and offers to play again, rather than going dark.
    gw_js_program_ended(&PlayAgain, nullptr);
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
    if (goOn && !h.quitPosted) {
        // A page can end at any moment without a quit (a reload, a closed tab or browser, a discarded
        // tab), and a hidden page may not get to finish its save: every change of the progress (a
        // level chosen or started) is saved as soon as it is made.
        h.program->SaveProgressNow(true);
    }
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

// One frame pass, then the next at the moment the engine clock (the whole milliseconds of the page's
// clock) shows one pacing period more than this pass read, as the desktop's frame thread times its
// passes: a pass a fraction of a millisecond earlier would find its frame not yet due, and the frame
// would come a whole period late. A pass that fell behind (a hidden page's slowed timers) simply
// counts from its own reading.
void Pass(void* run) {
    HostState& h = Host();
    if (!h.running || run != reinterpret_cast<void*>(std::uintptr_t(h.run))) return;
    const double read = emscripten_get_now();
    const auto now = static_cast<std::uint32_t>(static_cast<std::uint64_t>(read));
    h.inStep = true;
    const gw::engine::PacedPass pass = gw::engine::PacedFramePass(now);
    h.inStep = false;
    if (!h.running) return;
    gw_js_at_time(&Pass, run, std::floor(read) + pass.periodMs);
}

// The page is being hidden or left: progress is saved as a close from outside saves it, while the
// page still runs to hand it to the storage.
void PageHidden(void*) {
    HostState& h = Host();
    if (!h.running || h.quitPosted || h.inStep) return;
    h.inStep = true;
    h.program->SaveProgressNow(false);
    h.inStep = false;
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
    Pass(reinterpret_cast<void*>(std::uintptr_t(h.run)));
}

}  // namespace

void RunProgram(gw::engine::Program& (*fresh)()) {
    Host().fresh = fresh;
    Host().program = &fresh();
    gw_js_on_page_hidden(&PageHidden, nullptr);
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
