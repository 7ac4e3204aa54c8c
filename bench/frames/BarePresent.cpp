// The peer of the game in bench/frames.sh: a bare SDL program that moves squares the size of atoms
// over an 800 x 600 window and presents one rectangle for each (and a clock's once a second) at a
// steady frame rate, and does nothing else.
// Usage: gw_bare_present [SQUARES] [FRAMES_PER_SECOND] [X Y]   (defaults 20 and 40, as level 10 of the
// game; the window's place on the screen, centred by default)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Square {
    int x, y, dx, dy;
};

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    // A plain memory window surface, as the game's: without a GPU a texture-backed one would cost a
    // software render of the whole window per present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const int x = argc > 4 ? std::atoi(argv[3]) : SDL_WINDOWPOS_CENTERED;
    const int y = argc > 4 ? std::atoi(argv[4]) : SDL_WINDOWPOS_CENTERED;
    SDL_Window* window = SDL_CreateWindow("Bare presenter", x, y, 800, 600, 0);
    SDL_Surface* screen = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (screen == nullptr) return 1;
    const Uint32 background = SDL_MapRGB(screen->format, 0xC0, 0xC0, 0xFF);
    const Uint32 colour = SDL_MapRGB(screen->format, 0x40, 0x40, 0xC0);
    SDL_FillRect(screen, nullptr, background);
    SDL_UpdateWindowSurface(window);

    constexpr int kSide = 20, kStep = 3;
    std::vector<Square> squares;
    for (int i = 0; i < count; ++i)
        squares.push_back(
            {30 + (i * 37) % 700, 70 + (i * 53) % 450, i % 2 ? kStep : -kStep, i % 3 ? kStep : -kStep});
    std::vector<SDL_Rect> rects;
    const auto period = std::chrono::nanoseconds(1000000000 / rate);
    auto deadline = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
        rects.clear();
        for (Square& s : squares) {
            SDL_Rect old{s.x, s.y, kSide, kSide};
            SDL_FillRect(screen, &old, background);
            if (s.x + s.dx < 10 || s.x + s.dx + kSide > 790) s.dx = -s.dx;
            if (s.y + s.dy < 60 || s.y + s.dy + kSide > 590) s.dy = -s.dy;
            s.x += s.dx;
            s.y += s.dy;
            SDL_Rect now{s.x, s.y, kSide, kSide};
            SDL_FillRect(screen, &now, colour);
            SDL_UnionRect(&old, &now, &now);
            rects.push_back(now);
        }
        if (frame % rate == 0) {  // a clock that shows the next second
            SDL_Rect clock{700, 10, 60, 24};
            SDL_FillRect(screen, &clock, (frame / rate) % 2 ? colour : background);
            rects.push_back(clock);
        }
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        if (deadline < now) deadline = now;  // a late frame does not make the next ones hurry
        std::this_thread::sleep_until(deadline);
    }
}
