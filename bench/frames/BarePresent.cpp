// The fair peer of the game in bench/frames.sh: a bare SDL program that presents, frame after frame,
// the very rectangles the game presented (read from the game's own present log), filling each with
// plain stores first, reads the pointer's motion as the game does, sleeps to each deadline, and does
// nothing else.
// With --frame-thread it has the game's shape and nothing more: a frame thread sleeps to each
// deadline, fills the rectangles into a 24-bit bottom-up back buffer with plain stores, converts them
// into the window surface with the game's own converter and hands them to the user-interface thread,
// which takes the pointer's motion and presents them; the cheapest plain form of two threads and a
// 24-bit buffer, the floor of what the game can cost.
// Usage: gw_bare_present [--frame-thread] FRAMES_FILE [FRAMES_PER_SECOND] [X Y]
//   FRAMES_FILE: one frame a line, its rectangles as "x,y,w,h" separated by spaces (window
//   coordinates of an 800 x 600 window); the frames repeat in turn. FRAMES_PER_SECOND defaults to 40,
//   as the game's window; X Y place the window (centred by default).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Simd.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

std::vector<std::vector<SDL_Rect>> ReadFrames(const char* path) {
    std::vector<std::vector<SDL_Rect>> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        std::vector<SDL_Rect> frame;
        while (words >> word) {
            SDL_Rect r{};
            if (std::sscanf(word.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) continue;
            // Kept inside the window, as the game's own presents are.
            const int right = std::min(r.x + r.w, kWidth), bottom = std::min(r.y + r.h, kHeight);
            r.x = std::max(r.x, 0);
            r.y = std::max(r.y, 0);
            r.w = right - r.x;
            r.h = bottom - r.y;
            if (r.w > 0 && r.h > 0) frame.push_back(r);
        }
        if (!frame.empty()) frames.push_back(std::move(frame));
    }
    return frames;
}

// Fills r with one 32-bit value per pixel, plain (cached) stores that the compiler may widen: no library
// fill, whose wide rows take a streaming (non-temporal) path that no game drawing takes.
void PlainFill(SDL_Surface* surface, const SDL_Rect& r, std::uint32_t value) {
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(base + y * surface->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) row[x] = value;
    }
}

// A 24-bit back buffer as the game's: bytes blue, green, red, rows padded to 4 bytes, bottom-up.
struct BackBuffer {
    int width = kWidth, height = kHeight, stride = (3 * kWidth + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * kHeight);
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::ptrdiff_t>(height - 1 - y) * stride; }
};

void PlainFill24(BackBuffer& buffer, const SDL_Rect& r, const std::uint8_t bgr[3]) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t* row = buffer.Row(y) + 3 * r.x;
        for (int x = 0; x < r.w; ++x, row += 3) {
            row[0] = bgr[0];
            row[1] = bgr[1];
            row[2] = bgr[2];
        }
    }
}

// What the frame thread hands to the user-interface thread: the rectangles converted and not yet
// presented, and whether to stop.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<SDL_Rect> pending;
    bool quit = false;
};

// The two-thread form: returns the program's exit code.
int RunWithFrameThread(SDL_Window* window, SDL_Surface* screen,
                       const std::vector<std::vector<SDL_Rect>>& frames, int rate) {
    BackBuffer buffer;
    Mailbox mailbox;
    const std::uint8_t colours[2][3] = {{0xFF, 0xC0, 0xC0}, {0xC0, 0x40, 0x40}};
    std::atomic<int> pointer{0};
    std::thread frameThread([&] {
        const auto period = std::chrono::nanoseconds(1000000000 / rate);
        auto deadline = std::chrono::steady_clock::now();
        for (std::size_t frame = 0;; ++frame) {
            const std::vector<SDL_Rect>& rects = frames[frame % frames.size()];
            const std::uint8_t* colour = colours[(frame + static_cast<std::size_t>(pointer.load())) % 2];
            for (const SDL_Rect& r : rects) PlainFill24(buffer, r, colour);
            {
                std::lock_guard lock(mailbox.mutex);
                if (mailbox.quit) return;
                auto* base = static_cast<std::uint8_t*>(screen->pixels);
                for (const SDL_Rect& r : rects)
                    for (int y = r.y; y < r.y + r.h; ++y)
                        gw::platform::simd::SpreadPixels(
                            buffer.Row(y) + 3 * r.x,
                            reinterpret_cast<std::uint32_t*>(base + y * screen->pitch) + r.x, r.w, 0);
                mailbox.pending.insert(mailbox.pending.end(), rects.begin(), rects.end());
            }
            mailbox.ready.notify_one();
            deadline += period;
            const auto now = std::chrono::steady_clock::now();
            if (deadline < now) deadline = now;
            std::this_thread::sleep_until(deadline);
        }
    });
    std::vector<SDL_Rect> presenting;
    for (;;) {
        {
            std::unique_lock lock(mailbox.mutex);
            mailbox.ready.wait(lock, [&] { return !mailbox.pending.empty(); });
            presenting.swap(mailbox.pending);
        }
        // The pointer's moves since the last frame, taken with each present, the latest one kept.
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_MOUSEMOTION) pointer.store(event.motion.x + event.motion.y);
        }
        if (quit) break;
        {
            // The surface is read while it is shown, so the frame thread's next conversion waits, as
            // the game's does for its flush.
            std::lock_guard lock(mailbox.mutex);
            SDL_UpdateWindowSurfaceRects(window, presenting.data(), static_cast<int>(presenting.size()));
        }
        presenting.clear();
    }
    {
        std::lock_guard lock(mailbox.mutex);
        mailbox.quit = true;
    }
    frameThread.join();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool frameThread = argc > 1 && std::strcmp(argv[1], "--frame-thread") == 0;
    if (frameThread) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: gw_bare_present [--frame-thread] FRAMES_FILE [FRAMES_PER_SECOND] [X Y]\n");
        return 2;
    }
    const std::vector<std::vector<SDL_Rect>> frames = ReadFrames(argv[1]);
    if (frames.empty()) {
        std::fprintf(stderr, "gw_bare_present: no frames in %s\n", argv[1]);
        return 2;
    }
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    // A plain memory window surface, as the game's: without a GPU a texture-backed one would cost a
    // software render of the whole window per present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const int x = argc > 4 ? std::atoi(argv[3]) : SDL_WINDOWPOS_CENTERED;
    const int y = argc > 4 ? std::atoi(argv[4]) : SDL_WINDOWPOS_CENTERED;
    SDL_Window* window = SDL_CreateWindow(frameThread ? "Bare presenter, two threads" : "Bare presenter", x,
                                          y, kWidth, kHeight, 0);
    SDL_Surface* screen = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (screen == nullptr || screen->format->BytesPerPixel != 4) return 1;
    const std::uint32_t colours[2] = {SDL_MapRGB(screen->format, 0xC0, 0xC0, 0xFF),
                                      SDL_MapRGB(screen->format, 0x40, 0x40, 0xC0)};
    PlainFill(screen, SDL_Rect{0, 0, kWidth, kHeight}, colours[0]);
    SDL_UpdateWindowSurface(window);
    if (frameThread) return RunWithFrameThread(window, screen, frames, rate);

    const auto period = std::chrono::nanoseconds(1000000000 / rate);
    auto deadline = std::chrono::steady_clock::now();
    long moves = 0;
    int pointerX = 0, pointerY = 0;
    for (std::size_t frame = 0;; ++frame) {
        // The pointer's moves since the last frame, read once a frame, the latest one kept.
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return moves >= 0 ? 0 : 1;
            }
            if (event.type == SDL_MOUSEMOTION) {
                pointerX = event.motion.x;
                pointerY = event.motion.y;
                ++moves;
            }
        }
        SDL_LockSurface(screen);
        const std::vector<SDL_Rect>& rects = frames[frame % frames.size()];
        const std::uint32_t colour = colours[(frame + static_cast<std::size_t>(pointerX + pointerY)) % 2];
        for (const SDL_Rect& r : rects) PlainFill(screen, r, colour);
        SDL_UnlockSurface(screen);
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        if (deadline < now) deadline = now;  // a late frame does not make the next ones hurry
        std::this_thread::sleep_until(deadline);
    }
}
