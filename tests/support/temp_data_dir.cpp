/*
 * Gives each test its own temporary APPDATA root, plus small file helpers. SetUp creates the
 * directory and points APPDATA at it before the test body runs, so code that finds its data folder
 * through APPDATA ends up in it. TearDown clears the variable and deletes the whole tree.
 */
#include "support/temp_data_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vantrel::testing {

void TempDataDir::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the directory; if it fails, SetUp stops
    // here.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ::setenv("APPDATA", root_.c_str(), 1);
}

void TempDataDir::TearDown() {
    ::unsetenv("APPDATA");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during cleanup.
    std::filesystem::remove_all(root_, ec);
}

std::string TempDataDir::read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int TempDataDir::log_count(std::string_view needle) const {
    const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
    int count = 0;
    // Restarting one past each hit also counts overlapping matches: "aa" is found twice in "aaa".
    // A missing log reads as empty and counts 0.
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

void TempDataDir::write_file(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::filesystem::path TempDataDir::fake_tool(std::string_view name, std::string_view script) const {
    const std::filesystem::path path = data_dir() / "bin" / name;
    write_file(path, script);
    // owner_all replaces every permission bit with read, write and execute for the owner alone,
    // which lets the script run.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace vantrel::testing
