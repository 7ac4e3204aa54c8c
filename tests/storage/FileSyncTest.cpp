// Replacing a file: the result is true to what is on disk, and the leftovers of killed saves go.
#include "storage/FileSync.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <span>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FileSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = gwtest::FreshTempFolder("filesync");
        file_ = (dir_ / "state.dat").string();
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string file_;
};

// A folder the program may write but not read (mode 300): the rename succeeds but the folder cannot be
// opened to sync it. The save runs in a child process; as root the child drops to an ordinary user,
// for whom the mode holds.
TEST_F(FileSyncTest, SaveIntoAWriteOnlyFolderReportsTheNewContent) {
    ASSERT_TRUE(gw::storage::WriteFileAtomically(file_, "old line"));
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(file_.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::owner_exec);
    const pid_t child = ::fork();
    if (child < 0 && errno == ENOSYS) {
        fs::permissions(dir_, fs::perms::owner_all);
        GTEST_SKIP() << "this system has no child processes";
    }
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        ::_exit(gw::storage::WriteFileAtomically(file_, "new line") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(dir_, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop to an ordinary user";
    const std::string now = gwtest::ReadAll(file_);
    EXPECT_EQ(now, "new line");
    EXPECT_EQ(WEXITSTATUS(status) == 0, now == "new line") << "the result must say what the file holds";
}

TEST_F(FileSyncTest, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
    // A process that has ended: its pid names the leftovers of a save killed before its rename.
    const pid_t gone = ::fork();
    if (gone < 0 && errno == ENOSYS) GTEST_SKIP() << "this system has no child processes";
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    const fs::path leftovers[] = {dir_ / ("state.dat.tmp." + dead + ".0"),
                                  dir_ / ("state.dat.tmp." + dead + ".17")};
    // A save in progress in a live process, and files that are not temporary files of this one.
    const fs::path kept[] = {dir_ / ("state.dat.tmp." + alive + ".3"),
                             dir_ / ("other.dat.tmp." + dead + ".0"), dir_ / "state.dat.tmp.notes"};
    for (const auto& list : {std::span<const fs::path>(leftovers), std::span<const fs::path>(kept)})
        for (const fs::path& p : list) gwtest::WriteAll(p, "partial");

    ASSERT_TRUE(gw::storage::WriteFileAtomically(file_, "line"));
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(gwtest::ReadAll(file_), "line");
}

}  // namespace
