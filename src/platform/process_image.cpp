/*
 * Both paths flush the C standard streams first, since neither _exit nor a successful execv
 * flushes their buffers.
 */
#include "platform/process_image.hpp"

#include <unistd.h>

#include <cstdio>

#include "platform/errno_code.hpp"

namespace vantrel::platform {

void exit_at_once(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

std::error_code replace_process(const std::filesystem::path& program,
                                const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), argv.data());
    // Reached only when execv failed; errno still holds why.
    return errno_code();
}

}  // namespace vantrel::platform
