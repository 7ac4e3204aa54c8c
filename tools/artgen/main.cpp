// artgen OUTDIR [--png DIR]: draws every clip, the click sound and the icons into the data folder OUTDIR;
// with --png also writes each frame as a PNG into DIR, for looking at the art.
#include "Art.h"
#include "clipfile/ClipFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>

namespace fs = std::filesystem;

// Leak checking in sanitizer builds: fontconfig, which Cairo uses to find the lettering faces, keeps
// its pattern caches until the process ends by design; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

gw::clipfile::Clip toClip(const gw::artgen::ArtClip& art) {
    gw::clipfile::Clip clip;
    clip.rate = art.rate;
    for (const gw::artgen::Image& frame : art.frames) {
        gw::clipfile::Image image = gw::clipfile::Image::Make24(frame.width, frame.height, frame.key);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) image.setPixel(x, y, frame.at(x, y));
        clip.frames.push_back({0, 0, 0, static_cast<int>(clip.images.size()), {}});
        clip.images.push_back(std::move(image));
    }
    return clip;
}

bool writeBytes(const fs::path& path, std::span<const unsigned char> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::cerr << "artgen: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--png")) {
        std::cerr << "usage: artgen OUTDIR [--png DIR]\n";
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path pngDir = argc == 4 ? fs::path(argv[3]) : fs::path();
    std::error_code ec;
    for (const char* sub : {"CLP", "SKINS", "WAV", "icons"}) fs::create_directories(out / sub, ec);
    if (!pngDir.empty()) fs::create_directories(pngDir, ec);

    std::vector<gw::artgen::ArtClip> clips = gw::artgen::drawSkins();
    for (auto* more : {&gw::artgen::drawControls, &gw::artgen::drawPictures})
        for (gw::artgen::ArtClip& clip : more()) clips.push_back(std::move(clip));

    bool ok = true;
    for (const gw::artgen::ArtClip& art : clips) {
        std::string reason;
        if (!gw::clipfile::WriteClipFile((out / art.path).string(), toClip(art), reason)) {
            std::cerr << "artgen: " << art.path << ": " << reason << "\n";
            ok = false;
        }
        if (pngDir.empty()) continue;
        const std::string stem =
            fs::path(art.path).parent_path().string() + "_" + fs::path(art.path).stem().string();
        for (std::size_t i = 0; i < art.frames.size(); ++i)
            ok &= gw::artgen::writePng(art.frames[i],
                                       (pngDir / (stem + "_" + std::to_string(i) + ".png")).string());
    }

    ok &= writeBytes(out / "WAV/over.wav", gw::artgen::makeClickWave());
    ok &= writeBytes(out / "icons/gatewarden-16.bmp", gw::artgen::makeIconBmp(16));
    ok &= writeBytes(out / "icons/gatewarden-32.bmp", gw::artgen::makeIconBmp(32));
    ok &= writeBytes(out / "icons/gatewarden.ico", gw::artgen::makeIconIco());
    // The desktop's icon theme sizes, each drawn at its size rather than scaled from another.
    // The browser page's icons (its manifest asks for 192 and 512, and one that may be masked).
    for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        const std::string name = "icons/gatewarden-" + std::to_string(size) + ".png";
        if (!gw::artgen::writeIconPng(size, (out / name).string())) {
            std::cerr << "artgen: cannot write " << name << "\n";
            ok = false;
        }
    }
    if (!gw::artgen::writeIconPng(512, (out / "icons/gatewarden-maskable-512.png").string(), true)) {
        std::cerr << "artgen: cannot write icons/gatewarden-maskable-512.png\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
