// Builds without libpqxx have no PostgreSQL store to test.
#include "TestDatabases.h"

namespace gwtest {

std::unique_ptr<TestDatabase> MakePostgresDatabase(std::string& skip) {
    skip = "PostgreSQL store tests skipped: gwresults was built without libpqxx";
    return nullptr;
}

}  // namespace gwtest
