// The state file on Windows: replacing an existing file, and a file held open by another program.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "storage/TScoresTable.h"

namespace {

namespace fs = std::filesystem;

// Every field ends in a tab, the last one too: level 3 and time 40 give 3, 1, 40 and then nine
// times 1000.
std::string ProgressLine(int level, int firstTime) {
    std::string line = std::to_string(level) + "\t1\t" + std::to_string(firstTime) + "\t";
    for (int i = 0; i < 9; ++i) line += "1000\t";
    return line;
}

// Binary mode keeps line endings untranslated, so the comparison is byte for byte. A file that
// cannot be opened reads as empty.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts with an empty folder. The process id keeps simultaneous runs apart, and SetUp
// also clears what an earlier process with the same id left.
class WindowsStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gw_wine_storage_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "state.dat").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Counts every entry, so a leftover temporary file beside state.dat would make it 2.
    int FilesInFolder() const {
        return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
    std::string file_;
};

// The two lines differ, so loading shows which save the file holds.
TEST_F(WindowsStateFile, SavingAgainReplacesTheFileAndLeavesNoTemporaryBehind) {
    ASSERT_TRUE(gw::storage::TScoresTable().Save(file_, ProgressLine(3, 40)));
    ASSERT_TRUE(gw::storage::TScoresTable().Save(file_, ProgressLine(7, 12)));
    std::string line;
    ASSERT_TRUE(gw::storage::TScoresTable().Load(file_, line));
    EXPECT_EQ(line, ProgressLine(7, 12));
    EXPECT_EQ(FilesInFolder(), 1);
}

// Another program (a virus scanner, a backup tool) holds state.dat open without sharing: the save
// fails, says so, and the old progress stays whole.
TEST_F(WindowsStateFile, AFileHeldOpenIsNotReplacedAndTheSaveReportsFailure) {
    ASSERT_TRUE(gw::storage::TScoresTable().Save(file_, ProgressLine(4, 100)));
    const std::string before = ReadAll(file_);
    // Share mode 0 makes other attempts to open the file fail until the handle is closed.
    const HANDLE held =
        CreateFileA(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool saved = gw::storage::TScoresTable().Save(file_, ProgressLine(9, 1));
    // Closed before the checks, because ReadAll and Load must open the file themselves.
    CloseHandle(held);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(file_), before);
    EXPECT_EQ(FilesInFolder(), 1);
    std::string line;
    ASSERT_TRUE(gw::storage::TScoresTable().Load(file_, line));
    EXPECT_EQ(line, ProgressLine(4, 100));
}

}  // namespace
