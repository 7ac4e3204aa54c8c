// The progress stores on real files: what a load makes of each kind of state file, saves that fail,
// files that cannot be read and are never overwritten, and saves finished on the saving thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/BackgroundStore.h"
#include "storage/StateFileStore.h"
#include "storage/TScoresTable.h"
#include "tests/support/TempFolder.h"

// A build without threads (the wasm build under node, where starting one aborts) defines
// GW_TEST_NO_THREADS; the background store's test skips itself there.
#ifdef GW_TEST_NO_THREADS
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

namespace gw::storage {
namespace {

namespace fs = std::filesystem;
using LoadResult = ProgressStore::LoadResult;

const std::string kLine = "3\t1\t45\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t";

class ProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = gwtest::FreshTempFolder("store");
        path_ = dir_ / "state.dat";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_);
    }

    // Saves through `store` and returns what its completion said (which must come before Save returns).
    static bool SaveNow(ProgressStore& store, const std::string& line) {
        int calls = 0;
        bool kept = false;
        store.Save(line, [&](bool k) {
            ++calls;
            kept = k;
        });
        EXPECT_EQ(calls, 1);
        return kept;
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(ProgressStoreTest, LoadTellsAbsentDamagedAndUnreadableApartAndOnlyUnreadableIsKept) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        LoadResult load;
        bool saveKept;  // and the file then holds the new line
    };
    const Case cases[] = {
        {"absent", [](const fs::path&) {}, LoadResult::kAbsent, true},
        {"valid", [](const fs::path& p) { ASSERT_TRUE(TScoresTable().Save(p.string(), "1\t0\t")); },
         LoadResult::kLoaded, true},
        {"checksum broken", [](const fs::path& p) { gwtest::WriteAll(p, std::string(16, 'x')); },
         LoadResult::kDamaged, true},
        {"too large",
         [](const fs::path& p) { gwtest::WriteAll(p, std::string(TScoresTable::kMaxFileSize + 1, 'x')); },
         LoadResult::kDamaged, true},
        // Something root cannot read either: a folder where the file should be.
        {"folder in its place", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         LoadResult::kUnreadable, false},
        // A link that loops cannot be followed by root either, and a save would replace the link.
        {"looping link", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         LoadResult::kUnreadable, false},
        // Mode 000 stops every user but root; as root the case says nothing and is left out below.
        {"no read permission",
         [](const fs::path& p) {
             ASSERT_TRUE(TScoresTable().Save(p.string(), "9	0	"));
             fs::permissions(p, fs::perms::none);
         },
         LoadResult::kUnreadable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
        fs::remove_all(path_);
        c.make(path_);
        const fs::file_status made = fs::symlink_status(path_);
        if (c.load == LoadResult::kUnreadable && fs::is_regular_file(made) && std::ifstream(path_)) continue;
        StateFileStore store(path_.string());
        std::string line = "left over";
        ::testing::internal::CaptureStdout();  // the checksum message of the damaged file
        EXPECT_EQ(store.Load(line), c.load);
        ::testing::internal::GetCapturedStdout();
        if (c.load == LoadResult::kLoaded) {
            EXPECT_EQ(line, "1\t0\t");
        } else {
            EXPECT_EQ(line, "");
        }

        EXPECT_EQ(SaveNow(store, kLine), c.saveKept);
        std::string saved;
        EXPECT_EQ(TScoresTable().Load(path_.string(), saved), c.saveKept);
        if (c.saveKept) {
            EXPECT_EQ(saved, kLine);
        } else {
            // Untouched: the same kind of thing with the same permissions.
            const fs::file_status after = fs::symlink_status(path_);
            EXPECT_EQ(after.type(), made.type());
            EXPECT_EQ(after.permissions(), made.permissions());
        }
    }
}

TEST_F(ProgressStoreTest, ReplacedFileKeepsItsPermissionsPlusOwnerReadAndWrite) {
    ASSERT_TRUE(TScoresTable().Save(path_.string(), "1\t1\t"));
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
    StateFileStore store(path_.string());
    std::string line;
    ASSERT_EQ(store.Load(line), LoadResult::kLoaded);
    ASSERT_TRUE(SaveNow(store, kLine));
    const fs::perms perms = fs::status(path_).permissions();
    EXPECT_EQ(perms & fs::perms::owner_read, fs::perms::owner_read);
    EXPECT_EQ(perms & fs::perms::owner_write, fs::perms::owner_write);
    EXPECT_EQ(perms & fs::perms::group_read, fs::perms::group_read);
    ASSERT_TRUE(TScoresTable().Load(path_.string(), line));
    EXPECT_EQ(line, kLine);
}

TEST_F(ProgressStoreTest, SaveIntoAMissingFolderFailsAndTheTrackerSaysSo) {
    StateFileStore store((dir_ / "absent" / "state.dat").string());
    SaveTracker saves;
    EXPECT_FALSE(saves.NewestKept().has_value());
    store.Save(kLine, saves.Track());
    EXPECT_TRUE(saves.Settled());
    EXPECT_EQ(saves.NewestKept(), false);
    EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

TEST_F(ProgressStoreTest, TrackerJudgesByTheNewestSaveStartedWhateverOrderTheyFinishIn) {
    struct Case {
        bool firstKept, secondKept;
        bool secondFinishesFirst;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, true, true},
                         Case{true, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.firstKept << c.secondKept << c.secondFinishesFirst);
        SaveTracker saves;
        const auto first = saves.Track();
        const auto second = saves.Track();
        if (c.secondFinishesFirst)
            second(c.secondKept);
        else
            first(c.firstKept);
        EXPECT_FALSE(saves.Settled());
        if (c.secondFinishesFirst)
            first(c.firstKept);
        else
            second(c.secondKept);
        EXPECT_TRUE(saves.Settled());
        EXPECT_EQ(saves.NewestKept(), c.secondKept);
    }
}

// The file store, with each save held until the test lets it go.
class GatedStore final : public ProgressStore {
public:
    explicit GatedStore(const fs::path& path) : file_(path.string()) {}
    LoadResult Load(std::string& line) override { return file_.Load(line); }
    void Save(const std::string& line, SaveDone done) override {
        {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            threads_.push_back(std::this_thread::get_id());
        }
        file_.Save(line, std::move(done));
    }
    void SaveRun(const std::string& name, const std::string& bytes, SaveDone done) override {
        {
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        file_.SaveRun(name, bytes, std::move(done));
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void WaitEntered(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= n; });
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    StateFileStore file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int entered_ = 0;
    std::vector<std::thread::id> threads_;
};

TEST_F(ProgressStoreTest, BackgroundStoreReturnsAtOnceAndSavesInOrderOnItsOwnThread) {
    if (!kThreads) GTEST_SKIP() << "this build has no threads";
    GatedStore gated(path_);
    SaveTracker saves;
    {
        BackgroundStore store(gated);
        std::string line;
        EXPECT_EQ(store.Load(line), LoadResult::kAbsent);
        store.Save("1\t1\t", saves.Track());  // returns while the write is held
        store.Save(kLine, saves.Track());
        store.SaveRun("last.gwrun", "a run", saves.Track());  // after the saves before it
        gated.WaitEntered(1);
        EXPECT_FALSE(saves.Settled());
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_FALSE(fs::exists(dir_ / "runs"));
        gated.Open();
        saves.WaitSettled();
        EXPECT_EQ(saves.NewestKept(), true);
        std::string saved;
        ASSERT_TRUE(TScoresTable().Load(path_.string(), saved));
        EXPECT_EQ(saved, kLine);
        EXPECT_EQ(gwtest::ReadAll(dir_ / "runs" / "last.gwrun"), "a run");

        // A save handed over just before the store goes is still written.
        store.Save("7\t0\t", saves.Track());
    }
    EXPECT_TRUE(saves.Settled());
    std::string saved;
    ASSERT_TRUE(TScoresTable().Load(path_.string(), saved));
    EXPECT_EQ(saved, "7\t0\t");
    for (std::thread::id id : gated.Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ProgressStoreTest, RunsAreKeptInTheirFolderBesideTheStateFileUnderPlainNamesOnly) {
    StateFileStore store(path_.string());
    auto saveRun = [&](const std::string& name, const std::string& bytes) {
        int calls = 0;
        bool kept = false;
        store.SaveRun(name, bytes, [&](bool k) {
            ++calls;
            kept = k;
        });
        EXPECT_EQ(calls, 1);
        return kept;
    };
    EXPECT_TRUE(saveRun("last.gwrun", "first"));  // the folder is made
    EXPECT_TRUE(saveRun("last.gwrun", "second"));
    EXPECT_TRUE(saveRun("level-03.gwrun", "third"));
    EXPECT_EQ(gwtest::ReadAll(dir_ / "runs" / "last.gwrun"), "second");
    EXPECT_EQ(gwtest::ReadAll(dir_ / "runs" / "level-03.gwrun"), "third");
    for (const char* name : {"", ".hidden", "../state.dat", "a/b.gwrun", "a\\b", "run name"}) {
        EXPECT_FALSE(saveRun(name, "x")) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "runs"), fs::directory_iterator()), 2);
    EXPECT_FALSE(fs::exists(path_)) << "a run is no progress";

    // Beside progress that could not be read, nothing is written.
    const fs::path other = dir_ / "other";
    fs::create_directories(other / "state.dat");  // a folder where the file should be
    StateFileStore unreadable((other / "state.dat").string());
    std::string line;
    ASSERT_EQ(unreadable.Load(line), LoadResult::kUnreadable);
    bool kept = true;
    unreadable.SaveRun("last.gwrun", "x", [&](bool k) { kept = k; });
    EXPECT_FALSE(kept);
    EXPECT_FALSE(fs::exists(other / "runs"));
}

}  // namespace
}  // namespace gw::storage
