#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::testing {

// A fresh data folder per test: APPDATA points into a new temporary directory, so the data
// folder is `root() / "Vantrel"`. Removed again when the test ends.
class TempDataDir : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data_dir() const { return root_ / "Vantrel"; }

    static std::string read_file(const std::filesystem::path& path);
    static void write_file(const std::filesystem::path& path, std::string_view content);
    // How many times the program's log holds `needle`.
    int log_count(std::string_view needle) const;
    // An executable stand-in for a tool in the data folder's `bin`, which the tool lookup tries
    // first; gives its path.
    std::filesystem::path fake_tool(std::string_view name, std::string_view script) const;

  private:
    std::filesystem::path root_;
};

}  // namespace vantrel::testing
