// Runs the built gwsim program: its first line, a few fields of later lines, cursor files, bad arguments,
// and replays of recorded runs with their exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/Crc32.h"

namespace {

// Runs the simulator as a separate process and judges it by its exit code and standard output
// alone. RunGwsim passes a command to the shell and splits the output into lines, which the tests
// mostly compare as raw substrings, so the key order and spacing of the JSON are pinned along with
// the values. Exit code 0 stands for a finished run or a matching replay, 1 for a replay that ends
// otherwise than its file claims, 2 for refused input. Tests assert the line count before
// indexing, because a short output would otherwise be read past its end.
struct GwsimRun {
    int exitCode;
    std::vector<std::string> lines;
};

// The arguments reach the shell unquoted, so paths inside them must hold no spaces or shell
// characters. Standard error is dropped. An exit code of -1 means the shell could not be started
// or did not exit normally.
GwsimRun RunGwsim(const std::string& arguments) {
    const std::string command = std::string(GWSIM_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    GwsimRun run{-1, {}};
    if (pipe == nullptr) return run;
    std::string text;
    char buffer[4096];
    // The pipe is read to its end before pclose, which waits for the program; a long trace could
    // otherwise fill the pipe and block the writer.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Only text ended by a newline becomes a line; an unfinished last line is left out and so
    // shows up as a missing one.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        run.lines.push_back(text.substr(start, end - start));
    }
    return run;
}

bool Has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST(Gwsim, FirstLineHoldsTheLevelAsStartedAndThePlayfield) {
    const GwsimRun run = RunGwsim("--level 1 --seed 5 --ticks 3");
    ASSERT_EQ(run.exitCode, 0);
    // Three ticks give four lines, because the state at the start is printed as tick 0; lines[n]
    // is therefore tick n.
    ASSERT_EQ(run.lines.size(), 4u);
    const std::string& first = run.lines[0];
    // rfind with position 0 can match only at index 0, so this tests the beginning of the line
    // without searching the rest.
    EXPECT_EQ(first.rfind("{\"tick\":0,\"now\":1000,\"cursor\":[397,250],\"level\":1,\"colours\":2,", 0), 0u)
        << first;
    EXPECT_TRUE(Has(first, "\"atoms_per_colour\":3,\"elapsed\":0,\"finished\":false,\"closed\":0,"));
    EXPECT_TRUE(Has(first, "\"playfield\":[7,10,787,490],\"atom_size\":[20,20]"));
    // The 14 x 64 hole is centred on the cursor (397,250): 397 - 7 = 390 and 250 - 32 = 218.
    EXPECT_TRUE(Has(first, "\"vwalls\":[[392,10,10,480,390,218,14,64,true,0]],\"hwalls\":[]"));
    EXPECT_TRUE(Has(first, "\"rooms\":[[7,10,397,490,[[\"v\",0]],0,0,false]]"));
    EXPECT_TRUE(Has(first, "\"atoms\":[[137,130,"));
    EXPECT_FALSE(Has(run.lines[1], "\"playfield\""));
    EXPECT_TRUE(Has(run.lines[1], "{\"tick\":1,\"now\":1025,"));
    // Ticks are 25 ms apart, so three of them with the first not counted make 2 x 25 = 50.
    EXPECT_TRUE(Has(run.lines[3], "\"elapsed\":50,"));  // the first tick adds nothing
    EXPECT_TRUE(Has(run.lines[1], "\"last_cursor\":[397,250]"));
}

TEST(Gwsim, SameSeedSameRunAndTheCursorFileMovesTheHoles) {
    const auto folder = std::filesystem::temp_directory_path() / "gw_gwsim_test";
    std::filesystem::create_directories(folder);
    const auto cursorFile = (folder / "cursor.txt").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program starts. Each entry is a tick and a position; the blank line must be tolerated,
    // and ticks 1, 3 and 4 have no entry.
    std::ofstream(cursorFile) << "2 397 100\n\n5 397 900\n";

    const GwsimRun a = RunGwsim("--level 10 --seed 9 --ticks 6 --cursor " + cursorFile);
    const GwsimRun b = RunGwsim("--level 10 --seed 9 --ticks 6 --cursor " + cursorFile);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.lines, b.lines);
    ASSERT_EQ(a.lines.size(), 7u);
    EXPECT_TRUE(Has(a.lines[1], "\"cursor\":[397,250]"));
    EXPECT_TRUE(Has(a.lines[2], "\"cursor\":[397,100],"));
    // The hole follows the cursor from the same tick on: 100 - 32 = 68.
    EXPECT_TRUE(Has(a.lines[2], "\"vwalls\":[[392,10,10,480,390,68,14,64,true,0]]"));
    // A cursor at 900 would put the hole's top at 868; it stops at 426, where its lower edge 426 +
    // 64 meets the playfield's bottom, 490.
    EXPECT_TRUE(Has(a.lines[5], "\"vwalls\":[[392,10,10,480,390,426,14,64,true,0]]"));
    std::filesystem::remove_all(folder);
}

// Levels 0 and 11 lie just outside the range; the other cases leave out an option or its value,
// give a bad number, an unknown option or an unreadable cursor file.
TEST(Gwsim, BadArgumentsExitWithTwo) {
    for (const char* arguments :
         {"", "--level 1 --seed 1", "--level 0 --seed 1 --ticks 1", "--level 11 --seed 1 --ticks 1",
          "--level 1 --seed x --ticks 1", "--level 1 --seed 1 --ticks -1",
          "--level 1 --seed 1 --ticks 1 --bogus 3", "--level 1 --seed 1 --ticks",
          "--level 1 --seed 1 --ticks 1 --cursor /nonexistent/cursor.txt"}) {
        EXPECT_EQ(RunGwsim(arguments).exitCode, 2) << arguments;
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GwsimReplay, SaysWhetherTheRunEndsAsItsFileSaysAndTracesEveryTick) {
    const std::string won = std::string(GW_RUN_CORPUS_DIR) + "/level-04-won.gwrun";
    const GwsimRun run = RunGwsim("--replay " + won);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    // The time agrees with the tick count: the first of the 765 ticks adds nothing, and 764 x 25 =
    // 19100 ms.
    EXPECT_EQ(run.lines[0].rfind(
                  "{\"level\":4,\"won\":true,\"level_time_ms\":19100,\"ticks\":765,\"final_hash\":\"", 0),
              0u)
        << run.lines[0];
    EXPECT_TRUE(
        Has(run.lines[0], "\"matches\":true,\"file\":{\"won\":true,\"level_time_ms\":19100,\"ticks\":765,"));

    // The state of tick 0 (the level as started) and of every tick, then the outcome.
    const GwsimRun trace = RunGwsim("--replay " + won + " --trace");
    ASSERT_EQ(trace.exitCode, 0);
    // States 0 to 765 make 766 lines, and the outcome follows at index 766, equal to the line
    // printed without the trace.
    ASSERT_EQ(trace.lines.size(), 765u + 2);
    EXPECT_TRUE(Has(trace.lines[0], "{\"tick\":0,"));
    EXPECT_TRUE(Has(trace.lines[0], "\"playfield\":[7,10,787,490]"));
    EXPECT_TRUE(Has(trace.lines[765], "{\"tick\":765,"));
    EXPECT_TRUE(Has(trace.lines[765], "\"finished\":true"));
    EXPECT_EQ(trace.lines[766], run.lines[0]);

    // A footer that claims another final state: read, replayed, and found not to match.
    const auto folder = std::filesystem::temp_directory_path() / "gw_gwsim_replay_test";
    std::filesystem::create_directories(folder);
    std::string bytes = ReadAll(won);
    // The file ends in a four-byte checksum, so size - 5 is the last byte before it. The replay
    // above has already read this file, so it is not empty here.
    bytes[bytes.size() - 5] ^= 1;  // the state hash's last byte
    bytes.resize(bytes.size() - 4);
    // The checksum is computed anew over the changed bytes, so that the file still reads as intact
    // and only the replay can expose the claim; that is what separates exit code 1 from 2.
    const std::uint32_t crc = gw::storage::Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    // The checksum is stored lowest byte first: 0x11223344 would be appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    const std::string forged = (folder / "forged.gwrun").string();
    std::ofstream(forged, std::ios::binary) << bytes;
    const GwsimRun mismatch = RunGwsim("--replay " + forged);
    EXPECT_EQ(mismatch.exitCode, 1);
    ASSERT_EQ(mismatch.lines.size(), 1u);
    EXPECT_TRUE(Has(mismatch.lines[0], "\"matches\":false"));

    // Refused files: cut short, not a run, missing, a folder; and a misspelt option.
    const std::string cut = (folder / "cut.gwrun").string();
    std::ofstream(cut, std::ios::binary) << ReadAll(won).substr(0, 120);
    const std::vector<std::string> refused = {
        "--replay " + cut, "--replay " + std::string(GW_RUN_CORPUS_DIR) + "/expected.txt",
        "--replay /nonexistent.gwrun", "--replay " + folder.string(), "--replay " + won + " --tracing"};
    for (const std::string& arguments : refused) {
        EXPECT_EQ(RunGwsim(arguments).exitCode, 2) << arguments;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
