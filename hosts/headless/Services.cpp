// Headless clock, wave playback, shell opening, message boxes and file locations, each recorded for tests.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/DataFile.h"
#include "hosts/headless/State.h"

namespace gw::headless {

// The one Backend is built on the first call, which the language makes safe against two threads
// arriving at once. Setters and platform functions all reach the same object through here.
Backend& State() {
    static Backend backend;
    return backend;
}

// The clock is atomic, so the clock functions take no lock, and an advance is a single atomic
// addition that wraps past 32 bits.
void SetClock(std::uint32_t ms) { State().clock = ms; }
void AdvanceClock(std::uint32_t ms) { State().clock += ms; }
void UseRealClock(bool real) { State().realClock = real; }

void SetWaveDuration(std::uint32_t ms) {
    std::lock_guard lock(State().mutex);
    State().waveDuration = ms;
}

void SetDataFolder(const std::string& folder) {
    std::lock_guard lock(State().mutex);
    State().dataFolder = folder;
}

void SetStateFolder(const std::string& folder) {
    std::lock_guard lock(State().mutex);
    State().stateFolder = folder;
}

std::vector<std::string> WavesPlayed() {
    std::lock_guard lock(State().mutex);
    return State().waves;
}

std::vector<ShellRecord> ShellOpens() {
    std::lock_guard lock(State().mutex);
    return State().shellOpens;
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard lock(State().mutex);
    return State().messageBoxes;
}

void SetPostHandler(PostHandler handler) {
    std::lock_guard lock(State().mutex);
    State().postHandler = std::move(handler);
}

// Undelivered queue entries go along with the records. Clearing waveBusy lets the next sound be
// recorded even if the last one would still be playing. Windows, clock, wave duration, folders and
// post handler stay as set.
void ClearRecords() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.queue.clear();
    s.presents.clear();
    s.waves.clear();
    s.waveBusy = false;
    s.shellOpens.clear();
    s.messageBoxes.clear();
}

}  // namespace gw::headless

namespace gw::platform {

using headless::State;

std::uint32_t ClockMs() {
    auto& s = State();
    if (!s.realClock) return s.clock;
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; compare
    // differences, not absolute times.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PlayWave(const char* name) {
    if (!name || !*name) return;
    const std::uint32_t now = ClockMs();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // A sound that is still playing is not interrupted.
    if (s.waveBusy && static_cast<std::int32_t>(s.waveBusyUntil - now) > 0) return;
    s.waves.emplace_back(name);
    s.waveBusy = s.waveDuration > 0;
    // The end time may wrap, which the signed difference above allows for: a start at 0xFFFFFFF0
    // lasting 0x20 ends at 0x10, and at 0xFFFFFFF8 the difference is 0x18, still busy.
    s.waveBusyUntil = now + s.waveDuration;
}

// No network here: as the default, nothing is sent and no answer comes; a test's handler may send.
void HttpPost(const char* address, const char* contentType, std::string body, unsigned, PostDone done) {
    headless::PostHandler handler;
    {
        // The handler is copied under the lock and called after its release, so it may wait for a
        // thread that needs the backend, and a concurrent SetPostHandler cannot destroy the
        // function being run.
        std::lock_guard lock(State().mutex);
        handler = State().postHandler;
    }
    if (handler) {
        handler(address ? address : "", contentType ? contentType : "", std::move(body), std::move(done));
        return;
    }
    // This runs before HttpPost returns, so whatever the callback touches must be ready before the
    // call.
    if (done) done(0, std::string());
}

bool ShellOpen(const char* target, bool maximised) {
    if (!target || !*target) return false;
    std::lock_guard lock(State().mutex);
    State().shellOpens.push_back({target, maximised});
    return true;
}

void ShowMessageBox(const char* text, const char* caption) {
    std::lock_guard lock(State().mutex);
    State().messageBoxes.push_back({text ? text : "", caption ? caption : ""});
}

std::string DataFolder() {
    {
        std::lock_guard lock(State().mutex);
        // A folder that was set is returned as given, with no slash added; both fallbacks below
        // end in one.
        if (!State().dataFolder.empty()) return State().dataFolder;
    }
    std::error_code error;
    // On Linux this link names the running executable: /opt/gw/bin/app gives /opt/gw/bin/data/.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "data/";
    return (program.parent_path() / "data").string() + "/";
}

std::string StateFolder() {
    std::string folder;
    {
        std::lock_guard lock(State().mutex);
        folder = State().stateFolder;
    }
    if (folder.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            folder = std::string(xdg) + "/gatewarden/";
        else if (home && *home)
            folder = std::string(home) + "/.local/share/gatewarden/";
        else
            folder = DataFolder();
    }
    std::error_code error;
    // The error_code form reports failure without throwing, and the path is returned either way.
    std::filesystem::create_directories(folder, error);
    return folder;
}

std::string DataFile(std::string_view name) { return DataFilePath(DataFolder(), name, '/'); }

}  // namespace gw::platform
