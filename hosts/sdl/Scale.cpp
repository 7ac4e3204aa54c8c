// The window scale factor (from the environment or the display's size) and the pixel-block copy that shows
// a window's picture at that factor.
#include "Scale.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gw::sdl {
namespace {

std::atomic<int> gScale{1};

// A whole number from 1 to 3 written plainly (surrounding blanks allowed); 0 for anything else.
int FactorFrom(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || value < 1 || value > 3) return 0;
    return static_cast<int>(value);
}

// The largest factor from 1 to k at which the largest window fits in the usable area (1 when none does).
int LargestFitting(int k, const SDL_Rect& usable) {
    while (k > 1 && (kLargestWindowWidth * k > usable.w || kLargestWindowHeight * k > usable.h)) --k;
    return k;
}

}  // namespace

int ChooseScale(const char* gatewardenScale, const char* gdkScale, const SDL_Rect& usable, int* lowered) {
    if (lowered != nullptr) *lowered = 0;
    int asked = FactorFrom(gatewardenScale);
    if (asked == 0) asked = FactorFrom(gdkScale);
    if (asked != 0) {
        // A factor asked for is kept while the game window fits on the screen, never beyond: a window
        // larger than the screen would put its buttons out of reach.
        const int k = LargestFitting(asked, usable);
        if (k != asked && lowered != nullptr) *lowered = asked;
        return k;
    }
    int k = 1;
    while (k < kMaxAutoScale && kLargestWindowWidth * (k + 1) <= kScreenShare * usable.w &&
           kLargestWindowHeight * (k + 1) <= kScreenShare * usable.h) {
        ++k;
    }
    return k;
}

int Scale() { return gScale.load(std::memory_order_relaxed); }

void DecideScale() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = SDL_Rect{0, 0, mode.w, mode.h};
    }
    int lowered = 0;
    gScale = ChooseScale(std::getenv("GATEWARDEN_SCALE"), std::getenv("GDK_SCALE"), usable, &lowered);
    if (lowered != 0) {
        const char* setting =
            FactorFrom(std::getenv("GATEWARDEN_SCALE")) != 0 ? "GATEWARDEN_SCALE" : "GDK_SCALE";
        std::fprintf(stderr,
                     "gatewarden: scale %d (%s) makes the window larger than the screen's usable %d x %d; "
                     "using scale %d\n",
                     lowered, setting, usable.w, usable.h, Scale());
    }
}

SDL_Rect BlitScaled(SDL_Surface* source, SDL_Rect from, SDL_Surface* target, int k) {
    SDL_Rect done{0, 0, 0, 0};
    if (source == nullptr || target == nullptr || k < 1) return done;
    const SDL_Rect whole{0, 0, source->w, source->h};
    if (!SDL_IntersectRect(&from, &whole, &from)) return done;
    if (k == 1) {
        SDL_Rect to = from;
        if (SDL_BlitSurface(source, &from, target, &to) != 0) return done;
        const SDL_Rect onTarget{0, 0, target->w, target->h};
        return SDL_IntersectRect(&from, &onTarget, &done) ? done : SDL_Rect{0, 0, 0, 0};
    }
    const int bytes = source->format->BytesPerPixel;
    if (source->format->format != target->format->format || bytes < 1 || bytes > 4) return done;
    const int left = from.x * k, top = from.y * k;
    const int right = std::min((from.x + from.w) * k, target->w);
    const int bottom = std::min((from.y + from.h) * k, target->h);
    if (left >= right || top >= bottom) return done;

    if (SDL_MUSTLOCK(source) && SDL_LockSurface(source) != 0) return done;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
        return done;
    }
    const auto* in = static_cast<const Uint8*>(source->pixels);
    auto* out = static_cast<Uint8*>(target->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bytes);
    for (int y = top; y < bottom; ++y) {
        Uint8* row =
            out + static_cast<std::ptrdiff_t>(y) * target->pitch + static_cast<std::ptrdiff_t>(left) * bytes;
        // The k rows of one block are the same: the first is widened, the others copy it.
        if (y % k != 0 && y != top) {
            std::memcpy(row, row - target->pitch, rowBytes);
            continue;
        }
        const Uint8* src = in + static_cast<std::ptrdiff_t>(y / k) * source->pitch;
        if (bytes == 4) {
            const auto* pixels = reinterpret_cast<const Uint32*>(src);
            auto* widened = reinterpret_cast<Uint32*>(row);
            for (int x = left; x < right; ++x) *widened++ = pixels[x / k];
        } else {
            for (int x = left; x < right; ++x, row += bytes)
                std::memcpy(row, src + static_cast<std::ptrdiff_t>(x / k) * bytes,
                            static_cast<std::size_t>(bytes));
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return SDL_Rect{left, top, right - left, bottom - top};
}

}  // namespace gw::sdl
