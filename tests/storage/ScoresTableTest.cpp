// The state file container on real files: sizes, round trips, damaged files, failed and interrupted saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "gw/Settings.h"
#include "storage/Crc32.h"
#include "storage/Des.h"
#include "storage/TScoresTable.h"
#include "tests/support/Capture.h"
#include "tests/support/TempFolder.h"

namespace gw::storage {
namespace {

namespace fs = std::filesystem;

using gwtest::ReadAll;
using gwtest::WriteAll;

// A build whose file system cannot hold a sparse 4 GiB file (the wasm build under node) defines
// GW_TEST_NO_HUGE_FILES; its tests leave out the cases that need one.
#ifdef GW_TEST_NO_HUGE_FILES
constexpr bool kHugeFiles = false;
#else
constexpr bool kHugeFiles = true;
#endif

// fork() where the system has child processes; a test skips itself where it has none (wasm).
#define GW_FORK_OR_SKIP(child)    \
    const pid_t child = ::fork(); \
    if (child < 0 && errno == ENOSYS) GTEST_SKIP() << "this system has no child processes"

std::string ProgressLine(int level, int firstTime) {
    std::string line = std::to_string(level) + "\t1\t" + std::to_string(firstTime) + "\t";
    for (int i = 0; i < 9; ++i) line += "1000\t";
    return line;
}

class ScoresTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = gwtest::FreshTempFolder("storage");
        file_ = (dir_ / "state.dat").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Loads the file, returning the result with the line and whatever went to standard output.
    bool LoadCapturing(std::string& line, std::string& output) {
        gwtest::BeginStdoutCapture();
        const bool ok = TScoresTable().Load(file_, line);
        output = gwtest::EndStdoutCapture();
        return ok;
    }

    // Files in the folder other than the state file (leftover temporaries).
    int StrayFiles() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            count += entry.path().filename() != "state.dat";
        return count;
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(ScoresTableTest, FileSizeFollowsTheLineLength) {
    const std::pair<std::size_t, std::uintmax_t> cases[] = {{0, 12},  {7, 12},  {8, 20}, {9, 20},
                                                            {20, 28}, {24, 36}, {52, 60}};
    for (const auto& [length, size] : cases) {
        SCOPED_TRACE(length);
        const std::string line(length, 'x');
        ASSERT_TRUE(TScoresTable().Save(file_, line));
        EXPECT_EQ(fs::file_size(file_), size);
        std::string loaded = "stale";
        EXPECT_TRUE(TScoresTable().Load(file_, loaded));
        EXPECT_EQ(loaded, line);
    }
    EXPECT_EQ(StrayFiles(), 0);
}

TEST_F(ScoresTableTest, EveryByteValueRoundTripsAndTheChecksumIsStoredLowByteFirst) {
    std::string line;
    for (int b = 0; b < 256; ++b) line.push_back(static_cast<char>(b));
    ASSERT_TRUE(TScoresTable().Save(file_, line));
    const std::string bytes = ReadAll(file_);
    ASSERT_EQ(bytes.size(), 264u + 4u);
    const std::uint32_t crc = Crc32(reinterpret_cast<const std::uint8_t*>(line.data()), 256);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::uint8_t>(bytes[264 + i]), (crc >> (8 * i)) & 0xFF);
    std::string loaded;
    ASSERT_TRUE(TScoresTable().Load(file_, loaded));
    EXPECT_EQ(loaded, line);
}

// Saving twice may give different files (random filler) that load to the same line.
TEST_F(ScoresTableTest, RepeatedSavesLoadToTheSameLine) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TScoresTable().Save(file_, "12345678"));
        std::string loaded;
        ASSERT_TRUE(TScoresTable().Load(file_, loaded));
        EXPECT_EQ(loaded, "12345678");
    }
}

TEST_F(ScoresTableTest, BadFilesGiveAnEmptyLineAndOnlyAChecksumMismatchIsReported) {
    const std::string good = TScoresTable().EncodeToBytes(ProgressLine(3, 45));
    ASSERT_EQ(good.size(), 60u);
    std::string foreignKey(good.size(), '\0');
    {
        const std::string line = ProgressLine(3, 45);
        const auto* key = reinterpret_cast<const std::uint8_t*>("otherkey");
        DesEncipher(reinterpret_cast<const std::uint8_t*>(line.data()), 52,
                    reinterpret_cast<std::uint8_t*>(foreignKey.data()), 60, key);
        const std::uint32_t crc = Crc32(reinterpret_cast<const std::uint8_t*>(line.data()), 52);
        for (int i = 0; i < 4; ++i) foreignKey[56 + i] = static_cast<char>(crc >> (8 * i));
    }
    std::string badCrc = good;
    badCrc[56] ^= 0x01;

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        enum { kSilent, kReported, kEither } report;  // whether the "CRC error! " line appears
        bool hugeFile = false;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, Case::kSilent},
        {"empty", [](const fs::path& p) { WriteAll(p, ""); }, Case::kSilent},
        {"three bytes", [](const fs::path& p) { WriteAll(p, "abc"); }, Case::kSilent},
        {"no block, nonzero checksum", [](const fs::path& p) { WriteAll(p, "abcd"); }, Case::kReported},
        // A wrong key or a cut file may also break the length marker, which is refused silently.
        {"truncated by one byte", [&](const fs::path& p) { WriteAll(p, good.substr(0, 59)); }, Case::kEither},
        {"truncated to one block", [&](const fs::path& p) { WriteAll(p, good.substr(0, 12)); },
         Case::kEither},
        {"foreign key", [&](const fs::path& p) { WriteAll(p, foreignKey); }, Case::kEither},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, Case::kSilent},
        // Opening a FIFO for reading waits for a writer, forever, unless the reader refuses it first.
        // (Where the file system has no FIFOs this is the missing case again.)
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, Case::kSilent},
        {"huge (sparse, 4 GiB)",
         [](const fs::path& p) {
             WriteAll(p, "");
             fs::resize_file(p, std::uintmax_t{1} << 32);
         },
         Case::kSilent, true},
        {"one byte over the cap",
         [&](const fs::path& p) {
             WriteAll(p, std::string(TScoresTable::kMaxFileSize - good.size() + 1, '\0') + good);
         },
         Case::kSilent},
    };
    for (const Case& c : cases) {
        if (c.hugeFile && !kHugeFiles) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(file_);
        c.make(file_);
        const bool existed = fs::exists(file_);
        const auto before = existed && fs::is_regular_file(file_) ? fs::file_size(file_) : 0;

        std::string line = "stale", output;
        EXPECT_FALSE(LoadCapturing(line, output));
        EXPECT_EQ(line, "");
        if (!gwtest::kCapturesStdout) {
            // The report went to the log unchecked.
        } else if (c.report == Case::kSilent) {
            EXPECT_EQ(output, "");
        } else if (c.report == Case::kReported) {
            EXPECT_NE(output, "");
        }
        if (!output.empty()) {
            EXPECT_EQ(output.rfind("CRC error! ", 0), 0u) << output;
        }
        EXPECT_EQ(fs::exists(file_), existed);
        if (existed && fs::is_regular_file(file_)) {
            EXPECT_EQ(fs::file_size(file_), before);
        }
    }

    // A changed checksum shows the stored (altered) value first, the true one second.
    WriteAll(file_, badCrc);
    const std::uint32_t truth = Crc32(reinterpret_cast<const std::uint8_t*>(ProgressLine(3, 45).data()), 52);
    std::string line, output;
    EXPECT_FALSE(LoadCapturing(line, output));
    if (gwtest::kCapturesStdout) {
        EXPECT_EQ(output, "CRC error! " + std::to_string(truth ^ 1u) + " != " + std::to_string(truth) + "\n");
    }
    EXPECT_EQ(ReadAll(file_), badCrc);
}

TEST_F(ScoresTableTest, FlippingAnyCipherBitFailsTheLoad) {
    const std::string good = TScoresTable().EncodeToBytes(ProgressLine(3, 45));
    for (std::size_t i = 0; i < good.size() - 4; ++i) {
        for (int bit : {0, 7}) {
            std::string damaged = good;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            std::string line = "stale";
            gwtest::BeginStdoutCapture();
            EXPECT_FALSE(TScoresTable().LoadFromBytes(damaged, line)) << "byte " << i;
            gwtest::EndStdoutCapture();
            EXPECT_EQ(line, "");
        }
    }
}

TEST_F(ScoresTableTest, OddFilesTheFormatAccepts) {
    // 4 to 11 bytes hold no cipher block: an empty line, valid exactly when the checksum is zero.
    WriteAll(file_, std::string(4, '\0'));
    std::string line = "stale", output;
    EXPECT_TRUE(LoadCapturing(line, output));
    EXPECT_EQ(line, "");
    WriteAll(file_, std::string("junkjun") + std::string(4, '\0'));
    EXPECT_TRUE(LoadCapturing(line, output));
    EXPECT_EQ(output, "");

    // 1 to 7 bytes between the last whole block and the checksum are ignored.
    const std::string good = TScoresTable().EncodeToBytes("7\t0\t30\t");
    for (int extra = 1; extra <= 7; ++extra) {
        WriteAll(file_,
                 good.substr(0, 8) + std::string(static_cast<std::size_t>(extra), '#') + good.substr(8));
        EXPECT_TRUE(LoadCapturing(line, output)) << extra;
        EXPECT_EQ(line, "7\t0\t30\t");
    }
}

TEST_F(ScoresTableTest, FailedSavesReturnFalseAndKeepTheOldFile) {
    ASSERT_TRUE(TScoresTable().Save(file_, ProgressLine(4, 100)));
    const std::string old = ReadAll(file_);

    // The folder does not exist: its "parent" is a regular file.
    EXPECT_FALSE(TScoresTable().Save((fs::path(file_) / "state.dat").string(), ProgressLine(5, 1)));
    // The target is a folder, so the rename fails.
    fs::create_directory(dir_ / "taken");
    EXPECT_FALSE(TScoresTable().Save((dir_ / "taken").string(), ProgressLine(5, 1)));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
    fs::remove(dir_ / "taken");
    // Too long for a state file.
    EXPECT_FALSE(TScoresTable().Save(file_, std::string(TScoresTable::kMaxLineLength + 1, '1')));
    EXPECT_TRUE(TScoresTable().EncodeToBytes(std::string(TScoresTable::kMaxLineLength + 1, '1')).empty());

    // The disk refuses the data (a file size limit makes every write fail), in a child process.
    GW_FORK_OR_SKIP(child);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(TScoresTable().Save(file_, ProgressLine(6, 2)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save reported success although no write could succeed";

    EXPECT_EQ(ReadAll(file_), old);
    EXPECT_EQ(StrayFiles(), 0);
    std::string line;
    EXPECT_TRUE(TScoresTable().Load(file_, line));
    EXPECT_EQ(line, ProgressLine(4, 100));
}

// A child saves two lines in turn until it is killed; whenever that happens, the file must load
// as one of the two lines, never as garbage or not at all.
TEST_F(ScoresTableTest, SaveKilledAtAnyMomentLeavesOldOrNewContent) {
    const std::string a = ProgressLine(2, 7);
    const std::string b = ProgressLine(9, 123) + "and a longer tail";
    ASSERT_TRUE(TScoresTable().Save(file_, a));
    int sawB = 0;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        GW_FORK_OR_SKIP(child);
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1) ::_exit(3);
            for (unsigned i = 0;; ++i) TScoresTable().Save(file_, i % 2 ? a : b);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>((round * 733) % 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::string line, output;
        EXPECT_TRUE(LoadCapturing(line, output)) << "round " << round << ": " << output;
        EXPECT_TRUE(line == a || line == b) << "round " << round;
        sawB += line == b;
    }
    EXPECT_GT(sawB, 0) << "no save ever finished before the kill";
}

TEST(ScoresTableKey, ComesFromTheBuildSetting) {
    const std::string line = "1\t1\t45\t";
    const std::string file = TScoresTable().EncodeToBytes(line);
    std::uint8_t plain[16];
    ASSERT_EQ(DesDecipher(reinterpret_cast<const std::uint8_t*>(file.data()), 8, plain, 16,
                          reinterpret_cast<const std::uint8_t*>(settings::kStateKey)),
              7);
    EXPECT_EQ(std::string(plain, plain + 7), line);
}

}  // namespace
}  // namespace gw::storage
