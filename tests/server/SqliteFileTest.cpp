// The SQLite store and its file: a file deleted or replaced under a running store takes nothing more
// (every call unavailable until a restart), and a name or file that cannot keep results lastingly
// (none, in memory, a folder, not a database, damaged) is refused when the store opens.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Store.h"
#include "tests/support/TempFolder.h"

namespace {

using gw::server::OpenStore;
using gw::server::StoreUnavailable;

constexpr gw::server::Millis kDay = 1'800'000'000'000;

TEST(SqliteFile, DeletedOrReplacedFileTakesNothingUntilRestart) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        const auto folder = gwtest::FreshTempFolder("sqlitefile");
        const auto file = folder / "results.sqlite";
        {
            auto store = OpenStore(file.string());
            EXPECT_TRUE(store->Submit("Ann", 900, kDay).stored);
            if (replace) {
                // A restored backup moved into place: another file at the same name.
                OpenStore((folder / "other.sqlite").string())->Submit("Old", 500, kDay);
                std::filesystem::rename(folder / "other.sqlite", file);
            } else {
                std::filesystem::remove(file);
            }
            for (int i = 0; i < 3; ++i)
                EXPECT_THROW(store->Submit("Bo" + std::to_string(i), 800, kDay), StoreUnavailable);
            EXPECT_THROW(store->Leaderboard(0, 10), StoreUnavailable);
            EXPECT_THROW(store->NameCount(), StoreUnavailable);
        }
        // The restarted store serves the file now at the path, and the refused results are in no file.
        auto again = OpenStore(file.string());
        EXPECT_EQ(again->ResultCount(), replace ? 1 : 0);
        EXPECT_TRUE(again->Submit("Cy", 700, kDay).stored);
    }
}

TEST(SqliteFile, UnusableNamesAndFilesAreRefusedAtOpen) {
    const auto folder = gwtest::FreshTempFolder("sqlitefile");
    // A store of a few thousand rows, so that damage lands inside its tables and indexes.
    const auto good = folder / "good.sqlite";
    {
        auto store = OpenStore(good.string());
        for (int i = 0; i < 3000; ++i)
            store->Submit("name " + std::to_string(i) + std::string(40, 'x'), i % 9000, kDay);
    }
    const std::string bytes = gwtest::ReadAll(good);
    ASSERT_GT(bytes.size(), 64u * 4096);
    const auto damaged = [&](const char* name, std::size_t at, std::size_t count, char with) {
        std::string copy = bytes;
        copy.replace(at, count, count, with);
        gwtest::WriteAll(folder / name, copy);
        return (folder / name).string();
    };
    std::filesystem::create_directories(folder / "a-folder");
    gwtest::WriteAll(folder / "text.sqlite", "these are not the results you are looking for\n");
    gwtest::WriteAll(folder / "truncated.sqlite", bytes.substr(0, bytes.size() / 2));

    const std::pair<const char*, std::string> cases[] = {
        {"no name", ""},
        {"in memory", ":memory:"},
        {"a URI", "file:results.sqlite?mode=memory"},
        {"a folder", (folder / "a-folder").string()},
        {"not a database", (folder / "text.sqlite").string()},
        {"truncated", (folder / "truncated.sqlite").string()},
        {"a page overwritten", damaged("page.sqlite", 20 * 4096, 4096, '\xff')},
        {"page headers zeroed", damaged("headers.sqlite", 8 * 4096, 16, '\0')},
        {"the root page's cells", damaged("root.sqlite", 4096 + 100, 200, '\x7f')},
    };
    for (const auto& [what, where] : cases) {
        EXPECT_THROW(OpenStore(where), std::runtime_error) << what;
    }
    EXPECT_EQ(OpenStore(good.string())->ResultCount(), 3000);
}

}  // namespace
