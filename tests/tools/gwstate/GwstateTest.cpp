// Runs the built gwstate program: round trips through encode and decode, reports, exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/TScoresTable.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using gwtest::ReadAll;
using gwtest::WriteAll;

// Checks the state file tool from outside, with shell redirections feeding its input and catching
// both output streams in files. The fixture gives each test a fresh folder and the path of a state
// file that does not exist yet; every run overwrites the captured streams of the run before.
// Encoded files are also loaded through TScoresTable, so encode and decode cannot pass merely by
// agreeing with each other. Exit code 0 means done, 1 a file that could not be used or written, 2
// a wrong command line, and refusals must leave existing files as they were.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class GwstateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = gwtest::FreshTempFolder("gwstate");
        file_ = dir_ / "state.dat";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs gwstate with `args` (already quoted for the shell) and `input` on standard input.
    Outcome Gwstate(const std::string& args, const std::string& input = "") {
        // Written even when empty, so the program meets the end of its input at once and never
        // waits on the terminal.
        WriteAll(dir_ / "in", input);
        const std::string command = "'" GWSTATE_PATH "' " + args + " <'" + (dir_ / "in").string() + "' >'" +
                                    (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
        const int status = std::system(command.c_str());
        // The shell has ended by now, so both files are complete. A status of -1 stands for a run
        // that did not exit normally.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir_ / "out"), ReadAll(dir_ / "err")};
    }

    std::string File() const { return "'" + file_.string() + "'"; }

    fs::path dir_;
    fs::path file_;
};

TEST_F(GwstateTest, EncodeThenDecodeKeepsEveryByte) {
    std::string bytes;
    // All 256 byte values, among them zero, tab and newline, which could not all travel as a
    // command-line argument; hence standard input.
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    const Outcome encode = Gwstate("encode " + File(), bytes);
    ASSERT_EQ(encode.exitCode, 0) << encode.err;
    EXPECT_EQ(fs::file_size(file_), 264u + 4u);
    std::string line;
    EXPECT_TRUE(gw::storage::TScoresTable().Load(file_.string(), line));
    EXPECT_EQ(line, bytes);

    // Decoding must only read, so the file is compared byte for byte afterwards.
    const std::string before = ReadAll(file_);
    const Outcome decode = Gwstate("decode " + File());
    EXPECT_EQ(decode.exitCode, 0) << decode.err;
    EXPECT_EQ(decode.out, bytes);
    EXPECT_EQ(decode.err, "");
    EXPECT_EQ(ReadAll(file_), before);
}

TEST_F(GwstateTest, ShowPrintsTheProgressInWords) {
    // The fields are the level, the sound switch, then best times from level 1 on. Here -5 and
    // 1001 are out of range and the last seven are absent.
    ASSERT_EQ(Gwstate("encode " + File(), "7\t0\t30\t-5\t1001\t").exitCode, 0);
    const Outcome show = Gwstate("show " + File());
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_NE(show.out.find("Level: 7\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Sound: off\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("level  1: 30 s (no run kept)\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("level  2: none yet"), std::string::npos) << show.out;
    // Each of the nine levels without a usable time counts as 1000: 30 + 9 x 1000 = 9030.
    EXPECT_NE(show.out.find("Total: 9030 s\n"), std::string::npos) << show.out;
}

TEST_F(GwstateTest, ShowSaysWhichBestTimesHaveTheirRunKept) {
    // Level 4's recorded win took 19.1 s; level 8's 13.0 s; level 5's file is damaged.
    ASSERT_EQ(
        Gwstate("encode " + File(), "4\t1\t1000\t1000\t1000\t19\t46\t1000\t1000\t12\t1000\t1000\t").exitCode,
        0);
    // Kept runs are looked for in a runs folder beside the state file, one per level, under names
    // without the corpus suffix.
    fs::create_directories(dir_ / "runs");
    const std::string corpus = GW_RUN_CORPUS_DIR;
    fs::copy_file(corpus + "/level-04-won.gwrun", dir_ / "runs" / "level-04.gwrun");
    std::string damaged = ReadAll(corpus + "/level-05-won.gwrun");
    // One flipped bit leaves the length unchanged, so the checksum is what gives the damage away.
    damaged[200] ^= 4;
    WriteAll(dir_ / "runs" / "level-05.gwrun", damaged);
    fs::copy_file(corpus + "/level-08-won.gwrun", dir_ / "runs" / "level-08.gwrun");
    const Outcome show = Gwstate("show " + File());
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_NE(show.out.find("level  4: 19 s (run kept)\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("level  5: 46 s (run refused: checksum mismatch"), std::string::npos) << show.out;
    // The stored 12 differs from the recording's 13, so the run is reported as belonging to
    // another time; level 4 matches because 19.1 s counts as 19 whole seconds.
    EXPECT_NE(show.out.find("level  8: 12 s (run kept, of another time (13 s))\n"), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("level  1: none yet"), std::string::npos) << show.out;
}

TEST_F(GwstateTest, MissingAndDamagedFilesAreReportedAndLeftAlone) {
    for (const char* command : {"show ", "decode "}) {
        SCOPED_TRACE(command);
        // The second command would otherwise find the damaged file left by the first; removing a
        // file that is absent is no error.
        fs::remove(file_);
        Outcome run = Gwstate(command + File());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("no such file"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(file_));

        WriteAll(file_, "not a state file at all");
        run = Gwstate(command + File());
        EXPECT_EQ(run.exitCode, 1);
        // Nothing may reach standard output on failure, so a script cannot take partial text for
        // progress.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
        EXPECT_EQ(ReadAll(file_), "not a state file at all");
    }
}

TEST_F(GwstateTest, EncodeReplacesADamagedFileOnlyWhenForced) {
    WriteAll(file_, "damaged");
    Outcome run = Gwstate("encode " + File(), "1\t1\t");
    EXPECT_EQ(run.exitCode, 1);
    // The refusal has to name the option that overrides it.
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(file_), "damaged");

    run = Gwstate("encode --force " + File(), "1\t1\t");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string line;
    EXPECT_TRUE(gw::storage::TScoresTable().Load(file_.string(), line));
    EXPECT_EQ(line, "1\t1\t");

    // A valid file is replaced without asking.
    EXPECT_EQ(Gwstate("encode " + File(), "2\t0\t").exitCode, 0);
    // The text differs from the one loaded before, so a stale value in the reused string could not
    // pass.
    EXPECT_TRUE(gw::storage::TScoresTable().Load(file_.string(), line));
    EXPECT_EQ(line, "2\t0\t");

    // A folder that does not exist.
    run = Gwstate("encode '" + (file_ / "x").string() + "'", "1\t");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err, "");
}

TEST_F(GwstateTest, BadArgumentsPrintUsageAndExit2) {
    // In turn: no command, no file, an unknown command, a file too many, the force option where it
    // does not belong, an unknown option, and the force option without a file.
    const std::string cases[] = {"",
                                 "show",
                                 "frobnicate " + File(),
                                 "show " + File() + " " + File(),
                                 "decode --force " + File(),
                                 "show -x " + File(),
                                 "encode --force"};
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const Outcome run = Gwstate(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("usage: gwstate", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // No test step created the file, so its absence shows that a rejected command line wrote
    // nothing there.
    EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
