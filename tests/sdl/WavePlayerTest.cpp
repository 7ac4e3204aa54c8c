// Wave playback on SDL's dummy audio driver: a sound plays, a second one waits its turn, missing is silent.
#include "WavePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Emits the low `bytes` bytes, least significant first, whatever the host's byte order: 22050
// (0x5622) in four bytes becomes 22 56 00 00.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit PCM file of the given length at 22050 Hz.
std::string WriteWave(const std::string& name, int milliseconds) {
    const auto path = (std::filesystem::temp_directory_path() / name).string();
    // Integer division drops any part sample: 20 ms gives 441 samples, 3000 ms gives 66150.
    const std::uint32_t samples = 22050u * static_cast<std::uint32_t>(milliseconds) / 1000u;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file, so 20 ms of sound gives 36 + 882
    // = 918.
    PutLe(out, 36 + samples * 2, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, 22050, 4);
    PutLe(out, 22050 * 2, 4);  // bytes per second
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, samples * 2, 4);
    // A sawtooth from 0 to 19600, repeating every 50 samples, which stays inside the signed 16-bit
    // range.
    for (std::uint32_t i = 0; i < samples; ++i) PutLe(out, (i % 50) * 400, 2);
    return path;
}

class WavePlayerTest : public ::testing::Test {
protected:
    void TearDown() override { player.Close(); }
    gw::sdl::WavePlayer player;
};

TEST_F(WavePlayerTest, ASoundStillPlayingIsNeverInterrupted) {
    const std::string longSound = WriteWave("gw_sdl_long.wav", 3000);
    const std::string click = WriteWave("gw_sdl_click.wav", 20);
    ASSERT_TRUE(player.Play(longSound)) << SDL_GetError();
    EXPECT_TRUE(player.IsPlaying());
    // Three seconds of sound leave ample time for both refusals, the second with the very file
    // that is playing.
    EXPECT_FALSE(player.Play(click));
    EXPECT_FALSE(player.Play(longSound));
}

TEST_F(WavePlayerTest, AShortSoundPlaysOutAndTheNextOneStarts) {
    const std::string click = WriteWave("gw_sdl_click2.wav", 20);
    ASSERT_TRUE(player.Play(click)) << SDL_GetError();
    // Polls for about two seconds at most, so a player that never finishes fails the next check
    // instead of hanging the test.
    for (int i = 0; i < 200 && player.IsPlaying(); ++i) SDL_Delay(10);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.Play(click));
}

TEST_F(WavePlayerTest, MissingOrDamagedFilesAreSilent) {
    EXPECT_FALSE(player.Play("/nonexistent/WAV/over.wav"));
    const auto junk = (std::filesystem::temp_directory_path() / "gw_sdl_junk.wav").string();
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Play opens the file.
    std::ofstream(junk, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    EXPECT_FALSE(player.Play(junk));
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(WavePlayerTest, WithoutASoundCardTheDeviceIsAskedForOnceAndTheFailureToldOnce) {
    const std::string click = WriteWave("gw_sdl_click3.wav", 20);
    setenv("SDL_AUDIODRIVER", "gw-no-such-driver", 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(player.Play(click));
    const std::string told = testing::internal::GetCapturedStderr();
    // The variable belongs to the whole process, so it is put back before the checks for the tests
    // that follow.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(player.OpenAttempts(), 1);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("no sound"), std::string::npos) << told;
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
