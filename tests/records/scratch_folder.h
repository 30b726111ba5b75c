/*
 * Gives a test an empty temporary folder for as long as the object lives, with helpers that put
 * raw bytes in, read them back and list what is there.
 */
#pragma once
// A data folder of the test's own, removed afterwards: ctest runs cases in parallel processes.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sky::test {

struct ScratchFolder {
    ScratchFolder() {
        // Clears what a killed run with the same process id and test name may have left.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }

    /// Names of the files in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        // directory_iterator promises no order, so tests could not compare the list unsorted.
        std::sort(out.begin(), out.end());
        return out;
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, just like an empty one.
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Set before the constructor body uses it. Needs a running test, because current_test_info()
    // is null outside one.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("skyway_records_" + std::to_string(getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

} // namespace sky::test
