// The user-interface thread's sleep: it ends when input arrives on SDL's X connection, when another
// thread leaves work in the mailbox, or at a bounded limit, and it never waits inside SDL.
#include "Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "SdlBackend.h"

namespace gw::sdl {

namespace {

bool MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// Drivers that receive no input from outside the program: their events are only those SDL queues itself.
bool DriverHasNoInput(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

WakePipe::WakePipe() {
    int ends[2];
    if (pipe(ends) != 0) return;
    if (!MakeNonBlocking(ends[0]) || !MakeNonBlocking(ends[1])) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

void WakePipe::Wake() {
    if (writeEnd_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        if (pending_) return;  // the sleeper has a wake-up it has not taken: nothing is lost
        pending_ = true;
        if (polling_) WakeFromSignal();  // the same byte a signal's wake-up writes
    }
    woken_.notify_one();
}

void WakePipe::WakeFromSignal() {
    if (writeEnd_ < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up the sleeper has not taken.
    while (write(writeEnd_, &byte, 1) < 0 && errno == EINTR) {
    }
}

WakePipe::End WakePipe::SleepUntilWoken(int timeoutMs) {
    if (readEnd_ < 0) return Sleep(-1, timeoutMs);
    std::unique_lock lock(mutex_);
    const bool woken =
        woken_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] { return pending_; });
    pending_ = false;
    return woken ? End::Woken : End::Timeout;
}

WakePipe::End WakePipe::Sleep(int inputFd, int timeoutMs) {
    {
        // A wake-up already waiting makes the poll only look whether input came too.
        std::lock_guard lock(mutex_);
        if (pending_) timeoutMs = 0;
        polling_ = true;
    }
    pollfd fds[2] = {};
    nfds_t count = 0;
    if (readEnd_ >= 0) fds[count++] = pollfd{readEnd_, POLLIN, 0};
    if (inputFd >= 0) fds[count++] = pollfd{inputFd, POLLIN, 0};
    const int ready = poll(fds, count, timeoutMs);
    bool woken = false;
    {
        std::lock_guard lock(mutex_);
        polling_ = false;
        woken = pending_;
        pending_ = false;
        // Every wake-up written so far is answered by the one pass that follows.
        if (readEnd_ >= 0 && ready > 0 && fds[0].revents != 0) {
            char bytes[64];
            while (read(readEnd_, bytes, sizeof bytes) > 0) {
            }
        }
    }
    if (ready < 0) return End::Woken;  // a signal: the caller looks at everything again
    if (inputFd >= 0 && ready > 0 && fds[count - 1].revents != 0) return End::Input;
    return woken || ready > 0 ? End::Woken : End::Timeout;
}

namespace {

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void NoteQueuedPresent() { State().lastQueuedPresentNs.store(SteadyNs(), std::memory_order_relaxed); }

int FramesFlowLeftMs() {
    const std::int64_t last = State().lastQueuedPresentNs.load(std::memory_order_relaxed);
    if (last == 0) return 0;
    const std::int64_t left = last + std::int64_t{kFramesFlowMs} * 1000000 - SteadyNs();
    return left > 0 ? static_cast<int>((left + 999999) / 1000000) : 0;
}

void WaitForInput() {
    Backend& b = State();
    // The display stays open while the program runs (video is never shut down), so the connection
    // found through one window serves every later sleep.
    if (b.input.fd < 0 && !b.inputUnwatched) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
            b.inputUnwatched = true;
        } else {
            for (const auto& w : b.windows) {
                if (!Alive(w.get())) continue;
                b.input = FindInputConnection(w->sdl);
                break;
            }
        }
    }
    // A poll that comes back empty has only reached the end of one cycle: events that SDL queued
    // itself meanwhile (a window shown or destroyed on this thread) may still wait behind it.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    int timeoutMs = b.waitLimitMs;
    if (const int flowLeft = FramesFlowLeftMs(); flowLeft > 0 && b.wake.Usable()) {
        // Frames flow: the next present wakes the loop, and the input that came meanwhile is taken then.
        // A sleep that the end of the flow ends has not run to the limit.
        FlushOutput(b.input);
        if (b.wake.SleepUntilWoken(std::min(flowLeft, timeoutMs)) == WakePipe::End::Timeout &&
            flowLeft >= timeoutMs)
            ++b.waitsTimedOut;
        return;
    }
    if (b.input.fd >= 0) {
        if (InputAlreadyRead(b.input)) return;
    } else if (!b.wake.Usable() || (!b.windows.empty() && !DriverHasNoInput(SDL_GetCurrentVideoDriver()))) {
        // Windows whose input this sleep cannot see (or no pipe to be woken by): look again soon.
        timeoutMs = kUnwatchedInputTickMs;
    }
    const WakePipe::End end = b.wake.Sleep(b.input.fd, timeoutMs);
    if (end == WakePipe::End::Timeout) ++b.waitsTimedOut;
    if (end == WakePipe::End::Input) ++b.waitsEndedByInput;
}

void WakeUiThread() {
    if (!OnUiThread()) State().wake.Wake();
}

}  // namespace gw::sdl
