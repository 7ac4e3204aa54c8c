// The PostgreSQL test database: a schema of its own in the cluster the fixture started, dropped at the end.
#include <pqxx/pqxx>

#include <cstdlib>
#include <fstream>
#include <random>

#include "TestDatabases.h"

namespace gwtest {
namespace {

// Gives a store test a new PostgreSQL schema and a way to hold one of its tables locked from a
// second connection. MakePostgresDatabase takes the server's address from the file that
// GW_TEST_POSTGRES names, or fills skip and returns null. PostgresDatabase creates the schema when
// built, and its Address puts that schema on the search path, so the store and PostgresHeld find
// the same unqualified table names.
class PostgresHeld : public TestDatabase::Held {
public:
    PostgresHeld(const std::string& address, const std::string& table)
        : connection_(address), work_(connection_) {
        // EXCLUSIVE mode blocks other writers but lets plain SELECTs through.
        work_.exec0("LOCK TABLE " + work_.quote_name(table) + " IN EXCLUSIVE MODE");
    }

private:
    // Declared before work_ so that it is built first and destroyed last; the transaction needs an
    // open connection to roll back.
    pqxx::connection connection_;
    pqxx::work work_;  // rolled back, and the lock released, when destroyed
};

class PostgresDatabase : public TestDatabase {
public:
    PostgresDatabase(std::string base, std::string schema)
        : base_(std::move(base)), schema_(std::move(schema)) {
        pqxx::connection c(base_);
        pqxx::nontransaction w(c);
        w.exec0("CREATE SCHEMA " + schema_);
    }
    ~PostgresDatabase() override {
        // An exception must not leave a destructor; if the drop fails, the schema stays behind.
        try {
            pqxx::connection c(base_);
            pqxx::nontransaction w(c);
            w.exec0("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    // The leading & means base_ must already carry a query part after a question mark.
    std::string Address() const override { return base_ + "&options=-c%20search_path%3D" + schema_; }
    std::unique_ptr<Held> Lock(const std::string& table) override {
        return std::make_unique<PostgresHeld>(Address(), table);
    }

private:
    std::string base_;
    std::string schema_;
};

}  // namespace

std::unique_ptr<TestDatabase> MakePostgresDatabase(std::string& skip) {
    const char* file = std::getenv("GW_TEST_POSTGRES");
    if (!file || !*file) {
        skip = "PostgreSQL store tests skipped: no test cluster for this run";
        return nullptr;
    }
    std::ifstream in(file);
    std::string base;
    std::getline(in, base);
    if (!base.starts_with("postgresql://")) {
        // Other text in the file is passed on as the reason for skipping.
        skip = base.empty() ? "PostgreSQL store tests skipped: the test cluster did not start" : base;
        return nullptr;
    }
    std::random_device random;
    return std::make_unique<PostgresDatabase>(base,
                                              "t" + std::to_string(random()) + std::to_string(random()));
}

}  // namespace gwtest
