// The results store: one small interface over the databases that keep the published totals.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gw::results {

// Milliseconds since 1970-01-01 UTC.
using Millis = std::int64_t;

// A result sent again with the same name and total within this time is stored once, so a browser's
// retry or reload does not count twice.
inline constexpr Millis kRepeatWindow = 60'000;

// One line of the leaderboard: a name's best total and when it was first reached.
struct BoardEntry {
    std::int64_t rank = 0;  // 1 + the number of names with a lower best total
    std::string name;       // UTF-8
    int total = 0;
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
    virtual SubmitOutcome Submit(std::string_view name, int total, Millis now) = 0;

    // The leaderboard from position `offset` (0 = best), at most `limit` lines, lowest total first,
    // ties by the earlier time, then by name.
    virtual std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit) = 0;

    // Names on the leaderboard.
    virtual std::int64_t NameCount() = 0;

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

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address, const StoreOptions& options);

}  // namespace gw::results
