// The SQLite test database: a file, and a second connection that can hold its write lock.
#include <sqlite3.h>

#include <stdexcept>

#include "TestDatabases.h"

namespace gwtest {
namespace {

// Hands tests a SQLite file's path as the store address and, on request, opens a second connection
// whose exclusive transaction holds off writers for as long as the returned object lives.
class SqliteHeld : public TestDatabase::Held {
public:
    explicit SqliteHeld(const std::string& file) {
        // EXCLUSIVE takes the lock at once; a plain BEGIN would put it off until the first
        // statement that touches the database, so writers could still get in after this
        // constructor returned.
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot lock " + file);
    }
    ~SqliteHeld() override {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class SqliteDatabase : public TestDatabase {
public:
    explicit SqliteDatabase(std::filesystem::path file) : file_(std::move(file)) {}
    std::string Address() const override { return file_.string(); }
    std::unique_ptr<Held> Lock(const std::string&) override {
        return std::make_unique<SqliteHeld>(file_.string());
    }

private:
    std::filesystem::path file_;
};

}  // namespace

std::unique_ptr<TestDatabase> MakeSqliteDatabase(const std::filesystem::path& file) {
    return std::make_unique<SqliteDatabase>(file);
}

}  // namespace gwtest
