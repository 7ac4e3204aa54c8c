// Headless system windows: creation with frames, stacking, enabling, captions, cursor and capture.
#include <algorithm>

#include "hosts/headless/State.h"

namespace gw::platform {

using headless::State;

namespace {

// Gives the frame widths that ClientSize subtracts and the cursor functions add or remove. Style 0
// yields {4, 24, 4, 4}, the top including 20 for the title bar; fixed size with a thin frame
// yields {2, 22, 2, 2}. A borderless window ignores the fixed-size flag.
IntRect FrameInsets(std::uint32_t style) {
    if (style & kStyleBorderless) {
        const int f = (style & kStyleThinFrame) ? 3 : 0;
        return {f, f, f, f};
    }
    const int border = ((style & kStyleFixedSize) ? 1 : 4) + ((style & kStyleThinFrame) ? 1 : 0);
    return {border, border + 20, border, border};
}

// The caller holds the lock and has checked that the window exists: a destroyed one would be put
// back into the stacking list. Removing it first keeps each window in the list once.
void Raise(SystemWindow* window) {
    auto& order = State().stacking;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    order.insert(order.begin(), window);
}

// The window that held the pointer capture hears that it has lost it (called outside the state lock).
void TellCaptureLost(SystemWindow* previous) {
    if (previous == nullptr) return;
    Event lost;
    lost.kind = EventKind::CaptureChanged;
    headless::Deliver(previous, lost);
}

}  // namespace

WindowHandle CreateSystemWindow(const WindowSpec& spec) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Refusals come before anything is changed, so a failed creation leaves no record and uses up
    // no id.
    if (s.failCreation || spec.outerWidth <= 0 || spec.outerHeight <= 0) return nullptr;
    if (spec.owner && !spec.owner->exists) return nullptr;
    auto window = std::make_unique<SystemWindow>();
    // Records are never removed from this list, so counting them gives ids that start at 1 and do
    // not repeat.
    window->id = static_cast<int>(s.windows.size()) + 1;
    window->caption = spec.caption ? spec.caption : "";
    window->styleFlags = spec.styleFlags;
    window->background = spec.background;
    window->owner = spec.owner;
    window->outer = {0, 0, spec.outerWidth, spec.outerHeight};
    window->insets = FrameInsets(spec.styleFlags);
    // The raw pointer is taken before the move. It stays valid as the vector grows, because only
    // the unique_ptr moves and not the window.
    SystemWindow* handle = window.get();
    s.windows.push_back(std::move(window));
    s.stacking.insert(s.stacking.begin(), handle);
    return handle;
}

bool SystemWindowExists(WindowHandle window) {
    std::lock_guard lock(State().mutex);
    return window && window->exists;
}

void AttachTarget(WindowHandle window, EventHandler handler, void* target) {
    std::lock_guard lock(State().mutex);
    if (!window) return;
    window->handler = handler;
    // Detaching the handler also drops the target, so no pointer to an object that may soon be
    // gone is kept.
    window->target = handler ? target : nullptr;
}

// Only delivers the Close event, in this call; the existence check has released the lock by then,
// so the handler runs without it.
void CloseSystemWindow(WindowHandle window) {
    if (!SystemWindowExists(window)) return;
    Event close;
    close.kind = EventKind::Close;
    headless::Deliver(window, close);
}

void PostCloseRequest(WindowHandle window) { headless::CloseRequest(window); }

Size ClientSize(WindowHandle window) {
    std::lock_guard lock(State().mutex);
    // A destroyed window has no client area left, as on the desktops.
    if (!window || !window->exists) return {};
    const IntRect& o = window->outer;
    const IntRect& f = window->insets;
    // An outer size of 200 by 100 with insets {4, 24, 4, 4} leaves 192 by 72. A window smaller
    // than its frame gives 0, not a negative size.
    return {std::max(0, o.right - o.left - f.left - f.right),
            std::max(0, o.bottom - o.top - f.top - f.bottom)};
}

IntRect OuterRect(WindowHandle window) {
    std::lock_guard lock(State().mutex);
    // Unlike ClientSize, this still answers for a destroyed window, with its last rectangle.
    return window ? window->outer : IntRect{};
}

void ShowSystemWindow(WindowHandle window) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!window || !window->exists) return;
    // Must be read before shown is set. A later show only raises and activates the window, without
    // asking for another paint.
    const bool firstShow = !window->shown;
    window->shown = true;
    Raise(window);
    s.active = window;
    // A window that appears needs all of its client area painted, as a desktop system asks for it.
    if (firstShow) {
        // ClientSize locks the mutex that is already held here, which works because it is
        // recursive.
        const Size client = ClientSize(window);
        headless::Paint(window, {0, 0, client.width, client.height});
    }
}

void SetMinimised(WindowHandle window, bool minimised) {
    std::lock_guard lock(State().mutex);
    if (window && window->exists) window->minimised = minimised;
}

bool MoveSystemWindow(WindowHandle window, int x, int y) {
    std::lock_guard lock(State().mutex);
    if (!window || !window->exists) return false;
    IntRect& o = window->outer;
    // The size is taken first because o refers to the rectangle that the next line overwrites.
    const int w = o.right - o.left, h = o.bottom - o.top;
    o = {x, y, x + w, y + h};
    return true;
}

void StackBelow(WindowHandle lower, WindowHandle upper) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!lower || !upper || lower == upper || !lower->exists || !upper->exists) return;
    auto& order = s.stacking;
    // The lower window is taken out before the upper one is looked up, since erasing shifts
    // positions and invalidates iterators. With the order A, B, C, placing A below C gives B, C,
    // A.
    order.erase(std::remove(order.begin(), order.end(), lower), order.end());
    auto at = std::find(order.begin(), order.end(), upper);
    order.insert(at == order.end() ? order.end() : at + 1, lower);
}

void SetEnabled(WindowHandle window, bool enabled) {
    // Remembers the window that loses the capture, so that it is told only after the lock is
    // released. Enabling it again does not give the capture back.
    SystemWindow* lost = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!window || !window->exists) return;
        window->enabled = enabled;
        // A window that takes no input cannot keep the pointer either.
        if (!enabled && s.capture == window) {
            s.capture = nullptr;
            lost = window;
        }
    }
    TellCaptureLost(lost);
}

void Activate(WindowHandle window) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!window || !window->exists) return;
    Raise(window);
    s.active = window;
}

bool SetCaptionText(WindowHandle window, const char* text, unsigned) {
    std::lock_guard lock(State().mutex);
    if (!window || !window->exists) return false;
    window->caption = text ? text : "";
    return true;
}

Size ScreenSize() {
    std::lock_guard lock(State().mutex);
    return State().screen;
}

bool DisplayAvailable() { return true; }

Point CursorPosition(WindowHandle window) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!window) return {};
    // The cursor is kept in screen pixels, so moving the window changes this result. With
    // outer.left 100 and a left inset of 4, screen x 150 is client x 46; left of the client area
    // it is negative.
    return {s.cursor.x - window->outer.left - window->insets.left,
            s.cursor.y - window->outer.top - window->insets.top};
}

void CaptureMouse(WindowHandle window) {
    SystemWindow* previous = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // A window that already holds the capture stops here, otherwise it would be told that it
        // had lost the pointer to itself.
        if (!window || !window->exists || s.capture == window) return;
        previous = s.capture;
        s.capture = window;
    }
    TellCaptureLost(previous);
}

void ReleaseMouse() {
    SystemWindow* previous = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        previous = s.capture;
        // Cleared before the notice goes out, so a handler that calls ReleaseMouse in reply finds
        // no owner and causes no second event.
        s.capture = nullptr;
    }
    TellCaptureLost(previous);
}

WindowHandle MouseCaptureOwner() {
    std::lock_guard lock(State().mutex);
    return State().capture;
}

}  // namespace gw::platform

namespace gw::headless {

void SetScreenSize(int width, int height) {
    std::lock_guard lock(State().mutex);
    State().screen = {width, height};
}

void FailWindowCreation(bool fail) {
    std::lock_guard lock(State().mutex);
    State().failCreation = fail;
}

void SetCursor(WindowHandle window, int x, int y) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!window) return;
    // The inverse of CursorPosition: client x 46 in a window at 100 with a left inset of 4 is
    // stored as 150.
    s.cursor = {window->outer.left + window->insets.left + x, window->outer.top + window->insets.top + y};
}

WindowInfo Info(WindowHandle window) {
    WindowInfo info;
    if (!window) return info;
    std::lock_guard lock(State().mutex);
    info.exists = window->exists;
    info.shown = window->shown;
    info.enabled = window->enabled;
    info.minimised = window->minimised;
    info.attached = window->handler != nullptr;
    info.caption = window->caption;
    info.styleFlags = window->styleFlags;
    info.background = window->background;
    info.owner = window->owner;
    info.outer = window->outer;
    // For a destroyed window this is empty, while outer and caption keep their last values.
    info.client = platform::ClientSize(window);
    return info;
}

std::vector<WindowHandle> StackingOrder() {
    std::lock_guard lock(State().mutex);
    return State().stacking;
}

WindowHandle ActiveWindow() {
    std::lock_guard lock(State().mutex);
    return State().active;
}

std::size_t LiveWindowEntries() {
    std::lock_guard lock(State().mutex);
    return State().stacking.size();
}

std::vector<WindowHandle> AllWindows() {
    std::lock_guard lock(State().mutex);
    std::vector<WindowHandle> all;
    // Destroyed windows are included, in order of creation, so the entry at index i has id i + 1.
    for (auto& w : State().windows) all.push_back(w.get());
    return all;
}

void DestroyNow(platform::SystemWindow* window) {
    std::vector<platform::SystemWindow*> owned;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!window || !window->exists) return;
        // Only existing windows are walked: the records of destroyed ones stay for tests to ask about.
        for (platform::SystemWindow* w : s.stacking)
            if (w->owner == window) owned.push_back(w);
    }
    // Owned windows go first, each taking its own owned windows with it. The separate list is
    // needed because every call erases from the stacking order, and the lock is free because
    // Destroy handlers run in here.
    for (auto* w : owned) DestroyNow(w);
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // A handler run for an owned window may already have destroyed this one; without the
        // second check it would get two Destroy events.
        if (!window->exists) return;
        window->exists = false;
        window->shown = false;
        decltype(window->screen)().swap(window->screen);  // the presented picture goes with the window
        s.stacking.erase(std::remove(s.stacking.begin(), s.stacking.end(), window), s.stacking.end());
        // The capture ends without a CaptureChanged event here; the window hears only Destroy.
        if (s.capture == window) s.capture = nullptr;
        if (s.active == window) s.active = s.stacking.empty() ? nullptr : s.stacking.front();
    }
    platform::Event destroyed;
    destroyed.kind = platform::EventKind::Destroy;
    // Sent last, so the handler already sees the window as gone: SystemWindowExists is false and
    // ClientSize is empty. The record itself remains, so the pointer stays valid.
    Deliver(window, destroyed);
}

}  // namespace gw::headless
