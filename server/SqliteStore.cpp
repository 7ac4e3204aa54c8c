// The default results store: one SQLite file in write-ahead-log mode, every commit synced to disk, and
// one writer thread that commits the results arriving together as one transaction.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <string>

#include "ConnectionPool.h"
#include "Store.h"

namespace gw::server {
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
CREATE TABLE IF NOT EXISTS counts (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    names INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS best_verified (
    name TEXT PRIMARY KEY,
    total INTEGER NOT NULL,
    reached INTEGER NOT NULL,
    levels TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_verified_order ON best_verified (total, reached, name);
CREATE TABLE IF NOT EXISTS uploads (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    day TEXT NOT NULL,
    received INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
    id INTEGER PRIMARY KEY,
    upload INTEGER NOT NULL,
    part TEXT NOT NULL,
    level INTEGER NOT NULL,
    time_ms INTEGER NOT NULL,
    verified INTEGER NOT NULL,
    reason TEXT NOT NULL,
    name TEXT NOT NULL,
    day TEXT NOT NULL,
    received INTEGER NOT NULL,
    data BLOB,
    play INTEGER
);
CREATE INDEX IF NOT EXISTS runs_upload ON runs (upload);
CREATE INDEX IF NOT EXISTS runs_name ON runs (name, day);
CREATE INDEX IF NOT EXISTS runs_daily ON runs (day, time_ms, id) WHERE verified = 1 AND day <> '';
CREATE INDEX IF NOT EXISTS runs_same ON runs (level, time_ms) WHERE verified = 1;
-- A verified run sent again in a later upload under its name: it belongs to that upload too.
CREATE TABLE IF NOT EXISTS upload_runs (
    upload INTEGER NOT NULL,
    run INTEGER NOT NULL,
    part TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS upload_runs_upload ON upload_runs (upload);
)sql";

// One open database with its prepared statements, kept for the connection's lifetime.
class Connection {
public:
    Connection(const std::string& path, int lockTimeoutMs) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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
        if (params >= 1)
            sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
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

// How many names have each best total (0 to 10000), for ranks in logarithmic time instead of counting
// rows: a Fenwick tree.
class TotalCounts {
public:
    static constexpr int kTotals = 10001;
    void Clear() {
        tree_.assign(kTotals + 1, 0);
        names_ = 0;
    }
    void Add(int total, std::int64_t delta) {
        names_ += delta;
        for (int i = total + 1; i <= kTotals; i += i & -i) tree_[static_cast<std::size_t>(i)] += delta;
    }
    // Names whose best total is below `total`.
    std::int64_t Below(int total) const {
        std::int64_t sum = 0;
        for (int i = std::min(total, kTotals); i > 0; i -= i & -i) sum += tree_[static_cast<std::size_t>(i)];
        return sum;
    }
    std::int64_t Names() const { return names_; }
    // The best total of the name at position `offset` (0 = the best) and how many names with that
    // total come before it; kTotals when the board is shorter.
    std::pair<int, std::int64_t> At(std::int64_t offset) const {
        int index = 0;
        std::int64_t rest = offset;
        for (int step = 1 << 13; step > 0; step >>= 1) {
            const int next = index + step;
            if (next <= kTotals && tree_[static_cast<std::size_t>(next)] <= rest) {
                index = next;
                rest -= tree_[static_cast<std::size_t>(next)];
            }
        }
        return {index, rest};
    }

private:
    std::vector<std::int64_t> tree_ = std::vector<std::int64_t>(kTotals + 1, 0);
    std::int64_t names_ = 0;
};

// Results waiting for the writer thread, each answered when its batch is committed.
struct Pending {
    std::string_view name;
    int total = 0;
    Millis now = 0;
    bool verified = false;
    std::string levels;  // of a verified total
    // Anything else written in the batch's transaction (an upload's runs) instead of a result.
    std::function<void(Connection&)> job;
    std::promise<SubmitOutcome> done;
};

// Refuses what would not keep results in one lasting file: no name, SQLite's private in-memory and
// temporary databases (":memory:", and "" which is a new temporary file for each connection), a
// file opened read-only, a database that fails its quick check. Throws std::runtime_error.
void CheckUsable(const std::string& path, Connection& c) {
    if (sqlite3_db_readonly(c.db_, "main") == 1) throw std::runtime_error(path + " cannot be written");
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(c.db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        throw std::runtime_error(path + " is not a usable database: " + sqlite3_errmsg(c.db_));
    std::string verdict;
    int rc;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (!verdict.empty()) verdict += "; ";
        if (verdict.size() < 500) verdict += text ? text : "";
    }
    const std::string why = sqlite3_errmsg(c.db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) throw std::runtime_error(path + " is not a usable database: " + why);
    if (verdict != "ok")
        throw std::runtime_error(path + " is damaged (" + verdict +
                                 "); restore it from a backup or move it away to start a new one");
}

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, const StoreOptions& options) : path_(path) {
        if (path.empty() || path == ":memory:" || path.starts_with("file:"))
            throw std::runtime_error("the SQLite store needs a file name, not '" + path + "'");
        const std::filesystem::path file(path);
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        writer_ = std::make_unique<Connection>(path, options.lockTimeoutMs);
        try {
            CheckUsable(path, *writer_);
        } catch (const StoreUnavailable& e) {
            throw std::runtime_error(path + " is not a usable database: " + e.what());
        }
        // Write-ahead logging lets readers go on while the writer commits; FULL syncs every commit, so
        // an answered result survives a crash of the process or of the machine.
        writer_->Exec("PRAGMA journal_mode = WAL");
        writer_->Exec("PRAGMA synchronous = FULL");
        // Checkpoints (copying the log into the database file, with syncs of their own) run on a
        // thread of their own, so a commit never waits behind one.
        writer_->Exec("PRAGMA wal_autocheckpoint = 0");
        writer_->Exec(kSchema);
        checkpointer_ = std::make_unique<Connection>(path, options.lockTimeoutMs);
        for (int i = 0; i < std::max(1, options.connections); ++i) {
            auto c = std::make_unique<Connection>(path, options.lockTimeoutMs);
            c->Exec("PRAGMA synchronous = FULL");
            pool_.Add(std::move(c));
        }
        // The name count that the leaderboard shows, kept in a row of its own because counting the
        // rows of a large table costs milliseconds on every page.
        {
            Transaction transaction(*writer_, "BEGIN IMMEDIATE");
            RefreshCounts();
            SaveNameCount();
            transaction.Commit();
            Publish();
        }
        writerThread_ = std::thread([this] { WriteLoop(); });
        checkpointThread_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStore() override {
        {
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        queued_.notify_one();
        writerThread_.join();
        checkpointWake_.notify_one();
        checkpointThread_.join();
    }

    // The result joins the queue of the one writer thread, which stores everything queued in one
    // transaction with one sync to disk: results that arrive together share the sync's cost.
    SubmitOutcome Submit(std::string_view name, int total, Millis now, bool isVerified,
                         const std::vector<LevelRun>& verified) override {
        if (total < 0 || total >= TotalCounts::kTotals)
            throw std::invalid_argument("total outside 0 to 10000");
        Pending pending;
        pending.name = name;
        pending.total = total;
        pending.now = now;
        pending.verified = isVerified;
        if (isVerified) pending.levels = LevelRunsText(verified);
        return Queue(pending);
    }

    // The upload joins the same queue as the results, so its commit shares their sync to disk.
    std::int64_t StoreUpload(std::string_view name, std::string_view day, Millis now,
                             std::vector<UploadedRun>& runs) override {
        std::int64_t id = 0;
        Pending pending;
        pending.job = [&](Connection& c) {
            sqlite3_stmt* upload =
                c.Statement("INSERT INTO uploads (name, day, received) VALUES (?1, ?2, ?3)");
            sqlite3_bind_text(upload, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(upload, 2, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
            sqlite3_bind_int64(upload, 3, now);
            c.Step(upload);
            id = sqlite3_last_insert_rowid(c.db_);
            for (UploadedRun& run : runs) {
                // A verified run keeps the name it was first published under: the same play sent
                // again under that name (a retry after a lost answer) keeps its first number, under
                // any other name (a run fetched from /api/runs/ID, re-spelt or re-clocked or not) it is
                // refused.
                if (run.verified) {
                    sqlite3_stmt* same = c.Statement(
                        "SELECT id, name, day FROM runs WHERE level = ?1 AND time_ms = ?2 AND verified = 1 "
                        "AND play = ?3 ORDER BY id");
                    sqlite3_bind_int(same, 1, run.level);
                    sqlite3_bind_int(same, 2, run.levelTimeMs);
                    sqlite3_bind_int64(same, 3, static_cast<sqlite3_int64>(run.play));
                    bool first = true, found = false;
                    while (!found && c.Step(same)) {
                        if (first && Text(same, 1) != name) {
                            run.verified = false;
                            run.reason = kPublishedElsewhere;
                            break;
                        }
                        first = false;
                        found = Text(same, 2) == day;
                        if (found) run.id = sqlite3_column_int64(same, 0);
                    }
                    sqlite3_reset(same);
                    if (found) {
                        sqlite3_stmt* link =
                            c.Statement("INSERT INTO upload_runs (upload, run, part) VALUES (?1, ?2, ?3)");
                        sqlite3_bind_int64(link, 1, id);
                        sqlite3_bind_int64(link, 2, run.id);
                        sqlite3_bind_text(link, 3, run.part.data(), static_cast<int>(run.part.size()),
                                          SQLITE_STATIC);
                        c.Step(link);
                        continue;
                    }
                }
                sqlite3_stmt* insert = c.Statement(
                    "INSERT INTO runs (upload, part, level, time_ms, verified, reason, name, day, received, "
                    "data, play) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
                sqlite3_bind_int64(insert, 1, id);
                sqlite3_bind_text(insert, 2, run.part.data(), static_cast<int>(run.part.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int(insert, 3, run.level);
                sqlite3_bind_int(insert, 4, run.levelTimeMs);
                sqlite3_bind_int(insert, 5, run.verified ? 1 : 0);
                sqlite3_bind_text(insert, 6, run.reason.data(), static_cast<int>(run.reason.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_text(insert, 7, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 8, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
                sqlite3_bind_int64(insert, 9, now);
                if (run.verified) {
                    sqlite3_bind_blob(insert, 10, run.bytes.data(), static_cast<int>(run.bytes.size()),
                                      SQLITE_STATIC);
                    sqlite3_bind_int64(insert, 11, static_cast<sqlite3_int64>(run.play));
                }
                c.Step(insert);
                run.id = sqlite3_last_insert_rowid(c.db_);
            }
        };
        Queue(pending);
        return id;
    }

    std::optional<Upload> FindUpload(std::int64_t id) override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        Transaction transaction(*c, "BEGIN");
        sqlite3_stmt* head = c->Statement("SELECT name, day, received FROM uploads WHERE id = ?1");
        sqlite3_bind_int64(head, 1, id);
        if (!c->Step(head)) return std::nullopt;
        Upload upload;
        upload.id = id;
        upload.name = Text(head, 0);
        upload.day = Text(head, 1);
        upload.received = sqlite3_column_int64(head, 2);
        sqlite3_reset(head);
        sqlite3_stmt* runs = c->Statement(
            "SELECT id, part, level, time_ms, verified, reason FROM runs WHERE upload = ?1 UNION ALL "
            "SELECT r.id, u.part, r.level, r.time_ms, r.verified, r.reason FROM upload_runs u JOIN runs r "
            "ON r.id = u.run WHERE u.upload = ?1 ORDER BY 1");
        sqlite3_bind_int64(runs, 1, id);
        while (c->Step(runs)) {
            UploadedRun run;
            run.id = sqlite3_column_int64(runs, 0);
            run.part = Text(runs, 1);
            run.level = sqlite3_column_int(runs, 2);
            run.levelTimeMs = sqlite3_column_int(runs, 3);
            run.verified = sqlite3_column_int(runs, 4) != 0;
            run.reason = Text(runs, 5);
            upload.runs.push_back(std::move(run));
        }
        sqlite3_reset(runs);
        transaction.Commit();
        return upload;
    }

    std::optional<std::string> RunBytes(std::int64_t runId) override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        sqlite3_stmt* find = c->Statement("SELECT data FROM runs WHERE id = ?1 AND verified = 1");
        sqlite3_bind_int64(find, 1, runId);
        if (!c->Step(find)) return std::nullopt;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(find, 0));
        std::string bytes(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(find, 0)));
        sqlite3_reset(find);
        return bytes;
    }

    std::vector<DailyEntry> Daily(std::string_view day, std::int64_t limit) override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        sqlite3_stmt* list = c->Statement(
            "SELECT id, name, time_ms, received FROM runs WHERE verified = 1 AND day = ?1 AND day <> '' "
            "ORDER BY time_ms, id LIMIT ?2");
        sqlite3_bind_text(list, 1, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
        sqlite3_bind_int64(list, 2, limit);
        std::vector<DailyEntry> entries;
        while (c->Step(list)) {
            DailyEntry e;
            e.runId = sqlite3_column_int64(list, 0);
            e.name = Text(list, 1);
            e.levelTimeMs = sqlite3_column_int(list, 2);
            e.when = sqlite3_column_int64(list, 3);
            entries.push_back(std::move(e));
        }
        sqlite3_reset(list);
        return entries;
    }

    std::int64_t RunCount() override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        return c->Count("SELECT COUNT(*) FROM runs");
    }

private:
    static constexpr std::size_t kMaxBatch = 512;

    static std::string Text(sqlite3_stmt* statement, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text ? text : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }

    SubmitOutcome Queue(Pending& pending) {
        auto outcome = pending.done.get_future();
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(&pending);
        }
        queued_.notify_one();
        return outcome.get();
    }

    void CheckpointLoop() {
        std::unique_lock lock(queueMutex_);
        while (!stopping_) {
            checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
            lock.unlock();
            // PASSIVE never waits for the writer or readers; what it cannot copy now waits for next time.
            sqlite3_wal_checkpoint_v2(checkpointer_->db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            lock.lock();
        }
    }

    void WriteLoop() {
        std::vector<Pending*> batch;
        for (;;) {
            {
                std::unique_lock lock(queueMutex_);
                queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, and everything queued is answered
                const std::size_t n = std::min(queue_.size(), kMaxBatch);
                batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
                queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            }
            std::vector<SubmitOutcome> outcomes;
            try {
                CheckInPlace();
                Transaction transaction(*writer_, "BEGIN IMMEDIATE");
                RefreshCounts();
                for (Pending* p : batch) {
                    if (p->job) {
                        p->job(*writer_);
                        outcomes.emplace_back();
                    } else {
                        outcomes.push_back(StoreOne(*p));
                    }
                }
                SaveNameCount();
                // Once more just before the commit: a result committed into a deleted file is lost.
                CheckInPlace();
                transaction.Commit();
                Publish();
            } catch (...) {
                // Rolled back as a whole: none of the batch is stored, and every sender hears so.
                countsValid_ = false;
                for (Pending* p : batch) p->done.set_exception(std::current_exception());
                continue;
            }
            for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value(outcomes[i]);
        }
    }

    // The committed counts, for the readers' pages and ranks.
    void Publish() {
        std::lock_guard lock(publishedMutex_);
        published_ = counts_;
    }

    // Throws StoreUnavailable, now and for good, once the file the store has open is no longer the one
    // at its path (deleted, or another file renamed over it): what is written there would vanish at
    // the next start, so nothing more is taken until an operator restarts the server.
    void CheckInPlace() { CheckInPlace(*writer_); }
    void CheckInPlace(Connection& c) {
        if (!moved_) {
            int hasMoved = 0;
            if (sqlite3_file_control(c.db_, "main", SQLITE_FCNTL_HAS_MOVED, &hasMoved) != SQLITE_OK ||
                hasMoved) {
                if (!moved_.exchange(true))
                    std::fprintf(stderr, "gwresults: %s was deleted or replaced; restart the server\n",
                                 path_.c_str());
            }
        }
        if (moved_) throw StoreUnavailable("the database file was deleted or replaced; restart the server");
    }

    // Reads the best totals' counts again when another connection (another process on the same file)
    // has committed since, or a failed batch left them unsure. Runs inside the write transaction.
    void RefreshCounts() {
        const std::int64_t version = writer_->Count("PRAGMA data_version");
        if (countsValid_ && version == dataVersion_) return;
        counts_.Clear();
        sqlite3_stmt* all = writer_->Statement("SELECT total, COUNT(*) FROM best GROUP BY total");
        while (writer_->Step(all)) {
            const int total = sqlite3_column_int(all, 0);
            if (total >= 0 && total < TotalCounts::kTotals) counts_.Add(total, sqlite3_column_int64(all, 1));
        }
        sqlite3_reset(all);
        dataVersion_ = version;
        countsValid_ = true;
    }

    void SaveNameCount() {
        sqlite3_stmt* save = writer_->Statement("INSERT OR REPLACE INTO counts (id, names) VALUES (1, ?1)");
        sqlite3_bind_int64(save, 1, counts_.Names());
        writer_->Step(save);
    }

    // One result inside the writer's open transaction; results earlier in the same batch count.
    SubmitOutcome StoreOne(const Pending& p) {
        Connection& c = *writer_;
        const std::string_view name = p.name;
        SubmitOutcome outcome;
        sqlite3_stmt* repeat = c.Statement(
            "SELECT 1 FROM results WHERE name = ?1 AND total = ?2 AND received > ?3 AND received <= ?4 LIMIT "
            "1");
        sqlite3_bind_text(repeat, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(repeat, 2, p.total);
        sqlite3_bind_int64(repeat, 3, p.now - kRepeatWindow);
        sqlite3_bind_int64(repeat, 4, p.now);
        const bool repeated = c.Step(repeat);
        sqlite3_reset(repeat);

        sqlite3_stmt* lookup = c.Statement("SELECT total FROM best WHERE name = ?1");
        sqlite3_bind_text(lookup, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        const bool known = c.Step(lookup);
        int best = known ? sqlite3_column_int(lookup, 0) : 0;
        sqlite3_reset(lookup);

        if (!repeated) {
            sqlite3_stmt* insert =
                c.Statement("INSERT INTO results (name, total, received) VALUES (?1, ?2, ?3)");
            sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, p.total);
            sqlite3_bind_int64(insert, 3, p.now);
            c.Step(insert);
            if (!known || p.total < best) {
                sqlite3_stmt* upsert = c.Statement(
                    "INSERT INTO best (name, total, reached) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (name) DO UPDATE SET total = excluded.total, reached = excluded.reached");
                sqlite3_bind_text(upsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
                sqlite3_bind_int(upsert, 2, p.total);
                sqlite3_bind_int64(upsert, 3, p.now);
                c.Step(upsert);
                if (known) counts_.Add(best, -1);
                counts_.Add(p.total, +1);
                best = p.total;
            }
            outcome.stored = true;
        }
        if (p.verified) {
            // The best verified total moves down only; a repeat may still bring the first proof.
            sqlite3_stmt* upsert = c.Statement(
                "INSERT INTO best_verified (name, total, reached, levels) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (name) DO UPDATE SET total = excluded.total, reached = excluded.reached, "
                "levels = excluded.levels WHERE excluded.total < best_verified.total");
            sqlite3_bind_text(upsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, p.total);
            sqlite3_bind_int64(upsert, 3, p.now);
            sqlite3_bind_text(upsert, 4, p.levels.data(), static_cast<int>(p.levels.size()), SQLITE_STATIC);
            c.Step(upsert);
        }
        // The name's own best is not a rival.
        const bool hasBest = known || outcome.stored;
        outcome.rank = 1 + counts_.Below(p.total) - (hasBest && best < p.total ? 1 : 0);
        outcome.names = counts_.Names();
        return outcome;
    }

public:
    // A page costs the same wherever it starts: the kept counts give the best total at `offset` and
    // the position among the names with that total, the index on (total, reached, name) seeks to that
    // total, and only those few names are stepped over; ranks come from the same counts.
    std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit, bool verifiedOnly) override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        if (verifiedOnly) return VerifiedBoard(*c, offset, limit);
        std::pair<int, std::int64_t> start;
        {
            std::lock_guard lock(publishedMutex_);
            start = published_.At(offset);
        }
        std::vector<BoardEntry> entries;
        if (start.first >= TotalCounts::kTotals) return entries;
        Transaction transaction(*c, "BEGIN");
        sqlite3_stmt* page = c->Statement(
            "SELECT b.name, b.total, b.reached, v.levels FROM best b LEFT JOIN best_verified v "
            "ON v.name = b.name AND v.total = b.total WHERE b.total >= ?1 ORDER BY b.total, b.reached, "
            "b.name "
            "LIMIT ?2 OFFSET ?3");
        sqlite3_bind_int(page, 1, start.first);
        sqlite3_bind_int64(page, 2, limit);
        sqlite3_bind_int64(page, 3, start.second);
        while (c->Step(page)) {
            BoardEntry e;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page, 0));
            e.name.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(page, 0)));
            e.total = sqlite3_column_int(page, 1);
            e.when = sqlite3_column_int64(page, 2);
            if (sqlite3_column_type(page, 3) != SQLITE_NULL) {
                e.verified = true;
                e.levels = ParseLevelRuns(Text(page, 3));
            }
            entries.push_back(std::move(e));
        }
        sqlite3_reset(page);
        transaction.Commit();
        std::lock_guard lock(publishedMutex_);
        for (BoardEntry& e : entries) e.rank = 1 + published_.Below(e.total);
        return entries;
    }

    // The verified totals are few beside the board, so their page counts its ranks directly.
    std::vector<BoardEntry> VerifiedBoard(Connection& c, std::int64_t offset, std::int64_t limit) {
        Transaction transaction(c, "BEGIN");
        sqlite3_stmt* page = c.Statement(
            "SELECT name, total, reached, levels FROM best_verified ORDER BY total, reached, name LIMIT ?1 "
            "OFFSET ?2");
        sqlite3_bind_int64(page, 1, limit);
        sqlite3_bind_int64(page, 2, offset);
        std::vector<BoardEntry> entries;
        while (c.Step(page)) {
            BoardEntry e;
            e.name = Text(page, 0);
            e.total = sqlite3_column_int(page, 1);
            e.when = sqlite3_column_int64(page, 2);
            e.verified = true;
            e.levels = ParseLevelRuns(Text(page, 3));
            entries.push_back(std::move(e));
        }
        sqlite3_reset(page);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0 && entries[i].total == entries[i - 1].total) {
                entries[i].rank = entries[i - 1].rank;
                continue;
            }
            sqlite3_stmt* below = c.Statement("SELECT COUNT(*) FROM best_verified WHERE total < ?1");
            sqlite3_bind_int(below, 1, entries[i].total);
            c.Step(below);
            entries[i].rank = 1 + sqlite3_column_int64(below, 0);
            sqlite3_reset(below);
        }
        transaction.Commit();
        return entries;
    }

    std::int64_t NameCount(bool verifiedOnly) override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        if (verifiedOnly) return c->Count("SELECT COUNT(*) FROM best_verified");
        return c->Count("SELECT names FROM counts WHERE id = 1");
    }

    std::int64_t ResultCount() override {
        auto c = pool_.Borrow();
        CheckInPlace(*c);
        return c->Count("SELECT COUNT(*) FROM results");
    }

private:
    std::string path_;
    std::atomic<bool> moved_{false};
    std::unique_ptr<Connection> writer_;  // used by the writer thread only
    std::unique_ptr<Connection> checkpointer_;
    std::thread writerThread_;
    std::thread checkpointThread_;
    std::condition_variable checkpointWake_;
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Pending*> queue_;
    bool stopping_ = false;
    TotalCounts counts_;  // the writer thread's, valid for dataVersion_
    std::mutex publishedMutex_;
    TotalCounts published_;  // counts_ as last committed
    bool countsValid_ = false;
    std::int64_t dataVersion_ = 0;
    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options) {
    return std::make_unique<SqliteStore>(path, options);
}

}  // namespace gw::server
