// The results store for a service on many machines: PostgreSQL, reached through libpqxx.
#include <pqxx/pqxx>

#include <optional>
#include <string>
#include <type_traits>

#include "ConnectionPool.h"
#include "Store.h"

namespace gw::results {
namespace {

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
)sql";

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
    Connection(std::string address, int lockTimeoutMs)
        : address_(std::move(address)), lockTimeoutMs_(lockTimeoutMs) {
        Open();
    }

    pqxx::connection& Get() {
        if (!connection_ || !connection_->is_open()) Open();
        return *connection_;
    }
    void Drop() { connection_.reset(); }

private:
    void Open() {
        connection_ = std::make_unique<pqxx::connection>(address_);
        connection_->set_client_encoding("UTF8");
        // A writer that waits this long for a lock gives up, and the server answers 503.
        pqxx::nontransaction setup(*connection_);
        setup.exec0("SET lock_timeout = " + std::to_string(lockTimeoutMs_));
        setup.exec0("SET statement_timeout = " + std::to_string(4 * lockTimeoutMs_));
    }

    std::string address_;
    int lockTimeoutMs_;
    std::unique_ptr<pqxx::connection> connection_;
};

class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& address, const StoreOptions& options) {
        try {
            for (int i = 0; i < std::max(1, options.connections); ++i) {
                auto c = std::make_unique<Connection>(address, options.lockTimeoutMs);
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
            throw std::runtime_error(std::string("cannot open the PostgreSQL store: ") + e.what());
        }
    }

    SubmitOutcome Submit(std::string_view nameView, int total, Millis now) override {
        const std::string name(nameView);
        return Run([&](pqxx::connection& c) {
            pqxx::work w(c);
            // Results with the same name wait for each other, so two copies of one result sent at
            // the same moment cannot both miss the other and both be stored.
            w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", name);
            SubmitOutcome outcome;
            const pqxx::result repeat = w.exec_params(
                "SELECT 1 FROM results WHERE name = $1 AND total = $2 AND received > $3 AND received <= $4 "
                "LIMIT 1",
                name, total, now - kRepeatWindow, now);
            const pqxx::result before = w.exec_params("SELECT total FROM best WHERE name = $1", name);
            std::optional<int> best;
            if (!before.empty()) best = before[0][0].as<int>();
            if (repeat.empty()) {
                w.exec_params0("INSERT INTO results (name, total, received) VALUES ($1, $2, $3)", name, total,
                               now);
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
                    if (best)
                        w.exec_params0("UPDATE best_counts SET names = names - 1 WHERE total = $1", *best);
                    best = total;
                }
                outcome.stored = true;
            }
            // The name's own best is not a rival.
            const std::int64_t below =
                w.exec_params1("SELECT COALESCE(SUM(names), 0) FROM best_counts WHERE total < $1", total)[0]
                    .as<std::int64_t>();
            outcome.rank = 1 + below - (best && *best < total ? 1 : 0);
            outcome.names = w.exec1("SELECT COALESCE(SUM(names), 0) FROM best_counts")[0].as<std::int64_t>();
            w.commit();
            return outcome;
        });
    }

    std::vector<BoardEntry> Leaderboard(std::int64_t offset, std::int64_t limit) override {
        return Run([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            std::vector<BoardEntry> entries;
            // A deep page starts at the best total its first name has, found from the kept counts, and
            // steps over only the names with that total before it.
            int from = 0;
            std::int64_t skip = offset;
            if (offset > 0) {
                const pqxx::result start = w.exec_params(
                    "SELECT total, upto - names FROM (SELECT total, names, SUM(names) OVER (ORDER BY total) "
                    "AS "
                    "upto FROM best_counts) c WHERE upto > $1 ORDER BY total LIMIT 1",
                    offset);
                if (start.empty()) return entries;
                from = start[0][0].as<int>();
                skip = offset - start[0][1].as<std::int64_t>();
            }
            for (const auto& row : w.exec_params(
                     "SELECT name, total, reached FROM best WHERE total >= $3 ORDER BY total, reached, name "
                     "COLLATE \"C\" LIMIT $1 OFFSET $2",
                     limit, skip, from)) {
                BoardEntry e;
                e.name = row[0].as<std::string>();
                e.total = row[1].as<int>();
                e.when = row[2].as<std::int64_t>();
                entries.push_back(std::move(e));
            }
            if (!entries.empty()) {
                std::int64_t rank = 1 + w.exec_params1(
                                             "SELECT COALESCE(SUM(names), 0) FROM best_counts WHERE "
                                             "total < $1",
                                             entries.front().total)[0]
                                            .as<std::int64_t>();
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (i > 0 && entries[i].total != entries[i - 1].total)
                        rank = offset + static_cast<std::int64_t>(i) + 1;
                    entries[i].rank = rank;
                }
            }
            w.commit();
            return entries;
        });
    }

    std::int64_t NameCount() override { return Count("SELECT COALESCE(SUM(names), 0) FROM best_counts"); }
    std::int64_t ResultCount() override { return Count("SELECT COUNT(*) FROM results"); }

private:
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
        auto lease = pool_.Borrow();
        try {
            return f(lease->Get());
        } catch (const pqxx::broken_connection& e) {
            lease->Drop();
            throw StoreUnavailable(std::string("database connection lost: ") + e.what());
        } catch (const pqxx::failure& e) {
            throw StoreUnavailable(std::string("database: ") + e.what());
        }
    }

    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& address, const StoreOptions& options) {
    return std::make_unique<PostgresStore>(address, options);
}

}  // namespace gw::results
