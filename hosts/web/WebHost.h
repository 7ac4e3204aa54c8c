// The browser host's entries: the program run from the page's callbacks, and progress kept in the
// browser's storage as the desktop's state file.
#pragma once

#include <string>

#include "storage/ProgressStore.h"

namespace gw::engine {
class Program;  // engine/Program.h
}  // namespace gw::engine

namespace gw::web {

// Runs the program that `fresh` makes on the page: once the storage is open, Begin, then AfterEvent
// after every input event and wake-up (with the progress saved whenever it changed), frames timed to
// the engine clock, and after the quit request Finish once the program is ready for it; then the page
// offers to play again, which runs a program `fresh` makes anew (it may drop the old one then). Progress
// is also saved whenever the page is hidden or left. Returns at once; the browser's callbacks do the
// rest.
void RunProgram(gw::engine::Program& (*fresh)());

// The progress store over the browser's storage. Without storage (OpenStateStorage said so) a load
// finds the progress unreadable, so the program tells the player once at the start, and every save
// reports at once that it was not kept.
class StateStore final : public storage::ProgressStore {
public:
    LoadResult Load(std::string& line) override;
    void Save(const std::string& line, SaveDone done) override;
    // Writes runs/<name> in the storage folder, crash-safe like the state file, and hands it to the
    // browser; `done` (when given) learns whether the browser kept it.
    void SaveRun(const std::string& name, const std::string& bytes, SaveDone done) override;
    bool LoadRun(const std::string& name, std::string& bytes) override;
};

// When the page was opened with ?watch=ADDRESS: fetches that run and shows it in the watch window
// (hosts/web/WebWatch.cpp) instead of starting the game, and returns true.
bool StartWatchFromPage();

// Saves the progress line into the storage's state.dat (the desktop's format and key) and hands the
// browser the file; `done(arg, kept)` runs once the browser has it (true) or has refused it (false).
// Without storage, the player is told once that progress cannot be kept, and every save reports false.
void SaveStateLine(const std::string& line, void (*done)(void* arg, bool kept), void* arg);
// The saved line (false when there is none or it is unreadable).
bool LoadStateLine(std::string& line);

}  // namespace gw::web
