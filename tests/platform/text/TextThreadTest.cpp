// One renderer measured and drawn from two threads at once, as the interface and frame threads may.
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace gw::text {
namespace {

TEST(TextThread, SharedRendererGivesTheSameResultsOnTwoThreads) {
    auto r = Renderer::CreateFixed();
    const auto work = [&](int seed, std::vector<int>& widths, std::vector<std::uint8_t>& pixels) {
        pixels.assign(64 * 40 * 3, 0xFF);
        const Target target{pixels.data(), 64, 40, 64 * 3, true};
        for (int i = 0; i < 200; ++i) {
            FontStyle s;
            s.height = 12 + (i + seed) % 20;  // new sizes keep filling the caches on both threads
            s.weight = i % 2 ? 700 : 400;
            const std::string text = "Time " + std::to_string(i);
            widths.push_back(r->TextWidth(s, text));
            r->Draw(s, text, 0, 0, target, Clip{0, 0, 64, 40});
        }
    };
    std::vector<int> a, b, single;
    std::vector<std::uint8_t> pa, pb, ps;
    std::thread t1([&] { work(0, a, pa); });
    std::thread t2([&] { work(0, b, pb); });
    t1.join();
    t2.join();
    work(0, single, ps);
    EXPECT_EQ(a, single);
    EXPECT_EQ(b, single);
    EXPECT_EQ(pa, ps);
    EXPECT_EQ(pb, ps);
}

}  // namespace
}  // namespace gw::text
