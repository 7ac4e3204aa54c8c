// Headless event delivery: the scripted queue, default handling, the event loop and the quit message.
#include <condition_variable>

#include "hosts/headless/State.h"

namespace gw::headless {

namespace {

// A function-local static is built on first use, so a push made early in start-up still finds it.
// The "any" variant waits on whatever lock type guards the state.
std::condition_variable_any& QueueChanged() {
    static std::condition_variable_any changed;
    return changed;
}

// Every queued item enters here, at the back, so items run in the order they were pushed.
void Push(Queued item) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(item);
    }
    // The lock is released first, so the woken thread does not immediately block on it.
    QueueChanged().notify_all();
}

void PushEvent(WindowHandle window, platform::EventKind kind, int code = 0, int x = 0, int y = 0) {
    Queued item;
    item.window = window;
    item.event.kind = kind;
    item.event.code = code;
    item.event.x = x;
    item.event.y = y;
    Push(item);
}

// Paint, Close and Destroy are left out, so a disabled window still receives them through Deliver.
bool IsInput(platform::EventKind kind) {
    using platform::EventKind;
    return kind == EventKind::KeyDown || kind == EventKind::KeyUp || kind == EventKind::Char ||
           kind == EventKind::MouseMove || kind == EventKind::ButtonDown || kind == EventKind::ButtonUp ||
           kind == EventKind::HitTest;
}

// Runs one queued item; false for the quit message, which is left for the caller.
void Run(const Queued& item) {
    // A Wake item ends here. Its whole effect is that PumpEvent returns true, which lets the host
    // loop reach its step after the event.
    if (item.type != Queued::Type::Event) return;
    const platform::Event& e = item.event;
    using platform::EventKind;
    // The cursor follows the scripted mouse.
    if (e.kind == EventKind::MouseMove || e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp)
        SetCursor(item.window, e.x, e.y);
    if (e.kind == EventKind::Destroy) {
        DestroyNow(item.window);
        return;
    }
    Deliver(item.window, e);
}

}  // namespace

// The handler and its target are copied under the lock and called after it is released, because a
// handler may post events or present, and those calls take the same mutex.
platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event) {
    platform::EventHandler handler = nullptr;
    void* target = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!window) return platform::Reply::Default;
        // Destroy passes even when the window is already marked as gone, so its handler can still
        // learn of the end.
        if (!window->exists && event.kind != platform::EventKind::Destroy) return platform::Reply::Default;
        // The system gives a disabled window no input.
        if (!window->enabled && IsInput(event.kind)) return platform::Reply::Default;
        handler = window->handler;
        target = window->target;
    }
    const platform::Reply reply = handler ? handler(target, event) : platform::Reply::Default;
    // A handler keeps its window open by answering Close with anything but Default; with no
    // handler, Close destroys it.
    if (event.kind == platform::EventKind::Close && reply == platform::Reply::Default) DestroyNow(window);
    return reply;
}

void MouseMove(WindowHandle window, int x, int y) {
    PushEvent(window, platform::EventKind::MouseMove, 0, x, y);
}
void ButtonDown(WindowHandle window, int code, int x, int y) {
    PushEvent(window, platform::EventKind::ButtonDown, code, x, y);
}
void ButtonUp(WindowHandle window, int code, int x, int y) {
    PushEvent(window, platform::EventKind::ButtonUp, code, x, y);
}
void KeyDown(WindowHandle window, int virtualKey) {
    PushEvent(window, platform::EventKind::KeyDown, virtualKey);
}
void KeyUp(WindowHandle window, int virtualKey) { PushEvent(window, platform::EventKind::KeyUp, virtualKey); }
void Char(WindowHandle window, std::uint8_t ch) { PushEvent(window, platform::EventKind::Char, ch); }
void CloseRequest(WindowHandle window) { PushEvent(window, platform::EventKind::Close); }
void DestroyRequest(WindowHandle window) { PushEvent(window, platform::EventKind::Destroy); }
void Paint(WindowHandle window, platform::IntRect rect) {
    Queued item;
    item.window = window;
    item.event.kind = platform::EventKind::Paint;
    item.event.rect = rect;
    Push(item);
}

// Items pushed by handlers during the run are dispatched in the same call. Wake items and events
// that Deliver drops count too: with KeyDown, Wake, Quit, KeyUp queued it returns 2 and leaves
// Quit and KeyUp.
int DispatchPending() {
    int count = 0;
    for (;;) {
        Queued item;
        {
            auto& s = State();
            std::lock_guard lock(s.mutex);
            if (s.queue.empty() || s.queue.front().type == Queued::Type::Quit) return count;
            item = s.queue.front();
            s.queue.pop_front();
        }
        Run(item);
        ++count;
    }
}

// Looks through the whole queue, not just its front, and removes nothing. Without a quit message
// exitCode is left untouched.
bool QuitPosted(int* exitCode) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (const Queued& item : s.queue) {
        if (item.type == Queued::Type::Quit) {
            if (exitCode) *exitCode = item.exitCode;
            return true;
        }
    }
    return false;
}

// Skips the queue: the handler runs at once on the calling thread, ahead of anything still
// waiting.
platform::Reply HitTest(WindowHandle window, int x, int y) {
    platform::Event e;
    e.kind = platform::EventKind::HitTest;
    e.x = x;
    e.y = y;
    return Deliver(window, e);
}

}  // namespace gw::headless

namespace gw::platform {

using headless::Queued;
using headless::State;

bool PumpEvent(int& exitCode) {
    Queued item;
    {
        auto& s = State();
        std::unique_lock lock(s.mutex);
        // The predicate covers items pushed before the wait began and wake-ups without cause. With
        // an empty queue this blocks until another thread pushes.
        headless::QueueChanged().wait(lock, [&] { return !s.queue.empty(); });
        item = s.queue.front();
        s.queue.pop_front();
    }
    if (item.type == Queued::Type::Quit) {
        exitCode = item.exitCode;
        return false;
    }
    headless::Run(item);
    return true;
}

// The quit message waits its turn: events queued before it are still handled, later ones stay in
// the queue.
void PostQuit(int exitCode) {
    Queued item;
    item.type = Queued::Type::Quit;
    item.exitCode = exitCode;
    headless::Push(item);
}

void WakeEventLoop() {
    Queued item;
    item.type = Queued::Type::Wake;
    headless::Push(item);
}

}  // namespace gw::platform
