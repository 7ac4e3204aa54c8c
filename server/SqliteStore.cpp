// The default results store: one SQLite file in write-ahead-log mode, every commit synced to disk.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "ConnectionPool.h"
#include "Store.h"

namespace gw::results {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS results (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    total INTEGER NOT NULL,
    received INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS results_repeat ON results (name, total, received);
CREATE TABLE IF NOT EXISTS best (
    name TEXT PRIMARY KEY,
    total INTEGER NOT NULL,
    reached INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS best_order ON best (total, reached, name);
)sql";

// One open database with its prepared statements, kept for the connection's lifetime.
class Connection {
public:
    Connection(const std::string& path, int lockTimeoutMs) {
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open " + path + ": " + why);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, lockTimeoutMs);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreUnavailable("database: " + why);
        }
    }

    // The statement for `sql`, prepared once, reset and cleared of bindings.
    sqlite3_stmt* Statement(const char* sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
                Fail();
            it = statements_.emplace(sql, statement).first;
        }
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }

    // Steps a statement; true while it gives rows.
    bool Step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail();
    }

    std::int64_t Count(const char* sql, std::string_view name = {}, int total = 0) {
        sqlite3_stmt* statement = Statement(sql);
        const int params = sqlite3_bind_parameter_count(statement);
        if (params >= 1) sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        if (params >= 2) sqlite3_bind_int(statement, 2, total);
        if (!Step(statement)) Fail();
        const std::int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_reset(statement);
        return value;
    }

    [[noreturn]] void Fail() { throw StoreUnavailable(std::string("database: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_ = nullptr;

private:
    std::map<const char*, sqlite3_stmt*> statements_;
};

// Rolls back the open transaction unless it was committed, so a failure leaves nothing half-written.
class Transaction {
public:
    Transaction(Connection& c, const char* begin) : c_(c) { c_.Exec(begin); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (open_) sqlite3_exec(c_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        c_.Exec("COMMIT");
        open_ = false;
    }

private:
    Connection& c_;
    bool open_ = true;
};

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, const StoreOptions& options) {
        const std::filesystem::path file(path);
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        for (int i = 0; i < std::max(1, options.connections); ++i) {
            auto c = std::make_unique<Connection>(path, options.lockTimeoutMs);
            if (i == 0) {
                // Write-ahead logging lets readers go on while one writer commits; FULL syncs every
                // commit, so an answered result survives a crash of the process or the machine.
                c->Exec("PRAGMA journal_mode = WAL");
                c->Exec(kSchema);
            }
            c->Exec("PRAGMA synchronous = FULL");
            pool_.Add(std::move(c));
        }
    }

    SubmitOutcome Submit(std::string_view name, int total, Millis now) override {
        // One writer at a time in this process, so writers queue here instead of in SQLite's busy
        // handler, which sleeps in steps of up to 100 ms; other processes still meet the busy timeout.
        std::lock_guard writing(writeMutex_);
        auto c = pool_.Borrow();
        Transaction transaction(*c, "BEGIN IMMEDIATE");
        SubmitOutcome outcome;

        sqlite3_stmt* repeat = c->Statement(
            "SELECT 1 FROM results WHERE name = ?1 AND total = ?2 AND received > ?3 AND received <= ?4 LIMIT 1");
        sqlite3_bind_text(repeat, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(repeat, 2, total);
        sqlite3_bind_int64(repeat, 3, now - kRepeatWindow);
        sqlite3_bind_int64(repeat, 4, now);
        const bool repeated = c->Step(repeat);
        sqlite3_reset(repeat);

        if (!repeated) {
            sqlite3_stmt* insert = c->Statement("INSERT INTO results (name, total, received) VALUES (?1, ?2, ?3)");
            sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, total);
            sqlite3_bind_int64(insert, 3, now);
            c->Step(insert);
            sqlite3_stmt* best = c->Statement(
                "INSERT INTO best (name, total, reached) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (name) DO UPDATE SET total = excluded.total, reached = excluded.reached "
                "WHERE excluded.total < best.total");
            sqlite3_bind_text(best, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(best, 2, total);
            sqlite3_bind_int64(best, 3, now);
            c->Step(best);
            outcome.stored = true;
        }
        outcome.rank = 1 + c->Count("SELECT COUNT(*) FROM best WHERE total < ?2 AND name <> ?1", name, total);
        outcome.names = c->Count("SELECT COUNT(*) FROM best");
        transaction.Commit();
        return outcome;
    }

    std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit) override {
        auto c = pool_.Borrow();
        Transaction transaction(*c, "BEGIN");
        std::vector<BoardEntry> entries;
        sqlite3_stmt* page =
            c->Statement("SELECT name, total, reached FROM best ORDER BY total, reached, name LIMIT ?1 OFFSET ?2");
        sqlite3_bind_int64(page, 1, limit);
        sqlite3_bind_int64(page, 2, offset);
        while (c->Step(page)) {
            BoardEntry e;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page, 0));
            e.name.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(page, 0)));
            e.total = sqlite3_column_int(page, 1);
            e.when = sqlite3_column_int64(page, 2);
            entries.push_back(std::move(e));
        }
        sqlite3_reset(page);
        if (!entries.empty()) {
            sqlite3_stmt* below = c->Statement("SELECT COUNT(*) FROM best WHERE total < ?1");
            sqlite3_bind_int(below, 1, entries.front().total);
            if (!c->Step(below)) c->Fail();
            std::int64_t rank = 1 + sqlite3_column_int64(below, 0);
            sqlite3_reset(below);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (i > 0 && entries[i].total != entries[i - 1].total) rank = offset + static_cast<std::int64_t>(i) + 1;
                entries[i].rank = rank;
            }
        }
        transaction.Commit();
        return entries;
    }

    std::int64_t NameCount() override {
        auto c = pool_.Borrow();
        return c->Count("SELECT COUNT(*) FROM best");
    }

    std::int64_t ResultCount() override {
        auto c = pool_.Borrow();
        return c->Count("SELECT COUNT(*) FROM results");
    }

private:
    std::mutex writeMutex_;
    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options) {
    return std::make_unique<SqliteStore>(path, options);
}

}  // namespace gw::results
