// Real databases for the store tests: a SQLite file, or a fresh schema in the PostgreSQL cluster that
// the test fixture started; either can hold a lock from a second connection.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace gwtest {

class TestDatabase {
public:
    virtual ~TestDatabase() = default;
    // The store address for OpenStore.
    virtual std::string Address() const = 0;
    // A lock from another connection that makes writers of `table` wait until the object is destroyed.
    // SQLite locks the whole file; PostgreSQL just that table, so a write can fail halfway.
    class Held {
    public:
        virtual ~Held() = default;
    };
    virtual std::unique_ptr<Held> Lock(const std::string& table) = 0;
};

std::unique_ptr<TestDatabase> MakeSqliteDatabase(const std::filesystem::path& file);

// A fresh schema in the test cluster, or nullptr with `skip` saying why there is none.
std::unique_ptr<TestDatabase> MakePostgresDatabase(std::string& skip);

}  // namespace gwtest
