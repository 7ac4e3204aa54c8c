// Our sprite blits and present conversion against SDL's own on the same pixels, timed in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Baseline.h"
#include "Surface.h"
#include "engine/FrameThread.h"
#include "canvas/Primitives.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "clipfile/ClipFile.h"
#include "graph/Otext.h"

namespace {

namespace cf = gw::clipfile;

constexpr std::uint32_t kKey = 0xFF00FF;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The game's kind of window: an 800 x 600 dialog-framed window with a 794 x 594 client area.
OWindow* MakeWindow() {
    static OWindow* window = [] {
        gw::headless::KeepPresentLog(false);
        gw::engine::WindowCreation().styleFlags = 7;
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        auto* w = new OWindow(nullptr);
        w->Create();
        return w;
    }();
    return window;
}

// A loaded sprite of w x h pixels: a shaded disc on the key colour, as an atom, or (`round` false) a
// shaded rectangle; loaded through the clip image path so that it keeps what loading keeps.
std::unique_ptr<OBitmap> MakeSprite(int w, int h, bool round) {
    cf::Image image = cf::Image::Make24(w, h, kKey);
    std::uint32_t seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ex = (x + 0.5 - w / 2.0) / (w / 2.0), ey = (y + 0.5 - h / 2.0) / (h / 2.0);
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t value = 0x402000 + (seed >> 12 & 0x3F3F3F);
            if (round && ex * ex + ey * ey > 1.0) value = kKey;
            image.setPixel(x, y, value);
        }
    auto sprite = std::make_unique<OBitmap>();
    sprite->LoadImage(image);
    return sprite;
}

// An SDL surface over the same bytes: 24 bits, blue first. Bottom-up buffers appear to SDL upside
// down, which moves no byte elsewhere: a rectangle of memory rows is the same rectangle either way.
SurfacePtr Wrap(std::uint8_t* pixels, int w, int h, int stride) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 24, stride, SDL_PIXELFORMAT_BGR24),
                      &SDL_FreeSurface);
}

enum class Mode { Opaque, Keyed, Blended };

// ratio = SDL_BlitSurface's time / ours for the same sprite on the same back buffer (higher is better):
// opaque against a plain blit, keyed against a colour-keyed one, blended (level 128, keyed) against a
// colour-keyed blit at alpha mod 128. per_pixel_ratio is the same figure for our blit without the
// sprite's opaque runs. Keyed and opaque results are checked to be the same pixels as SDL's.
void RunSpriteBlit(benchmark::State& state, Mode mode, bool atom) {
    OWindow* window = MakeWindow();
    const int W = window->BufferWidth(), H = window->BufferHeight();
    const std::unique_ptr<OBitmap> sprite = atom ? MakeSprite(20, 20, true) : MakeSprite(W, H, true);
    const gw::canvas::BitmapHeader& header = sprite->info->header;
    const int w = header.width, h = header.height;
    // An atom lands at an odd place inside the playfield, a full-window sprite covers the window.
    const int x = atom ? 331 : 0, y = atom ? 207 : 0;
    const std::uint32_t transparency = mode == Mode::Blended ? 128 : 0;
    const std::uint32_t key = mode == Mode::Opaque ? 0xFFFFFFFFu : kKey;
    // Opaque: the same picture with no key pixel drawn as a whole.
    const gw::canvas::OpaqueRuns* runs = mode == Mode::Opaque ? nullptr : sprite->opaqueRuns;
    gw::canvas::OpaqueRuns allOpaque;
    if (mode == Mode::Opaque) {
        gw::canvas::MakeOpaqueRuns(header, sprite->pixels, sprite->stride, key, allOpaque);
        runs = &allOpaque;
    }
    if (runs == nullptr) {
        state.SkipWithError("the sprite kept no opaque runs");
        return;
    }

    SurfacePtr dst = Wrap(window->pixels, W, H, window->stride);
    SurfacePtr src = Wrap(sprite->pixels, w, h, static_cast<int>(sprite->stride));
    if (!dst || !src) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    if (mode != Mode::Opaque) SDL_SetColorKey(src.get(), SDL_TRUE, SDL_MapRGB(src->format, 0xFF, 0x00, 0xFF));
    if (mode == Mode::Blended) {
        SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(src.get(), 128);
    } else {
        SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
    }
    // Our (x, y) from the top in a bottom-up buffer is SDL's memory row H - y - h.
    SDL_Rect to{x, H - y - h, w, h};

    auto ours = [&] {
        DrawBitmap(window, header, sprite->pixels, key, transparency, x, y, w, h, 0, 0, w, h, runs);
        benchmark::ClobberMemory();
    };
    auto perPixel = [&] {
        DrawBitmap(window, header, sprite->pixels, key, transparency, x, y, w, h, 0, 0, w, h);
        benchmark::ClobberMemory();
    };
    auto sdl = [&] {
        SDL_Rect where = to;
        SDL_BlitSurface(src.get(), nullptr, dst.get(), &where);
        benchmark::ClobberMemory();
    };

    if (mode != Mode::Blended) {
        const std::size_t size = window->bufferHeader.sizeImage;
        std::vector<std::uint8_t> under(window->pixels, window->pixels + size);
        ours();
        const std::vector<std::uint8_t> mine(window->pixels, window->pixels + size);
        std::memcpy(window->pixels, under.data(), size);
        sdl();
        const bool same = std::memcmp(mine.data(), window->pixels, size) == 0;
        std::memcpy(window->pixels, under.data(), size);
        if (!same) {
            state.SkipWithError("our blit and SDL's drew different pixels");
            return;
        }
    }

    for (auto _ : state) ours();
    const int batch = atom ? 2000 : 10;
    const auto [oursNs, sdlNs] = gw::bench::BestPairedNanoseconds(batch, ours, sdl);
    const auto [perPixelNs, sdlNs2] = gw::bench::BestPairedNanoseconds(batch, perPixel, sdl);
    state.counters["ratio"] = oursNs > 0 ? sdlNs / oursNs : 0;
    state.counters["per_pixel_ratio"] = perPixelNs > 0 ? sdlNs2 / perPixelNs : 0;
    state.counters["ours_ns"] = oursNs;
    state.counters["sdl_ns"] = sdlNs;
}

void BM_AtomOpaqueVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Opaque, true); }
void BM_AtomKeyedVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Keyed, true); }
void BM_AtomBlendedVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Blended, true); }
void BM_WindowOpaqueVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Opaque, false); }
void BM_WindowKeyedVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Keyed, false); }
void BM_WindowBlendedVsSdlBlit(benchmark::State& state) { RunSpriteBlit(state, Mode::Blended, false); }
BENCHMARK(BM_AtomOpaqueVsSdlBlit);
BENCHMARK(BM_AtomKeyedVsSdlBlit);
BENCHMARK(BM_AtomBlendedVsSdlBlit);
BENCHMARK(BM_WindowOpaqueVsSdlBlit);
BENCHMARK(BM_WindowKeyedVsSdlBlit);
BENCHMARK(BM_WindowBlendedVsSdlBlit);

// ratio = SDL_ConvertPixels' time / ours for converting one rectangle of a 794 x 594 back buffer into a
// 32-bit window surface (higher is better): the whole client area, or an atom's 26 x 26 redraw
// rectangle. memcpy_ratio compares ours with a memcpy of the bytes written.
void BM_PresentConversionVsSdlConvert(benchmark::State& state) {
    const int W = 794, H = 594, side = static_cast<int>(state.range(0));
    const int rw = side ? side : W, rh = side ? side : H, rx = side ? 305 : 0, ry = side ? 201 : 0;
    const int stride = ((24 * W + 31) & ~31) / 8;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride) * H);
    std::uint32_t seed = 7;
    for (std::uint8_t& b : buffer)
        b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface);
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(surface->pitch) * H);
    const gw::sdl::BackBufferView view{buffer.data(), W, H, stride};
    const SDL_Rect rect{rx, ry, rw, rh};

    auto ours = [&] {
        gw::sdl::CopyBackBufferRect(view, rect, surface.get(), 0, 0);
        benchmark::ClobberMemory();
    };
    // SDL converts the same rows (top-down, which costs it nothing more) into the same surface.
    const std::uint8_t* firstRow = buffer.data() + static_cast<std::size_t>(H - ry - rh) * stride + 3 * rx;
    auto* target =
        static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(ry) * surface->pitch + 4 * rx;
    auto sdl = [&] {
        SDL_ConvertPixels(rw, rh, SDL_PIXELFORMAT_BGR24, firstRow, stride, SDL_PIXELFORMAT_RGB888, target,
                          surface->pitch);
        benchmark::ClobberMemory();
    };
    auto memcpyRows = [&] {
        for (int row = 0; row < rh; ++row)
            std::memcpy(copy.data() + static_cast<std::size_t>(row) * surface->pitch,
                        static_cast<const std::uint8_t*>(surface->pixels) +
                            static_cast<std::size_t>(row) * surface->pitch,
                        4 * static_cast<std::size_t>(rw));
        benchmark::ClobberMemory();
    };
    for (auto _ : state) ours();
    const int batch = side ? 2000 : 20;
    const auto [oursNs, sdlNs] = gw::bench::BestPairedNanoseconds(batch, ours, sdl);
    const auto [oursNs2, copyNs] = gw::bench::BestPairedNanoseconds(batch, ours, memcpyRows);
    state.counters["ratio"] = oursNs > 0 ? sdlNs / oursNs : 0;
    state.counters["memcpy_ratio"] = oursNs2 > 0 ? copyNs / oursNs2 : 0;
    state.counters["ours_ns"] = oursNs;
    state.counters["sdl_ns"] = sdlNs;
}
BENCHMARK(BM_PresentConversionVsSdlConvert)->Arg(0)->Arg(26);

}  // namespace
