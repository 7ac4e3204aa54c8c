// Where the progress line is kept between runs: the interface the game rules load and save through.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gw::storage {

// A place that keeps one progress line. Loading is immediate; a save may finish later, on another
// thread or from the host's own event loop, and reports once whether the line was kept.
class ProgressStore {
public:
    enum class LoadResult {
        kLoaded,      // `line` holds the stored line
        kAbsent,      // nothing stored yet: the first save creates it
        kDamaged,     // something is stored but it is not a valid line: the next save replaces it
        kUnreadable,  // something is stored but cannot be read: it is never overwritten, saves fail
    };
    // Called exactly once per Save with whether the line is now durably kept. It may run before Save
    // returns or later on any thread; it must not block.
    using SaveDone = std::function<void(bool kept)>;

    virtual ~ProgressStore() = default;

    // Reads the stored line into `line` (empty unless the result is kLoaded).
    virtual LoadResult Load(std::string& line) = 0;
    // Starts keeping `line` in place of what is stored; `done` learns the outcome.
    virtual void Save(const std::string& line, SaveDone done) = 0;
    // Starts keeping a recorded run's file under `name` (a plain file name such as "last.gwrun") in the
    // runs folder beside the progress, replacing what is there as crash-safely as the progress; `done`,
    // when given, learns the outcome like a save's. A store without such a folder keeps nothing.
    virtual void SaveRun(const std::string& name, const std::string& bytes, SaveDone done);

    // Reads the run kept under `name` into `bytes` (at most 1 MiB); false when none is kept or it cannot
    // be read. Any thread: it never waits for a save under way, which replaces the file whole.
    virtual bool LoadRun(const std::string& name, std::string& bytes);

    // A name SaveRun accepts: letters, digits, '-', '_' and '.', not starting with a dot.
    static bool RunNameValid(const std::string& name);
    static constexpr const char* kRunsFolder = "runs";
    static constexpr std::size_t kMaxRunFileBytes = 1u << 20;
};

// Follows the saves handed to stores: whether any is still under way, and whether the newest one
// (in the order they were started) was kept. Copies share one record, so a completion that arrives
// after its starter is gone still lands.
class SaveTracker {
public:
    // The completion of one more save; pass it to ProgressStore::Save.
    ProgressStore::SaveDone Track();
    // No save is under way.
    bool Settled() const;
    // Blocks until no save is under way. Only for hosts that may block (never under the engine lock:
    // a desktop store's completion needs no lock, but waiting there would stall the frames).
    void WaitSettled() const;
    // Whether the newest finished save was kept; empty before any has finished.
    std::optional<bool> NewestKept() const;

private:
    struct Record {
        mutable std::mutex mutex;
        mutable std::condition_variable settled;
        int underWay = 0;
        std::uint64_t started = 0;
        std::uint64_t newestFinished = 0;  // sequence number of the newest finished save, 0 for none
        bool newestKept = false;
    };
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

}  // namespace gw::storage
