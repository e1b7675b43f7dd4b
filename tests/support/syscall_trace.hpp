#pragma once

// What a piece of code asks of the system, seen through strace: a test names one of this test
// program's disabled tests that does the work, runs it in a traced child and checks the order
// of the calls in the trace.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::testing {

// The trace of the system calls `calls` (strace's -e trace= list) that this test program makes
// while it runs its disabled test `test` ("Suite.DISABLED_Name") in a child, written through
// `trace_file`; none when the child failed (the test failed, or strace is missing).
std::optional<std::string> trace_disabled_test(std::string_view test, std::string_view calls,
                                               const std::filesystem::path& trace_file);

// Expects in `trace` (of openat, fsync and the renames) that a file whose path ends in
// `staged_name` (a regular expression) was opened with `open_flags`, flushed and only then
// renamed, and that a folder was flushed after the rename.
void expect_flushed_before_and_after_rename(const std::string& trace,
                                            const std::string& staged_name,
                                            const std::string& open_flags);

}  // namespace vantrel::testing
