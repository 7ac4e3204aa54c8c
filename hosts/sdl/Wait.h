// The user-interface thread's sleep between passes: on the connection SDL reads input from and on a
// wake-up pipe that the other threads write to.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>

namespace gw::sdl {

// The longest sleep that nothing ends. Input that SDL reads on a channel the wait does not watch (an
// input method's message bus, whose answers to keys also come before the key's release on the watched
// connection) or a wake-up lost to a fault is late by at most this, never lost. Long, because a program
// that shows nothing new should not wake at all.
inline constexpr int kWaitLimitMs = 1000;
// The sleep where windows exist on a video driver whose input connection is not watched (anything but
// X): short, so that their input is still handled promptly.
inline constexpr int kUnwatchedInputTickMs = 10;

// A pipe that any thread writes a byte to and the UI thread sleeps on. The sleep between presents
// while frames flow waits on a condition variable instead, and a wake-up writes the pipe only while a
// sleep polls it: the frame thread's present then costs one futex wake, not a write to the pipe and
// the poll and the read that answer it. Without a pipe (no descriptors left) Wake does nothing and
// sleeps last the short tick.
class WakePipe {
public:
    WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Ends the current or the next sleep. Called after the reason is in the mailbox, so the woken
    // thread finds it. Any thread.
    void Wake();
    // Wake for a signal handler: async-signal-safe, it only writes the pipe. SleepUntilWoken does not
    // see it, but that sleep lasts at most a frames-flow window (kFramesFlowMs), and the next Sleep
    // finds the pipe readable at once.
    void WakeFromSignal();
    bool Usable() const { return readEnd_ >= 0; }

    enum class End { Woken, Input, Timeout };
    // Sleeps until Wake, until `inputFd` (when not -1) is readable, or for `timeoutMs`; wake-ups that
    // arrived are consumed. Input when the descriptor is readable, whether or not a wake-up came too.
    // UI thread.
    End Sleep(int inputFd, int timeoutMs);
    // Sleeps until Wake or for `timeoutMs`, on the condition variable (WakeFromSignal's byte waits for
    // the next Sleep). UI thread.
    End SleepUntilWoken(int timeoutMs);

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;  // a wake-up no sleep has taken yet
    bool polling_ = false;  // a sleep polls the pipe: a wake-up must write to it
};

// The connection under SDL's windows that input arrives on, when the video driver is one whose
// connection can be watched (X11); fd -1 otherwise. UI thread.
struct InputConnection {
    int fd = -1;
    void* display = nullptr;
};
InputConnection FindInputConnection(SDL_Window* window);
// Whether the connection holds events that were read already and wait in the client library's queue
// (after flushing the requests still buffered); a sleep on the descriptor would not see them. UI thread.
bool InputAlreadyRead(const InputConnection& connection);

// Sends what the client library holds back of the requests made so far, without reading. UI thread.
void FlushOutput(const InputConnection& connection);

// While frames flow, the UI thread sleeps from one present to the next, for at most this long after
// the last one: input waits for the frame it will show in (at most a frame period) and costs no
// wake-up of its own. Once no present came for this long, sleeps watch the input connection again.
inline constexpr int kFramesFlowMs = 60;
// Milliseconds left of the frames-flow window, 0 when frames do not flow. Any thread.
int FramesFlowLeftMs();
// Notes a present left in the mailbox by another thread. Any thread.
void NoteQueuedPresent();

// Sleeps until input may have arrived, another thread woke the loop, or the limit passed; while frames
// flow, until the next present or the end of the flow. UI thread.
void WaitForInput();

}  // namespace gw::sdl
