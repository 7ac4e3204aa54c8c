// gwstate: shows, decodes and encodes the game's progress file (state.dat) from the command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Progress.h"
#include "rules/Recorder.h"
#include "rules/Replay.h"
#include "fileread/FileRead.h"
#include "storage/ProgressStore.h"
#include "storage/TScoresTable.h"

namespace {

// Lets a user look into a progress file or write one, with main picking one of three commands.
// Show and Decode both get the stored line through ReadProgressLine, which checks the file and
// explains a failure; Show then parses the line and asks KeptRun about each best time, while
// Decode passes the bytes on untouched. Encode goes the other way, from standard input to Save,
// and uses ReadProgressLine only to decide whether an existing file may be replaced. The exit code
// is 0 for success, 1 for a failed command and 2 for wrong usage.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The usage text; on standard output when asked for with --help, else on standard error.
int Usage(std::FILE* to = stderr) {
    std::fputs(
        "usage: gwstate show FILE | gwstate decode FILE | gwstate encode [--force] FILE\n"
        "  show    print level, sound, the ten best times and their total, and whether the run\n"
        "          of each best time is kept (runs/level-NN.gwrun beside FILE, replayed)\n"
        "  decode  write the stored progress line, byte for byte, to standard output\n"
        "  encode  store all bytes of standard input as the progress line in FILE\n"
        "          (--force also replaces a FILE that is damaged or not a state file)\n",
        to);
    // The result is the exit code, so main can return the call directly: help that was asked for
    // is a success, help after a mistake is not.
    return to == stdout ? kOk : kUsage;
}

// Messages go to standard error, so that decode's standard output holds nothing but the stored
// line. The first argument may also name a stream.
void Complain(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "gwstate: %s: %s\n", path.c_str(), what.c_str());
}

// Reads and decodes the state file, saying on standard error why it cannot be used. Never writes.
bool ReadProgressLine(const std::string& path, std::string& line, bool quiet = false) {
    std::string bytes;
    if (!gw::storage::TScoresTable::ReadFileBytes(path, bytes)) {
        std::error_code ec;
        if (quiet) return false;
        // The overload with an error code keeps exists from throwing; the check only picks the
        // wording, since reading has already failed.
        if (!std::filesystem::exists(path, ec)) {
            Complain(path, "no such file");
        } else {
            Complain(path, "not a readable regular file of at most " +
                               std::to_string(gw::storage::TScoresTable::kMaxFileSize) + " bytes");
        }
        return false;
    }
    std::uint32_t stored = 0;
    std::uint32_t computed = 0;
    // Decode fills the line and, for the mismatch message, both checksums. The line is to be used
    // only when the result is kOk.
    switch (gw::storage::TScoresTable().Decode(bytes, line, &stored, &computed)) {
        case gw::storage::TScoresTable::DecodeResult::kOk:
            return true;
        case gw::storage::TScoresTable::DecodeResult::kRefused:
            if (!quiet) Complain(path, "not a state file of this game (damaged, cut short or foreign)");
            return false;
        case gw::storage::TScoresTable::DecodeResult::kChecksumMismatch:
            if (!quiet) {
                Complain(path, "checksum mismatch (stored " + std::to_string(stored) + ", computed " +
                                   std::to_string(computed) + "): damaged, or written with another key");
            }
            return false;
    }
    return false;
}

// Whether the run kept for a level's best time is there and replays to that time.
std::string KeptRun(const std::string& statePath, int level, int seconds) {
    // The runs folder is looked for beside the state file: for save/state.dat and level 3 the path
    // is save/runs/level-03.gwrun, and for a bare state.dat it is relative to the current folder.
    const std::filesystem::path file = std::filesystem::path(statePath).parent_path() /
                                       gw::storage::ProgressStore::kRunsFolder /
                                       gw::rules::RunRecorder::LevelRunName(level);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return "no run kept";
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!gw::fileread::ReadRegularFile(file.string(), gw::rules::kMaxRunBytes, bytes, &why))
        return "run unreadable: " + why;
    const std::string text(bytes.begin(), bytes.end());
    gw::rules::ReplayResult result;
    const gw::rules::RunRefusal refusal = gw::rules::ReplayFile(text, result);
    // The result is looked at only after the refusal check, since a refused file has not been
    // replayed.
    if (refusal != gw::rules::RunRefusal::kNone)
        return std::string("run refused: ") + gw::rules::RefusalText(refusal);
    if (!result.matches) return "run kept, but it does not replay as recorded";
    // Best times are whole seconds and the run's time is in milliseconds, so the division drops
    // the rest: 61999 ms agrees with a best time of 61 s, 62000 ms does not. The run must also be
    // a won one of this very level.
    if (result.level != level || !result.won || result.levelTimeMs / 1000 != seconds) {
        return "run kept, of another time (" + std::to_string(result.levelTimeMs / 1000) + " s)";
    }
    return "run kept";
}

// Only an unusable state file makes this fail. Whatever KeptRun finds about a run is printed as
// text and leaves the exit code at 0. Each kept run is replayed in full, so the listing does that
// much work for every level with a time.
int Show(const std::string& path) {
    std::string line;
    if (!ReadProgressLine(path, line)) return kFailed;
    const gw::rules::Progress progress = gw::rules::ParseProgressLine(line);
    std::printf("Level: %d\n", progress.level);
    std::printf("Sound: %s\n", progress.soundOn ? "on" : "off");
    std::printf("Best times:\n");
    int total = 0;
    for (int i = 0; i < gw::rules::kLevelCount; ++i) {
        const int time = progress.bestTimes[static_cast<std::size_t>(i)];
        // Levels without a time count too, with kNoTime as their seconds, so the total covers
        // every level from the start.
        total += time;
        if (time == gw::rules::kNoTime) {
            std::printf("  level %2d: none yet (counts as %d s)\n", i + 1, gw::rules::kNoTime);
        } else {
            std::printf("  level %2d: %d s (%s)\n", i + 1, time, KeptRun(path, i + 1, time).c_str());
        }
    }
    std::printf("Total: %d s\n", total);
    return kOk;
}

int Decode(const std::string& path) {
    std::string line;
    if (!ReadProgressLine(path, line)) return kFailed;
    // Written by length and with no line break added, so null bytes survive and the output can be
    // fed back to encode unchanged. The flush is part of the test because a write error may only
    // show up there.
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) {
        Complain("standard output", "write failed");
        return kFailed;
    }
    return kOk;
}

// Reads all of the input before looking at the file, so input that is too long or breaks off
// leaves the existing file untouched.
int Encode(const std::string& path, bool force) {
    std::string line;
    std::vector<char> piece(4096);
    std::size_t got = 0;
    while ((got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0) {
        line.append(piece.data(), got);
        // Checked after every piece, so endless input is stopped at most 4096 bytes past the
        // limit. A line of exactly the maximum length is accepted.
        if (line.size() > gw::storage::TScoresTable::kMaxLineLength) {
            Complain("standard input", "longer than " +
                                           std::to_string(gw::storage::TScoresTable::kMaxLineLength) +
                                           " bytes, too long for a state file");
            return kFailed;
        }
    }
    // fread returns 0 both at the end and on an error; without this check a line cut short by an
    // error would be stored as if complete.
    if (std::ferror(stdin)) {
        Complain("standard input", "read failed");
        return kFailed;
    }

    // A file that exists but does not load may be worth rescuing: replace it only when asked.
    std::error_code ec;
    std::string old;
    // A missing file or one that decodes correctly is written without --force. The quiet read
    // leaves the explaining to the message below, and the old line is not used further.
    if (!force && std::filesystem::exists(path, ec) && !ReadProgressLine(path, old, true)) {
        Complain(path, "exists but is not a valid state file; not replacing it (use --force)");
        return kFailed;
    }
    if (!gw::storage::TScoresTable().Save(path, line)) {
        Complain(path, "could not be written");
        return kFailed;
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") return Usage(stdout);
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    bool force = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The option counts only for encode, before or after the file name; with another command
        // it falls through to the next test and is refused.
        if (arg == "--force" && command == "encode") {
            force = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage();
        } else {
            // A lone "-" also lands here and is taken as a file name, as the test above needs at
            // least two characters.
            files.emplace_back(arg);
        }
    }
    if (files.size() != 1) return Usage();
    if (command == "show") return Show(files[0]);
    if (command == "decode") return Decode(files[0]);
    if (command == "encode") return Encode(files[0], force);
    return Usage();
}
