// over.wav: a soft, short click synthesised here (a damped tone with a little tick on top), 16-bit PCM mono.
#include "Art.h"
#include "Bytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gw::artgen {

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.045;

void putTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

}  // namespace

std::vector<unsigned char> makeClickWave() {
    const int count = static_cast<int>(kRate * kSeconds);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.0015);  // no hard edge at the start
        const double body = std::sin(2 * M_PI * 1250 * t) * std::exp(-t / 0.009);
        const double tick = std::sin(2 * M_PI * 3100 * t) * std::exp(-t / 0.0025) * 0.35;
        const double tail = std::min(1.0, (kSeconds - t) / 0.006);  // fade to silence at the end
        const double v = 0.32 * attack * tail * (body + tick);
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 32767));
    }

    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // bytes per second
    put16(out, 2);          // bytes per sample frame
    put16(out, 16);         // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace gw::artgen
