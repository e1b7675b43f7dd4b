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

  private:
    std::filesystem::path root_;
};

}  // namespace vantrel::testing
