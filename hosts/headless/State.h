// The headless backend's own state: in-memory system windows, the event queue, the clock and the records.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "hosts/headless/Headless.h"

namespace gw::platform {

// Storage on a page boundary of its own, as the system gives a large picture buffer: where the heap would
// place them, the buffers' offsets within a page vary from run to run, and with them how fast the
// library copies rows from one to the other.
template <class T>
struct PageAligned {
    using value_type = T;
    static constexpr std::align_val_t kPage{4096};
    PageAligned() = default;
    template <class U>
    PageAligned(const PageAligned<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kPage)); }
    // The unsized form: clang leaves sized deallocation out unless asked for it.
    void deallocate(T* p, std::size_t) { ::operator delete(p, kPage); }
    template <class U>
    bool operator==(const PageAligned<U>&) const {
        return true;
    }
};

struct SystemWindow {
    int id = 0;
    bool exists = true;
    bool shown = false;
    bool enabled = true;
    bool minimised = false;
    std::string caption;
    std::uint32_t styleFlags = 0;
    std::uint32_t background = 0;
    SystemWindow* owner = nullptr;
    IntRect outer;
    IntRect insets;  // frame widths: left, top (title bar included), right, bottom
    EventHandler handler = nullptr;
    void* target = nullptr;
    BackBuffer* buffer = nullptr;
    // Presented client pixels, 3 bytes each, top row first.
    std::vector<std::uint8_t, PageAligned<std::uint8_t>> screen;
};

}  // namespace gw::platform

namespace gw::headless {

struct Queued {
    enum class Type { Event, Quit, Wake } type = Type::Event;
    platform::SystemWindow* window = nullptr;
    platform::Event event;
    int exitCode = 0;
};

struct Backend {
    // Guards everything below. Never held while an engine handler runs: handlers take the engine
    // lock, and the frame thread holds that lock when it calls in here.
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<platform::SystemWindow>>
        windows;                                    // every record, kept until the process ends
    std::vector<platform::SystemWindow*> stacking;  // existing windows, front first
    platform::SystemWindow* active = nullptr;
    platform::SystemWindow* capture = nullptr;
    platform::Point cursor;  // screen pixels
    platform::Size screen{1024, 768};
    bool failCreation = false;

    std::deque<Queued> queue;
    std::vector<PresentRecord> presents;
    std::uint64_t presentCalls = 0;  // PresentFrame calls so far, also while the log is off
    bool logPresents = true;
    std::vector<std::string> waves;
    std::uint32_t waveDuration = 0;
    std::uint32_t waveBusyUntil = 0;
    bool waveBusy = false;
    std::vector<ShellRecord> shellOpens;
    std::vector<MessageBoxRecord> messageBoxes;
    headless::PostHandler postHandler;
    std::string dataFolder;
    std::string stateFolder;

    std::atomic<std::uint32_t> clock{0};
    std::atomic<bool> realClock{false};
};

Backend& State();

// Delivers one event to the window's handler (outside the backend lock) or does the default handling.
platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event);
// Destroys the window and, first, the windows it owns; each gets its Destroy event.
void DestroyNow(platform::SystemWindow* window);

}  // namespace gw::headless
