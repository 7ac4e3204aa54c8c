// The results store: one small interface over the databases that keep the published totals.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gw::server {

// Milliseconds since 1970-01-01 UTC.
using Millis = std::int64_t;

// A result sent again with the same name and total within this time is stored once, so a browser's
// retry or reload does not count twice.
inline constexpr Millis kRepeatWindow = 60'000;

// A level time of a verified total, with the run that reproduced it.
struct LevelRun {
    int level = 0;
    std::int32_t levelTimeMs = 0;
    std::int64_t runId = 0;
};

// One line of the leaderboard: a name's best total and when it was first reached.
struct BoardEntry {
    std::int64_t rank = 0;  // 1 + the number of names with a lower best total
    std::string name;       // UTF-8
    int total = 0;
    Millis when = 0;
    // Every level time of the total was reproduced by replaying its run, or is the untouched 1000;
    // `levels` then names the runs.
    bool verified = false;
    std::vector<LevelRun> levels;
};

// One run of an upload as the server judged it.
struct UploadedRun {
    std::int64_t id = 0;  // the run's number (/api/runs/ID), given when stored
    std::string part;     // the name it was sent under ("level-03"), or empty
    int level = 0;
    std::int32_t levelTimeMs = 0;
    bool verified = false;
    std::string reason;  // why it was refused; empty when verified
    std::string bytes;   // the run file: kept only for a verified run, and not read back with the upload
    // The replayed play's identity (gw::rules::ReplayResult::playHash) of a verified run: a copy of a
    // run spelt or clocked otherwise has the same.
    std::uint64_t play = 0;
};

// Why a verified run is refused when the same play was already published under another name.
inline constexpr std::string_view kPublishedElsewhere = "run already published under another name";

// Runs sent together, as stored.
struct Upload {
    std::int64_t id = 0;
    std::string name;  // UTF-8
    std::string day;   // "YYYY-MM-DD" for a daily challenge, else empty
    Millis received = 0;
    std::vector<UploadedRun> runs;
};

// One verified daily challenge run, for the day's listing.
struct DailyEntry {
    std::int64_t runId = 0;
    std::string name;
    std::int32_t levelTimeMs = 0;
    Millis when = 0;
};

// What storing one result gave.
struct SubmitOutcome {
    bool stored = false;     // false when it repeated a result of the last minute
    std::int64_t rank = 0;   // 1 + the number of other names whose best total is below this total
    std::int64_t names = 0;  // names on the leaderboard after this result
};

// The store cannot take or answer the request just now (locked, full, unreachable); nothing of the
// request was written. The server answers 503.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every operation is one transaction and may be called from many threads at once.
class Store {
public:
    virtual ~Store() = default;

    // Stores a result received at `now` unless the same name and total arrived within kRepeatWindow
    // before; updates the name's best total; returns the rank of `total` among the other names.
    // `verified` holds the level runs of a verified total (none when it is not verified; a verified
    // total of ten untouched levels has none either, so `isVerified` says which): it also updates the
    // name's best verified total.
    virtual SubmitOutcome Submit(std::string_view name, int total, Millis now, bool isVerified = false,
                                 const std::vector<LevelRun>& verified = {}) = 0;

    // The leaderboard from position `offset` (0 = best), at most `limit` lines, lowest total first,
    // ties by the earlier time, then by name; with `verifiedOnly` each name's best verified total.
    virtual std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit,
                                                bool verifiedOnly = false) = 0;

    // Names on the leaderboard (or with a verified total).
    virtual std::int64_t NameCount(bool verifiedOnly = false) = 0;

    // Stores the runs sent together under `name` (and `day` for a daily challenge, else empty) in one
    // transaction; returns the upload's number and gives each run its own. A verified run keeps the
    // name it was first stored under: sent again under that name and day it keeps its first number;
    // under another name it is stored refused, with the reason kPublishedElsewhere.
    virtual std::int64_t StoreUpload(std::string_view name, std::string_view day, Millis now,
                                     std::vector<UploadedRun>& runs) = 0;

    // An upload with its runs (without their bytes), or nothing when there is none with that number.
    virtual std::optional<Upload> FindUpload(std::int64_t id) = 0;

    // The file of a verified run, or nothing.
    virtual std::optional<std::string> RunBytes(std::int64_t runId) = 0;

    // The verified daily challenge runs of `day`, best time first (ties by the earlier upload).
    virtual std::vector<DailyEntry> Daily(std::string_view day, std::int64_t limit) = 0;

    // Runs stored, verified or refused.
    virtual std::int64_t RunCount() = 0;

    // Results stored (every accepted submission, repeats not counted).
    virtual std::int64_t ResultCount() = 0;
};

struct StoreOptions {
    // How long a write waits for a lock held by another writer before giving up with StoreUnavailable.
    int lockTimeoutMs = 5000;
    // Connections kept open (each serves one request at a time).
    int connections = 8;
};

// Opens the store named by `where`: "postgresql://..." (or "postgres://...") for PostgreSQL, anything
// else is a SQLite file, made with its folder if missing. Creates the tables on first use. Throws
// std::runtime_error when the store cannot be opened.
std::unique_ptr<Store> OpenStore(const std::string& where, const StoreOptions& options = {});

// The level runs of a verified total as one line of text ("level:ms:run,..."), as the stores keep it.
std::string LevelRunsText(const std::vector<LevelRun>& levels);
std::vector<LevelRun> ParseLevelRuns(std::string_view text);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address, const StoreOptions& options);

}  // namespace gw::server
