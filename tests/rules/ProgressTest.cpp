// The progress line: parsing with its range checks and defaults, formatting, and its round trip through
// the desktop's progress store (the enciphered state file).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "rules/Progress.h"
#include "storage/StateFileStore.h"
#include "tests/support/Capture.h"
#include "tests/support/TempFolder.h"

namespace gw::rules {
namespace {

// Checks the progress line in three ways: parsed text against whole expected values, formatted
// text against an exact string, and both again through a state file on disk. WithTimes builds the
// expected values, and time slots it is not given keep their default of 1000. The one-argument
// ParseProgressLine starts from a default Progress, while the two-argument form updates the one
// passed in, so earlier contents matter there. The file tests share a fixture that gives each test
// its own folder.
Progress WithTimes(int level, bool sound, std::initializer_list<int> firstTimes) {
    Progress progress;
    progress.level = level;
    progress.soundOn = sound;
    int i = 0;
    // No bounds check here: a line holds ten times, so pass at most ten.
    for (int time : firstTimes) progress.bestTimes[i++] = time;
    return progress;
}

TEST(ProgressLine, ParsesWithRangeChecksAndDefaults) {
    struct Case {
        const char* what;
        std::string line;
        Progress want;
    };
    // A level outside 1 to 10 becomes 1 and a time outside 0 to 1000 becomes 1000. In
    // "7\t0\t30\t-5\t1001" the 30 stays, while -5 and 1001 both turn into 1000.
    const Case cases[] = {
        {"empty line keeps the defaults", "", Progress{}},
        {"level below the range", "0\t1\t", Progress{}},
        {"example with out-of-range times", "7\t0\t30\t-5\t1001", WithTimes(7, false, {30, 1000, 1000})},
        {"empty first field keeps level 1", "\t0\t12\t", WithTimes(1, false, {12})},
        {"level above the range", "11\t1\t", Progress{}},
        {"every field", "10\t1\t0\t1\t2\t3\t4\t5\t6\t7\t8\t1000\t",
         WithTimes(10, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 1000})},
        {"trailing fields are ignored", "2\t1\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t77\tjunk",
         WithTimes(2, true, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5})},
        {"sound takes any integer", "3\t-7\t", WithTimes(3, true, {})},
        {"leading blanks, sign and trailing junk", "  +4xyz\t 0 \t 9s\t", WithTimes(4, false, {9})},
        {"no digits read as 0", "abc\tx\t", WithTimes(1, false, {})},
        {"empty time fields stay 1000", "5\t1\t\t40\t", WithTimes(5, true, {1000, 40})},
        {"overflowing numbers saturate and fall out of range",
         "99999999999999999999\t99999999999999999999\t99999999999999999999\t-99999999999999999999\t",
         WithTimes(1, true, {1000, 1000})},
        {"2^32 + 5 does not wrap to 5", "4294967301\t1\t4294967301\t", WithTimes(1, true, {1000})},
        {"no tab at all", "6", WithTimes(6, true, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseProgressLine(c.line), c.want);
    }
}

TEST(ProgressLine, FieldsMissingAtTheEndLeaveLevelAndSoundButResetTimes) {
    Progress progress = WithTimes(8, false, {11, 22, 33});
    ParseProgressLine("", progress);  // nothing read: nothing changes
    EXPECT_EQ(progress, WithTimes(8, false, {11, 22, 33}));
    // The two empty fields keep level 8 and sound off. Once a time is read, slots without a field
    // go back to 1000, so 22 and 33 are lost.
    ParseProgressLine("\t\t44\t", progress);
    EXPECT_EQ(progress, WithTimes(8, false, {44}));
}

TEST(ProgressLine, FormatsEveryFieldWithATabAndRoundTrips) {
    Progress progress;
    progress.bestTimes[0] = 45;
    // Level, sound, then ten times; the last field ends with a tab too.
    EXPECT_EQ(FormatProgressLine(progress),
              "1\t1\t45\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t");
    const Progress other = WithTimes(9, false, {0, 999, 3});
    EXPECT_EQ(ParseProgressLine(FormatProgressLine(other)), other);
}

class ProgressFile : public ::testing::Test {
protected:
    using LoadResult = storage::ProgressStore::LoadResult;

    void SetUp() override { folder_ = gwtest::FreshTempFolder("progress"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path() const { return (folder_ / "state.dat").string(); }

    // Saves the line of `progress` through a store at `path`; what its completion said.
    static bool Save(const std::string& path, const Progress& progress) {
        // Stays false if the completion reports failure or never runs. It is read right after Save
        // returns, so the helper relies on the completion being called before then.
        bool kept = false;
        storage::StateFileStore(path).Save(FormatProgressLine(progress), [&kept](bool k) { kept = k; });
        return kept;
    }
    // Loads through a store at Path() into `progress` as the game does: only a loaded line is parsed.
    LoadResult Load(Progress& progress) const {
        std::string line;
        const LoadResult result = storage::StateFileStore(Path()).Load(line);
        if (result == LoadResult::kLoaded) ParseProgressLine(line, progress);
        return result;
    }

    std::filesystem::path folder_;
};

TEST_F(ProgressFile, SavesAndLoadsThroughTheEncipheredStateFile) {
    const Progress saved = WithTimes(4, false, {45, 1000, 7});
    ASSERT_TRUE(Save(Path(), saved));
    // Starts at the defaults, from which the saved level, sound and two of the times differ, so
    // equality shows they came from the file.
    Progress loaded;
    ASSERT_EQ(Load(loaded), LoadResult::kLoaded);
    EXPECT_EQ(loaded, saved);
}

TEST_F(ProgressFile, MissingOrDamagedFileKeepsTheDefaults) {
    Progress progress;
    // Must come before the save below, while the fresh folder still has no state file.
    EXPECT_EQ(Load(progress), LoadResult::kAbsent);
    EXPECT_EQ(progress, Progress{});

    ASSERT_TRUE(Save(Path(), WithTimes(6, false, {1})));
    {
        // Opening with both in and out keeps the existing bytes, so only the fourth one is
        // overwritten. The block closes the stream, which flushes the change before Load reads the
        // file.
        std::fstream file(Path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(3);
        file.put('\x5a');
    }
    gwtest::BeginStdoutCapture();  // the checksum failure prints one line
    EXPECT_EQ(Load(progress), LoadResult::kDamaged);
    gwtest::EndStdoutCapture();
    EXPECT_EQ(progress, Progress{});
}

TEST_F(ProgressFile, SaveIntoAMissingFolderFails) {
    // Nothing creates the "absent" folder, so the file cannot be opened for writing.
    EXPECT_FALSE(Save((folder_ / "absent" / "state.dat").string(), Progress{}));
}

}  // namespace
}  // namespace gw::rules
