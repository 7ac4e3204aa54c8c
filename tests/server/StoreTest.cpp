// The same store tests against SQLite and PostgreSQL: ranking, best totals, repeats, concurrency,
// locks (nothing half-written) and reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <thread>
#include <vector>

#include "Store.h"
#include "TestDatabases.h"
#include "tests/support/TempFolder.h"

namespace {

using gw::server::Millis;
using gw::server::OpenStore;
using gw::server::Store;
using gw::server::StoreOptions;
using gw::server::StoreUnavailable;

constexpr Millis kDay = 1'800'000'000'000;  // some moment in 2027

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            db_ = gwtest::MakeSqliteDatabase(gwtest::FreshTempFolder("store") / "results.sqlite");
        } else {
            std::string skip;
            db_ = gwtest::MakePostgresDatabase(skip);
            if (!db_) GTEST_SKIP() << skip;
        }
    }
    std::unique_ptr<Store> Open(int lockTimeoutMs = 5000) {
        StoreOptions options;
        options.lockTimeoutMs = lockTimeoutMs;
        return OpenStore(db_->Address(), options);
    }
    std::unique_ptr<gwtest::TestDatabase> db_;
};

TEST_P(StoreTest, RanksBestTotalsLowestFirst) {
    auto store = Open();
    EXPECT_EQ(store->NameCount(), 0);
    EXPECT_TRUE(store->Leaderboard(0, 10).empty());

    auto a = store->Submit("Ann", 900, kDay);
    EXPECT_TRUE(a.stored);
    EXPECT_EQ(a.rank, 1);
    EXPECT_EQ(a.names, 1);
    auto b = store->Submit("Bo", 700, kDay + 1000);
    EXPECT_EQ(b.rank, 1);
    EXPECT_EQ(b.names, 2);
    // A worse total later keeps Ann's best; it ranks against the other names' bests.
    auto worse = store->Submit("Ann", 950, kDay + 2000);
    EXPECT_TRUE(worse.stored);
    EXPECT_EQ(worse.rank, 2);
    EXPECT_EQ(worse.names, 2);
    // A tie with Bo shares his rank and is listed after him (reached later).
    store->Submit("Cy", 700, kDay + 3000);
    // A better total replaces the best and its date.
    store->Submit("Dee", 5000, kDay);
    store->Submit("Dee", 10, kDay + 86'400'000);

    const auto board = store->Leaderboard(0, 10);
    ASSERT_EQ(board.size(), 4u);
    const std::pair<const char*, int> expected[] = {{"Dee", 10}, {"Bo", 700}, {"Cy", 700}, {"Ann", 900}};
    const std::int64_t ranks[] = {1, 2, 2, 4};
    for (std::size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(board[i].name, expected[i].first);
        EXPECT_EQ(board[i].total, expected[i].second);
        EXPECT_EQ(board[i].rank, ranks[i]);
    }
    EXPECT_EQ(board[0].when, kDay + 86'400'000);
    EXPECT_EQ(store->ResultCount(), 6);
    EXPECT_EQ(store->NameCount(), 4);

    // A page further down keeps the ranks of the whole board, ties included.
    const auto page = store->Leaderboard(2, 10);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].name, "Cy");
    EXPECT_EQ(page[0].rank, 2);
    EXPECT_EQ(page[1].rank, 4);
}

TEST_P(StoreTest, RepeatWithinAMinuteIsStoredOnce) {
    auto store = Open();
    EXPECT_TRUE(store->Submit("Ann", 900, kDay).stored);
    EXPECT_FALSE(store->Submit("Ann", 900, kDay + 59'999).stored);
    EXPECT_TRUE(store->Submit("Ann", 901, kDay + 1000).stored);  // another total
    EXPECT_TRUE(store->Submit("ann", 900, kDay + 1000).stored);  // another name
    EXPECT_TRUE(store->Submit("Ann", 900, kDay + 60'000).stored);
    EXPECT_EQ(store->ResultCount(), 4);
}

TEST_P(StoreTest, ConcurrentCopiesStoredOnceAndDistinctResultsAllStored) {
    auto store = Open();
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                if (store->Submit("Same", 1234, kDay + i).stored) ++stored;
                store->Submit("n" + std::to_string(t) + "-" + std::to_string(i), 100 + i, kDay + i);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(stored.load(), 1);
    EXPECT_EQ(store->ResultCount(), 161);
    EXPECT_EQ(store->NameCount(), 161);
}

TEST_P(StoreTest, LockedStoreIsUnavailableAndKeepsNothingHalfWritten) {
    auto store = Open(200);
    store->Submit("Ann", 900, kDay);
    {
        // PostgreSQL lets the result row in and then waits on the best table: the whole transaction
        // must go. SQLite waits at the start.
        const auto held = db_->Lock("best");
        EXPECT_THROW(store->Submit("Bo", 800, kDay + 1000), StoreUnavailable);
    }
    EXPECT_EQ(store->ResultCount(), 1);
    EXPECT_EQ(store->NameCount(), 1);
    // The connection that failed serves again once the lock is gone.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(store->Submit("Bo" + std::to_string(i), 800, kDay + 2000).stored);
    EXPECT_EQ(store->ResultCount(), 9);
}

TEST_P(StoreTest, ReopenedStoreHasEverythingAndNamesKeepEveryByte) {
    const std::string names[] = {"", "Zoë €", "'; DROP TABLE results; --", "<b>x</b>", std::string(600, 'x')};
    {
        auto store = Open();
        for (const auto& name : names) store->Submit(name, 42, kDay);
    }
    auto again = Open();
    EXPECT_EQ(again->ResultCount(), 5);
    const auto board = again->Leaderboard(0, 10);
    ASSERT_EQ(board.size(), 5u);
    std::vector<std::string> got;
    for (const auto& e : board) got.push_back(e.name);
    for (const auto& name : names) EXPECT_NE(std::find(got.begin(), got.end(), name), got.end()) << name;
}

TEST_P(StoreTest, EveryPageIsASliceOfTheWholeBoard) {
    auto store = Open();
    // Many ties, so pages start inside runs of one total; some names improve later.
    for (int i = 0; i < 400; ++i)
        store->Submit("n" + std::to_string(i), 100 + (i * 37) % 23, kDay + (i * 101) % 997);
    for (int i = 0; i < 400; i += 9) store->Submit("n" + std::to_string(i), 99 + i % 5, kDay + 5000 + i);
    const auto board = store->Leaderboard(0, 1000);
    ASSERT_EQ(board.size(), 400u);
    for (std::size_t i = 0; i < board.size(); ++i) {
        std::int64_t below = 0;
        for (const auto& e : board) below += e.total < board[i].total;
        EXPECT_EQ(board[i].rank, 1 + below) << i;
        if (i > 0) {
            const auto& a = board[i - 1];
            const auto& b = board[i];
            EXPECT_TRUE(std::tie(a.total, a.when, a.name) < std::tie(b.total, b.when, b.name)) << i;
        }
    }
    for (std::int64_t offset = 0; offset <= 410; offset += 7) {
        const auto page = store->Leaderboard(offset, 10);
        const std::size_t expected = std::min<std::int64_t>(10, std::max<std::int64_t>(0, 400 - offset));
        ASSERT_EQ(page.size(), expected) << offset;
        for (std::size_t k = 0; k < page.size(); ++k) {
            const auto& want = board[static_cast<std::size_t>(offset) + k];
            EXPECT_EQ(page[k].name, want.name) << offset << "+" << k;
            EXPECT_EQ(page[k].rank, want.rank) << offset << "+" << k;
        }
    }
}

// Runs are kept with their upload, a verified one with its bytes (any bytes, NUL included), a refused
// one with its reason only; verified totals have a board of their own and mark the main one; a day's
// challenge lists its verified times best first.
TEST_P(StoreTest, KeepsRunsVerifiedTotalsAndDailyTimes) {
    auto store = Open();
    std::vector<gw::server::UploadedRun> runs(2);
    runs[0].part = "level-01";
    runs[0].level = 1;
    runs[0].levelTimeMs = 12'345;
    runs[0].verified = true;
    runs[0].bytes = std::string("GW\0\xff\x01run", 8);
    runs[1].part = "level-02";
    runs[1].level = 2;
    runs[1].reason = "not a win";
    runs[1].bytes = "dropped";
    const std::int64_t upload = store->StoreUpload("Ann", "", kDay, runs);
    ASSERT_GT(runs[0].id, 0);
    ASSERT_GT(runs[1].id, runs[0].id);
    const auto found = store->FindUpload(upload);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Ann");
    ASSERT_EQ(found->runs.size(), 2u);
    EXPECT_TRUE(found->runs[0].verified);
    EXPECT_EQ(found->runs[0].levelTimeMs, 12'345);
    EXPECT_EQ(found->runs[1].reason, "not a win");
    EXPECT_EQ(store->RunBytes(runs[0].id), runs[0].bytes);
    EXPECT_FALSE(store->RunBytes(runs[1].id));
    EXPECT_FALSE(store->FindUpload(upload + 100));
    EXPECT_EQ(store->RunCount(), 2);
    // The same verified run again under the same name (a retry whose answer was lost, or a later
    // Publish) keeps its number and belongs to the new upload too.
    std::vector<gw::server::UploadedRun> again{runs[0]};
    const std::int64_t later = store->StoreUpload("Ann", "", kDay + 5, again);
    EXPECT_EQ(again[0].id, runs[0].id);
    EXPECT_TRUE(again[0].verified);
    EXPECT_EQ(store->RunCount(), 2);
    const auto laterFound = store->FindUpload(later);
    ASSERT_TRUE(laterFound);
    ASSERT_EQ(laterFound->runs.size(), 1u);
    EXPECT_EQ(laterFound->runs[0].id, runs[0].id);
    EXPECT_EQ(laterFound->runs[0].part, "level-01");
    EXPECT_TRUE(laterFound->runs[0].verified);
    EXPECT_EQ(laterFound->runs[0].levelTimeMs, 12'345);
    // Under another name the same play is refused and kept without them; the first name still has them.
    std::vector<gw::server::UploadedRun> taken{runs[0], runs[0]};
    taken[1].bytes += "x";  // another play of the same level time is its own
    taken[1].play += 1;
    store->StoreUpload("Eve", "", kDay + 6, taken);
    EXPECT_FALSE(taken[0].verified);
    EXPECT_EQ(taken[0].reason, gw::server::kPublishedElsewhere);
    EXPECT_FALSE(store->RunBytes(taken[0].id));
    EXPECT_TRUE(taken[1].verified);
    EXPECT_EQ(store->RunBytes(taken[1].id), taken[1].bytes);
    EXPECT_EQ(store->RunCount(), 4);
    std::vector<gw::server::UploadedRun> retried{runs[0]};
    store->StoreUpload("Ann", "", kDay + 7, retried);
    EXPECT_EQ(retried[0].id, runs[0].id);
    EXPECT_EQ(store->RunCount(), 4);

    const std::vector<gw::server::LevelRun> levels{{1, 12'345, runs[0].id}};
    store->Submit("Ann", 9012, kDay, true, levels);
    store->Submit("Ann", 9000, kDay + 1, false, {});  // a better total without proof
    store->Submit("Bo", 9500, kDay + 2, true, {});
    store->Submit("Bo", 9600, kDay + 3, true, {});  // a worse verified total keeps the better
    const auto board = store->Leaderboard(0, 10);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].name, "Ann");
    EXPECT_FALSE(board[0].verified);  // 9000 is not the verified total
    EXPECT_TRUE(board[1].verified);
    const auto verified = store->Leaderboard(0, 10, true);
    ASSERT_EQ(verified.size(), 2u);
    EXPECT_EQ(store->NameCount(true), 2);
    EXPECT_EQ(verified[0].name, "Ann");
    EXPECT_EQ(verified[0].total, 9012);
    EXPECT_EQ(verified[0].rank, 1);
    ASSERT_EQ(verified[0].levels.size(), 1u);
    EXPECT_EQ(verified[0].levels[0].runId, runs[0].id);
    EXPECT_EQ(verified[1].total, 9500);
    EXPECT_EQ(verified[1].rank, 2);

    for (const auto& [name, ms] : std::vector<std::pair<std::string, int>>{{"Cy", 20'000}, {"Di", 15'000}}) {
        std::vector<gw::server::UploadedRun> daily(1);
        daily[0].level = 3;
        daily[0].levelTimeMs = ms;
        daily[0].verified = true;
        daily[0].bytes = name + " run";
        store->StoreUpload(name, "2027-01-02", kDay, daily);
    }
    const auto day = store->Daily("2027-01-02", 10);
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0].name, "Di");
    EXPECT_EQ(day[1].levelTimeMs, 20'000);
    EXPECT_TRUE(store->Daily("2027-01-03", 10).empty());
    EXPECT_TRUE(store->Daily("", 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
