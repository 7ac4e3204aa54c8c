// The engine's side of a host: the program a host runs and the steps every host takes (each host's
// folder under hosts/ runs them: its entry point and its loop).
#pragma once

#include <cstdint>

namespace gw::engine {

// A host is a backend together with its entry point: it owns the loop. Whatever its system looks like,
// it takes the same steps, all on its user-interface thread unless said otherwise:
//  1. `Begin` of the program, once.
//  2. Each system event goes to the handler attached to its window (platform::AttachTarget), one at a
//     time; after each one, and after a wake-up (platform::WakeEventLoop), `AfterEvent`.
//  3. FramePass (engine/FrameThread.h) whenever the wait that the last pass returned is over. A desktop host
//     runs the passes on the frame thread; a host with one thread calls them from a timer between
//     events. A pass takes the engine lock itself.
//  4. Once the program asks to quit (platform::PostQuit, from any thread), no more steps 2 and 3:
//     `Finish` with the quit code gives the exit code. A host that may not wait first asks
//     `ReadyToFinish` again from a timer until it is true (the last save may still be under way).
// `AfterEvent` or `Begin` returning false ends the program at once with `exitCode`, without `Finish`.
// No step blocks on its own; only a host whose system wants it (a desktop's message loop) waits
// between steps.
class Program {
public:
    virtual ~Program() = default;
    // Opens the first windows. False when the program has ended already (exitCode says how).
    virtual bool Begin() = 0;
    // Runs after every event delivered to a window and after every wake-up. False when the program has
    // ended (exitCode says how).
    virtual bool AfterEvent() = 0;
    // Runs once after the quit request; returns the exit code.
    virtual int Finish(int quitCode) = 0;
    // Whether the program has nothing left under way that Finish must see the end of. Only hosts that
    // may not wait ask it.
    virtual bool ReadyToFinish() { return true; }
    // For hosts that may end without a quit (a page closed, reloaded or discarded): saves now what a
    // close from outside saves, always, or with `onlyIfChanged` only when it changed since it was last
    // saved this way (or loaded). Base: nothing to save.
    virtual void SaveProgressNow(bool /*onlyIfChanged*/) {}

    int exitCode = 0;
};

}  // namespace gw::engine
