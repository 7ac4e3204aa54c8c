// The results store for a service on many machines: PostgreSQL, reached through libpqxx.
#include <pqxx/pqxx>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ConnectionPool.h"
#include "Store.h"

namespace gw::server {
namespace {

// Run at each start of the service. IF NOT EXISTS leaves an existing table as it is, so a column
// changed here does not reach a store already made. `best` holds one row per name, and the board's
// indexes list the same columns and collation as the ORDER BY of the board queries, which is what
// lets PostgreSQL read a page in index order. In `runs`, `data` and `play` are null for a refused
// run.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS results (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    total INTEGER NOT NULL,
    received BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS results_repeat ON results (name, total, received);
CREATE TABLE IF NOT EXISTS best (
    name TEXT PRIMARY KEY,
    total INTEGER NOT NULL,
    reached BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_order ON best (total, reached, name COLLATE "C");
CREATE TABLE IF NOT EXISTS best_counts (
    total INTEGER PRIMARY KEY,
    names BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS best_verified (
    name TEXT PRIMARY KEY,
    total INTEGER NOT NULL,
    reached BIGINT NOT NULL,
    levels TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_verified_order ON best_verified (total, reached, name COLLATE "C");
CREATE TABLE IF NOT EXISTS uploads (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    day TEXT NOT NULL,
    received BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
    id BIGSERIAL PRIMARY KEY,
    upload BIGINT NOT NULL,
    part TEXT NOT NULL,
    level INTEGER NOT NULL,
    time_ms INTEGER NOT NULL,
    verified BOOLEAN NOT NULL,
    reason TEXT NOT NULL,
    name TEXT NOT NULL,
    day TEXT NOT NULL,
    received BIGINT NOT NULL,
    data BYTEA,
    play BIGINT
);
CREATE INDEX IF NOT EXISTS runs_upload ON runs (upload);
CREATE INDEX IF NOT EXISTS runs_name ON runs (name, day);
CREATE INDEX IF NOT EXISTS runs_daily ON runs (day, time_ms, id) WHERE verified AND day <> '';
CREATE INDEX IF NOT EXISTS runs_same ON runs (level, time_ms) WHERE verified;
-- A verified run sent again in a later upload under its name: it belongs to that upload too.
CREATE TABLE IF NOT EXISTS upload_runs (
    upload BIGINT NOT NULL,
    run BIGINT NOT NULL,
    part TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS upload_runs_upload ON upload_runs (upload);
)sql";

// A run file as bytea's hex input form, sent as a text parameter.
std::string HexBytes(const std::string& bytes) {
    // Two digits per byte after the \x prefix: the bytes 0x41 0xFF become \x41ff.
    static const char kDigits[] = "0123456789abcdef";
    std::string hex = "\\x";
    hex.reserve(2 + 2 * bytes.size());
    for (const char c : bytes) {
        // Unsigned, so that the shift gives an index from 0 to 15; a negative char would index
        // before the table.
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The names of each best total, kept beside the board so that ranks and the start of a deep page are
// sums over at most 10,001 rows instead of counts over every name. Filled once for a store made
// before the table existed.
constexpr const char* kFillCounts = R"sql(
INSERT INTO best_counts (total, names)
SELECT total, COUNT(*) FROM best
WHERE NOT EXISTS (SELECT 1 FROM best_counts)
GROUP BY total
)sql";

// One server connection, opened again on the next request after it broke.
class Connection {
public:
    // Opens at once, so an unreachable server shows when the store is made and not at the first
    // request.
    Connection(std::string address, int lockTimeoutMs)
        : address_(std::move(address)), lockTimeoutMs_(lockTimeoutMs) {
        Open();
    }

    pqxx::connection& Get() {
        // Empty after Drop, or closed since its last use: either way a new session is opened with
        // the same address and time limits.
        if (!connection_ || !connection_->is_open()) Open();
        return *connection_;
    }
    // Only the session goes. This object returns to the pool as usual, so the pool keeps its size
    // and the next borrower reconnects.
    void Drop() { connection_.reset(); }

private:
    void Open() {
        connection_ = std::make_unique<pqxx::connection>(address_);
        connection_->set_client_encoding("UTF8");
        // A writer that waits this long for a lock gives up, and the server answers 503.
        pqxx::nontransaction setup(*connection_);
        // SET takes no bound parameters, so the number is written into the text; it comes from the
        // store's options, not from a request. Both settings belong to the session, which is why
        // Open repeats them for every new one.
        setup.exec0("SET lock_timeout = " + std::to_string(lockTimeoutMs_));
        // Four times the lock limit, so a statement blocked on a lock meets the lock limit first:
        // with 500 ms for locks, a whole statement gets 2000 ms.
        setup.exec0("SET statement_timeout = " + std::to_string(4 * lockTimeoutMs_));
    }

    // Kept with the time limit below for reopening after a break.
    std::string address_;
    int lockTimeoutMs_;
    std::unique_ptr<pqxx::connection> connection_;
};

// Each public call hands its work to Run as a function, which borrows a connection, opens one
// transaction on it and returns plain values. Submit keeps three tables in step: `results` logs
// what came in, `best` holds each name's lowest total, and `best_counts` holds how many names have
// each total. Ranks and deep pages rely on those counts, so any change to `best` must change
// `best_counts` in the same transaction. Writers order themselves with advisory locks that end
// with their transaction.
class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& address, const StoreOptions& options) {
        try {
            // At least one connection is made even when the options ask for none, since Borrow
            // would otherwise wait forever.
            for (int i = 0; i < std::max(1, options.connections); ++i) {
                auto c = std::make_unique<Connection>(address, options.lockTimeoutMs);
                // The first connection prepares the tables for all the others; the lock is held
                // until the commit, so a second server waits and then finds them there.
                if (i == 0) {
                    pqxx::work w(c->Get());
                    // Two servers starting at once must not both create the tables.
                    w.exec("SELECT pg_advisory_xact_lock(7421001)");
                    w.exec0(kSchema);
                    w.exec0(kFillCounts);
                    w.commit();
                }
                pool_.Add(std::move(c));
            }
        } catch (const pqxx::failure& e) {
            // Turned into a standard exception, so the caller opening the store need not know
            // libpqxx.
            throw std::runtime_error(std::string("cannot open the PostgreSQL store: ") + e.what());
        }
    }

    SubmitOutcome Submit(std::string_view nameView, int total, Millis now, bool isVerified,
                         const std::vector<LevelRun>& verified) override {
        const std::string name(nameView);
        const std::string levels = LevelRunsText(verified);
        return Run([&](pqxx::connection& c) {
            pqxx::work w(c);
            // Results with the same name wait for each other, so two copies of one result sent at
            // the same moment cannot both miss the other and both be stored.
            w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", name);
            SubmitOutcome outcome;
            // The window is open at its old end and closed at `now`: a result received exactly
            // kRepeatWindow ago no longer counts as a repeat, nor does one stamped later than
            // `now`.
            const pqxx::result repeat = w.exec_params(
                "SELECT 1 FROM results WHERE name = $1 AND total = $2 AND received > $3 AND received <= $4 "
                "LIMIT 1",
                name, total, now - kRepeatWindow, now);
            // Read before the writes below, because the old best tells which count to lower.
            const pqxx::result before = w.exec_params("SELECT total FROM best WHERE name = $1", name);
            std::optional<int> best;
            if (!before.empty()) best = before[0][0].as<int>();
            // A repeat adds no row and changes neither the best nor the counts, but it still gets
            // its rank and may still be recorded as verified.
            if (repeat.empty()) {
                w.exec_params0("INSERT INTO results (name, total, received) VALUES ($1, $2, $3)", name, total,
                               now);
                // Strictly lower: an equal total keeps the time it was first reached, which is
                // what orders names with the same total on the board.
                if (!best || total < *best) {
                    w.exec_params0(
                        "INSERT INTO best (name, total, reached) VALUES ($1, $2, $3) "
                        "ON CONFLICT (name) DO UPDATE SET total = EXCLUDED.total, reached = EXCLUDED.reached",
                        name, total, now);
                    // The lower total's row first, always, so two results never wait for each other's row.
                    w.exec_params0(
                        "INSERT INTO best_counts (total, names) VALUES ($1, 1) "
                        "ON CONFLICT (total) DO UPDATE SET names = best_counts.names + 1",
                        total);
                    // A name seen before moves from one total to another. Going from 120 to 100
                    // adds one at 100 and takes one away at 120, so the sum over all rows stays
                    // the number of names. A row that falls to zero may remain, as it adds nothing
                    // to a sum.
                    if (best)
                        w.exec_params0("UPDATE best_counts SET names = names - 1 WHERE total = $1", *best);
                    // From here on `best` is the name's best including this result, as the rank
                    // below needs it.
                    best = total;
                }
                outcome.stored = true;
            }
            if (isVerified) {
                // The best verified total moves down only; a repeat may still bring the first proof.
                w.exec_params0(
                    "INSERT INTO best_verified (name, total, reached, levels) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (name) DO UPDATE SET total = EXCLUDED.total, reached = EXCLUDED.reached, "
                    "levels = EXCLUDED.levels WHERE EXCLUDED.total < best_verified.total",
                    name, total, now, levels);
            }
            // The name's own best is not a rival.
            const std::int64_t below =
                w.exec_params1("SELECT COALESCE(SUM(names), 0) FROM best_counts WHERE total < $1", total)[0]
                    .as<std::int64_t>();
            // Suppose the bests are 90, 95 and 100, the 95 is this name's own, and 110 is
            // submitted. Three names lie below 110, one of them itself, so the rank is 1 + 3 - 1 =
            // 3. When the result is the new best, *best equals `total` and nothing is taken off.
            outcome.rank = 1 + below - (best && *best < total ? 1 : 0);
            // Read inside the same transaction, so a name added just above is already counted.
            outcome.names = w.exec1("SELECT COALESCE(SUM(names), 0) FROM best_counts")[0].as<std::int64_t>();
            // Makes the writes last and frees the name's lock. Leaving without it, by an
            // exception, rolls everything back.
            w.commit();
            return outcome;
        });
    }

    std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit, bool verifiedOnly) override {
        if (verifiedOnly) return VerifiedBoard(offset, limit);
        return Run([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            std::vector<BoardEntry> entries;
            // A deep page starts at the best total its first name has, found from the kept counts, and
            // steps over only the names with that total before it.
            int from = 0;
            // With 3 names at 100 and 4 at 110, offset 5 finds the running sums 3 and 7. The first
            // sum above 5 is that of 110, which has 7 - 4 = 3 names before it, so the page starts
            // at 110 and skips 5 - 3 = 2 names there.
            std::int64_t skip = offset;
            if (offset > 0) {
                const pqxx::result start = w.exec_params(
                    "SELECT total, upto - names FROM (SELECT total, names, SUM(names) OVER (ORDER BY total) "
                    "AS "
                    "upto FROM best_counts) c WHERE upto > $1 ORDER BY total LIMIT 1",
                    offset);
                // No running sum exceeds the offset, so the page lies past the last name.
                if (start.empty()) return entries;
                from = start[0][0].as<int>();
                skip = offset - start[0][1].as<std::int64_t>();
            }
            // The join asks for the same total as well as the same name: a name with a best of 100
            // and a proof for only 120 is shown as not verified.
            for (const auto& row : w.exec_params(
                     "SELECT b.name, b.total, b.reached, v.levels FROM best b LEFT JOIN best_verified v "
                     "ON v.name = b.name AND v.total = b.total WHERE b.total >= $3 "
                     "ORDER BY b.total, b.reached, b.name COLLATE \"C\" LIMIT $1 OFFSET $2",
                     limit, skip, from)) {
                BoardEntry e;
                e.name = row[0].as<std::string>();
                e.total = row[1].as<int>();
                e.when = row[2].as<std::int64_t>();
                if (!row[3].is_null()) {
                    e.verified = true;
                    e.levels = ParseLevelRuns(row[3].as<std::string>());
                }
                entries.push_back(std::move(e));
            }
            if (!entries.empty()) {
                // The page may begin in the middle of a tie, so the first rank comes from the
                // counts and not from the offset. In the example above the first entry is the
                // sixth name, but it shares rank 1 + 3 = 4 with the others at 110.
                std::int64_t rank = 1 + w.exec_params1(
                                             "SELECT COALESCE(SUM(names), 0) FROM best_counts WHERE "
                                             "total < $1",
                                             entries.front().total)[0]
                                            .as<std::int64_t>();
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    // Equal totals share a rank and the next total takes its position: at offset
                    // 5, a new total at index 2 gets rank 5 + 2 + 1 = 8.
                    if (i > 0 && entries[i].total != entries[i - 1].total)
                        rank = offset + static_cast<std::int64_t>(i) + 1;
                    entries[i].rank = rank;
                }
            }
            w.commit();
            return entries;
        });
    }

    std::int64_t NameCount(bool verifiedOnly) override {
        // There are no kept counts for verified totals, so those rows are counted one by one.
        return Count(verifiedOnly ? "SELECT COUNT(*) FROM best_verified"
                                  : "SELECT COALESCE(SUM(names), 0) FROM best_counts");
    }
    std::int64_t ResultCount() override { return Count("SELECT COUNT(*) FROM results"); }
    // Includes refused runs. A run sent again that only gained a row in `upload_runs` adds nothing
    // here.
    std::int64_t RunCount() override { return Count("SELECT COUNT(*) FROM runs"); }

    // Stores an upload and its runs in one transaction, and writes back into `runs`: each gets its
    // id, and a play already published under another name loses its verified mark and gets a
    // reason. A refused run is stored too, without its bytes, so the upload can be shown in full.
    std::int64_t StoreUpload(std::string_view nameView, std::string_view dayView, Millis now,
                             std::vector<UploadedRun>& runs) override {
        const std::string name(nameView), day(dayView);
        return Run([&](pqxx::connection& c) {
            pqxx::work w(c);
            // Uploads under one name wait for each other, so a retry sent while the first is still
            // being stored finds it.
            w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", "runs " + name);
            const std::int64_t id =
                w.exec_params1("INSERT INTO uploads (name, day, received) VALUES ($1, $2, $3) RETURNING id",
                               name, day, now)[0]
                    .as<std::int64_t>();
            // Uploads of the same level time wait for each other too (in one order, so never for
            // each other in a circle), so of two names sending the same run at once one stores it first
            // and the other finds it.
            std::vector<std::pair<int, std::int32_t>> keys;
            // Refused runs are not compared with stored ones, so they need no lock.
            for (const UploadedRun& run : runs)
                if (run.verified) keys.emplace_back(run.level, run.levelTimeMs);
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            // The form with two integers has a key space of its own in PostgreSQL, so a level and
            // time cannot clash with the hashed names locked above.
            for (const auto& [level, ms] : keys)
                w.exec_params("SELECT pg_advisory_xact_lock($1, $2)", level, ms);
            std::vector<std::int64_t> ids;
            for (UploadedRun& run : runs) {
                // A verified run keeps the name it was first published under: the same play sent
                // again under that name (a retry after a lost answer) keeps its first number, under
                // any other name (a run fetched from /api/runs/ID, re-spelt or re-clocked or not) it is
                // refused.
                if (run.verified) {
                    // `play` goes through the same signed conversion here and in the insert, so
                    // equal values stay equal even where the BIGINT turns negative. The query also
                    // sees rows this transaction has inserted, so the same run given twice in one
                    // upload is found as well.
                    const pqxx::result same = w.exec_params(
                        "SELECT id, name, day FROM runs WHERE level = $1 AND time_ms = $2 AND verified AND "
                        "play = $3 ORDER BY id",
                        run.level, run.levelTimeMs, static_cast<std::int64_t>(run.play));
                    // Ordered by id, so the first row is the earliest and its name is the one that
                    // owns the play.
                    if (!same.empty() && same[0][1].as<std::string>() != name) {
                        run.verified = false;
                        run.reason = kPublishedElsewhere;
                    } else {
                        std::optional<std::int64_t> kept;
                        // Only a row of the same day can stand in for this run. The same play sent
                        // under its own name for another day falls through and gets a row of its
                        // own.
                        for (const auto& row : same)
                            if (row[2].as<std::string>() == day) kept = row[0].as<std::int64_t>();
                        if (kept) {
                            w.exec_params0("INSERT INTO upload_runs (upload, run, part) VALUES ($1, $2, $3)",
                                           id, *kept, run.part);
                            // `ids` must gain one entry for each run, in order, before the loop
                            // moves on, because the ids are matched to the runs by index at the
                            // end.
                            ids.push_back(*kept);
                            continue;
                        }
                    }
                }
                // Tested after the check above, so a run refused there is also stored with null
                // bytes and a null play.
                const std::optional<std::string> data =
                    run.verified ? std::optional<std::string>(HexBytes(run.bytes)) : std::nullopt;
                ids.push_back(
                    w.exec_params1("INSERT INTO runs (upload, part, level, time_ms, verified, reason, "
                                   "name, day, received, data, play) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                                   "$8, $9, $10::bytea, $11) RETURNING id",
                                   id, run.part, run.level, run.levelTimeMs, run.verified, run.reason, name,
                                   day, now, data,
                                   run.verified
                                       ? std::optional<std::int64_t>(static_cast<std::int64_t>(run.play))
                                       : std::nullopt)[0]
                        .as<std::int64_t>());
            }
            w.commit();
            // Handed out only after the commit, so no caller is given the id of a row that was
            // rolled back.
            for (std::size_t i = 0; i < runs.size(); ++i) runs[i].id = ids[i];
            return id;
        });
    }

    std::optional<Upload> FindUpload(std::int64_t id) override {
        return Run([&](pqxx::connection& c) -> std::optional<Upload> {
            pqxx::read_transaction w(c);
            const pqxx::result head =
                w.exec_params("SELECT name, day, received FROM uploads WHERE id = $1", id);
            // An unknown id is an ordinary answer and not a failure.
            if (head.empty()) return std::nullopt;
            Upload upload;
            upload.id = id;
            upload.name = head[0][0].as<std::string>();
            upload.day = head[0][1].as<std::string>();
            upload.received = head[0][2].as<std::int64_t>();
            // The first half gives the runs stored by this upload, the second those it repeated,
            // shown with the part name used this time. ORDER BY 1 sorts both by run id, which for
            // a repeated run is its older number. The bytes are left out; RunBytes fetches them.
            for (const auto& row : w.exec_params(
                     "SELECT id, part, level, time_ms, verified, reason FROM runs WHERE upload = $1 "
                     "UNION ALL SELECT r.id, u.part, r.level, r.time_ms, r.verified, r.reason FROM "
                     "upload_runs u JOIN runs r ON r.id = u.run WHERE u.upload = $1 ORDER BY 1",
                     id)) {
                UploadedRun run;
                run.id = row[0].as<std::int64_t>();
                run.part = row[1].as<std::string>();
                run.level = row[2].as<int>();
                run.levelTimeMs = row[3].as<std::int32_t>();
                run.verified = row[4].as<bool>();
                run.reason = row[5].as<std::string>();
                upload.runs.push_back(std::move(run));
            }
            w.commit();
            return upload;
        });
    }

    std::optional<std::string> RunBytes(std::int64_t runId) override {
        return Run([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::read_transaction w(c);
            // A refused run answers just like an unknown id: there is nothing to hand out.
            const pqxx::result found =
                w.exec_params("SELECT data FROM runs WHERE id = $1 AND verified AND data IS NOT NULL", runId);
            if (found.empty()) return std::nullopt;
            // Turns the text form of bytea back into raw bytes; str() copies them, so they outlive
            // the query's result.
            const pqxx::binarystring data(found[0][0]);
            return data.str();
        });
    }

    std::vector<DailyEntry> Daily(std::string_view dayView, std::int64_t limit) override {
        const std::string day(dayView);
        return Run([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            std::vector<DailyEntry> entries;
            // The conditions repeat those of the partial index runs_daily, so that PostgreSQL can
            // use it. Equal times go by id, the lower first. Runs are listed and not names, so one
            // name may appear several times.
            for (const auto& row : w.exec_params(
                     "SELECT id, name, time_ms, received FROM runs WHERE verified AND day = $1 AND day <> '' "
                     "ORDER BY time_ms, id LIMIT $2",
                     day, limit)) {
                DailyEntry e;
                e.runId = row[0].as<std::int64_t>();
                e.name = row[1].as<std::string>();
                e.levelTimeMs = row[2].as<std::int32_t>();
                e.when = row[3].as<std::int64_t>();
                entries.push_back(std::move(e));
            }
            // Only reads were made, so ending without a commit loses nothing.
            return entries;
        });
    }

private:
    // Ranks by counting, for each row, the verified totals below it: totals of 90, 90 and 100 get
    // ranks 1, 1 and 3. Offset and limit apply directly, without the jump that Leaderboard makes.
    std::vector<BoardEntry> VerifiedBoard(std::int64_t offset, std::int64_t limit) {
        return Run([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            std::vector<BoardEntry> entries;
            for (const auto& row : w.exec_params("SELECT name, total, reached, levels, (SELECT COUNT(*) FROM "
                                                 "best_verified o WHERE o.total < "
                                                 "v.total) FROM best_verified v ORDER BY total, reached, "
                                                 "name COLLATE \"C\" LIMIT $1 OFFSET $2",
                                                 limit, offset)) {
                BoardEntry e;
                e.name = row[0].as<std::string>();
                e.total = row[1].as<int>();
                e.when = row[2].as<std::int64_t>();
                e.verified = true;
                e.levels = ParseLevelRuns(row[3].as<std::string>());
                e.rank = 1 + row[4].as<std::int64_t>();
                entries.push_back(std::move(e));
            }
            return entries;
        });
    }

    // The query must give exactly one row, as exec1 insists on it; a COUNT or a SUM without
    // grouping does so even over an empty table.
    std::int64_t Count(const char* sql) {
        return Run([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            return w.exec1(sql)[0].as<std::int64_t>();
        });
    }

    // Runs one transaction on a pooled connection; a database failure of any kind becomes
    // StoreUnavailable, after the transaction's destructor has rolled it back.
    template <class F>
    std::invoke_result_t<F&, pqxx::connection&> Run(F&& f) {
        // Declared outside the try block, so the connection is still held while a handler runs and
        // goes back to the pool only afterwards.
        auto lease = pool_.Borrow();
        try {
            // Get may reconnect, and a failure there is handled like one in the work itself. The
            // transaction lives inside `f`, so it has ended before a handler starts.
            return f(lease->Get());
        } catch (const pqxx::broken_connection& e) {
            // This handler must come first, since broken_connection is itself a pqxx::failure.
            // Dropping the session here keeps the next borrower from being given the broken one.
            lease->Drop();
            throw StoreUnavailable(std::string("database connection lost: ") + e.what());
        } catch (const pqxx::failure& e) {
            // The session is kept: a lock that timed out or a rejected statement ends the
            // transaction, not the connection.
            throw StoreUnavailable(std::string("database: ") + e.what());
        }
    }

    // The one thing concurrent requests share in this object. Its size limits how many
    // transactions run at once; further requests wait in Borrow.
    ConnectionPool<Connection> pool_;
};

}  // namespace

// NoPostgresStore.cpp defines this same function, so a build links one of the two.
std::unique_ptr<Store> OpenPostgresStore(const std::string& address, const StoreOptions& options) {
    return std::make_unique<PostgresStore>(address, options);
}

}  // namespace gw::server
