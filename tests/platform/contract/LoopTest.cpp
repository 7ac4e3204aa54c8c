// The contract's loop, clock and files: wake-ups and the quit request reaching a waiting loop from
// any thread, a clock of real milliseconds, and data and state folders with the one naming rule.
#include <chrono>
#include <filesystem>
#include <thread>

#include "Contract.h"

namespace gw::contract {
namespace {

TEST_F(Contract, AWakeUpReturnsAnEmptyPassAndTheQuitRequestEndsTheLoopOnce) {
    GW_CONTRACT_REQUIRES(EventLoop);
    GW_CONTRACT_REQUIRES(Threads);
    Recorder rec;
    const gp::WindowHandle w = Shown(100, 100, rec);
    ASSERT_NE(w, nullptr);
    int code = -1;
    std::thread([] { gp::WakeEventLoop(); }).join();
    EXPECT_TRUE(gp::PumpEvent(code));
    EXPECT_TRUE(rec.Input().empty());
    // Posted from another thread, the quit request is what the next pass finds.
    std::thread([] { gp::PostQuit(3); }).join();
    EXPECT_FALSE(gp::PumpEvent(code));
    EXPECT_EQ(code, 3);
    // The quit message is taken once; the loop would run on if asked.
    gp::WakeEventLoop();
    EXPECT_TRUE(gp::PumpEvent(code));
}

TEST_F(Contract, TheClockCountsRealMillisecondsOnEveryThread) {
    const std::uint32_t start = gp::ClockMs();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < until) {
    }
    std::uint32_t later = gp::ClockMs();
    if (Unsupported(Duty::Threads).empty()) std::thread([&] { later = gp::ClockMs(); }).join();
    const std::uint32_t elapsed = later - start;  // unsigned: right across the wrap too
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 10000u);
}

TEST_F(Contract, DataFilesAreNamedInTheDataFolderWithTheSystemsSeparator) {
    const std::string data = gp::DataFolder();
    ASSERT_FALSE(data.empty());
    const char separator = data.back();
    ASSERT_TRUE(separator == '/' || separator == '\\') << data;
    const std::string sep(1, separator);
    EXPECT_EQ(gp::DataFile("CLP\\def_btn.clp"), data + "CLP" + sep + "def_btn.clp");
    EXPECT_EQ(gp::DataFile("SKINS/atom1.clp"), data + "SKINS" + sep + "atom1.clp");
    EXPECT_EQ(gp::DataFile("WAV\\over.wav"), data + "WAV" + sep + "over.wav");
    // A name that is absolute on some system is used as it stands.
    for (const char* absolute : {"/usr/share/x.clp", "C:\\games\\x.clp", "\\\\server\\x.clp", "D:x.clp"})
        EXPECT_EQ(gp::DataFile(absolute), absolute);
}

TEST_F(Contract, TheStateFolderEndsInASeparatorAndExists) {
    const std::string state = gp::StateFolder();
    ASSERT_FALSE(state.empty());
    EXPECT_TRUE(state.back() == '/' || state.back() == '\\') << state;
    EXPECT_TRUE(std::filesystem::is_directory(state)) << state;
    EXPECT_EQ(gp::StateFolder(), state) << "the same folder every time";
}

}  // namespace
}  // namespace gw::contract
