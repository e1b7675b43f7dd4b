#pragma once

// The ways the program's own process ends or becomes another program: the shell's quit, its
// failed start and its restart.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel::platform {

// Flushes standard output and standard error, then _exit: no destructor and no exit handler
// runs, so threads still at work are not pulled from under them.
[[noreturn]] void exit_at_once(int code);

// execv: this process becomes `program`, given `args` as its whole argument list (the first is
// its name). Returns only when that failed, with the system's error. Descriptors opened
// close-on-exec (all of this program's) close on the way.
std::error_code replace_process(const std::filesystem::path& program,
                                const std::vector<std::string>& args);

}  // namespace vantrel::platform
