/*
 * Runs one disabled test of this same test binary under strace and checks the order of system
 * calls in the trace. trace_disabled_test starts the binary again through /proc/<pid>/exe, with a
 * filter naming that test, and returns the text of the trace file.
 * expect_flushed_before_and_after_rename then searches that text with regular expressions. It
 * finds the staged file's open and compares the positions of its fsync and rename, then looks for
 * a folder opened and flushed after the rename.
 */
#include "support/syscall_trace.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace vantrel::testing {

std::optional<std::string> trace_disabled_test(std::string_view test, std::string_view calls,
                                               const std::filesystem::path& trace_file) {
    // -f follows children and threads, -qq drops attach messages and -o writes the trace to the
    // file; the child's own output is thrown away.
    const std::string command =
        // LeakSanitizer cannot stop a traced process to look for leaks.
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=" + std::string(calls) + " -o '" +
        trace_file.string() + "' /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=" + std::string(test) +
        " >/dev/null 2>&1";
    // Any nonzero status from the shell, whether from a failing test or from strace being unable
    // to run, yields no trace.
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    std::ifstream in(trace_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void expect_flushed_before_and_after_rename(const std::string& trace,
                                            const std::string& staged_name,
                                            const std::string& open_flags) {
    // openat(..., ".../config.tmp", O_WRONLY|O_CREAT|O_TRUNC...) = 5
    std::smatch open;
    ASSERT_TRUE(std::regex_search(
        trace, open,
        std::regex("openat\\([^\\n]*/" + staged_name + "\", " + open_flags + "[^\\n]* = (\\d+)")))
        << trace;
    // The fsync is searched for only from the open onward, and must name the descriptor that
    // openat returned: "= 5" leads to "fsync(5)".
    const size_t after_open = static_cast<size_t>(open.position(0));
    const size_t flushed = trace.find("fsync(" + open[1].str() + ")", after_open);
    std::smatch rename;
    const std::string from_open = trace.substr(after_open);
    ASSERT_TRUE(std::regex_search(from_open, rename,
                                  std::regex("rename[a-z0-9]*\\([^\\n]*/" + staged_name + "\"")));
    // The rename's position is relative to from_open, so after_open is added back to compare it
    // with flushed in the whole trace.
    const size_t renamed = after_open + static_cast<size_t>(rename.position(0));
    ASSERT_NE(flushed, std::string::npos) << trace;
    ASSERT_NE(renamed, std::string::npos) << trace;
    EXPECT_LT(flushed, renamed) << "renamed before the data reached the disk";
    std::smatch folder;
    // The folder open is searched for only after the rename, and its fsync only after that open,
    // so a folder flushed before the rename alone does not pass.
    const std::string rest = trace.substr(renamed);
    ASSERT_TRUE(
        std::regex_search(rest, folder, std::regex("openat\\([^\\n]*O_DIRECTORY[^\\n]* = (\\d+)")))
        << rest;
    EXPECT_NE(rest.find("fsync(" + folder[1].str() + ")", static_cast<size_t>(folder.position(0))),
              std::string::npos)
        << "the folder was not flushed after the rename";
}

}  // namespace vantrel::testing
