// A fresh temporary folder of the running test, and whole-file reads and writes for the tests' fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace gwtest {

// A fresh, empty folder for the running test, named after `tag` and the test. The random part keeps
// tests of parallel processes apart.
inline std::filesystem::path FreshTempFolder(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test =
        info == nullptr ? "none" : std::string(info->test_suite_name()) + "_" + info->name();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("gw_" + tag + "_" + test + "_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The whole file as bytes (empty when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with these bytes.
inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace gwtest
