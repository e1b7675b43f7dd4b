/*
 * Writes fake programs as shell scripts into a folder placed first on PATH. Each run saves its
 * NUL-separated arguments as one file in the calls folder, named by program, nanosecond time and
 * pid; calls() reads those files back in name order, and wait_for_calls() polls calls() until
 * enough have arrived.
 */
#include "support/fake_desktop.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/eventually.hpp"

namespace vantrel::testing {

namespace fs = std::filesystem;

namespace {

void write_fake(const fs::path& folder, const std::string& name) {
    // Derives the variable names from the program name: "xdg-open" gives FAKE_XDG_OPEN_EXIT and
    // FAKE_XDG_OPEN_WAIT_FOR.
    std::string exit_var = "FAKE_";
    for (char c : name) {
        exit_var += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string wait_var = exit_var + "_WAIT_FOR";
    exit_var += "_EXIT";
    const fs::path script = folder / name;
    std::ofstream out(script);
    // One file per call, written aside and renamed, so a reader never sees half a call.
    out << "#!/bin/sh\n"
        << "calls=\"" << (folder / "calls").string() << "\"\n"
        << "tmp=\"$calls/.$$\"\n"
        << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$tmp\"\n"
        << "mv \"$tmp\" \"$calls/" << name << ".$(date +%s%N).$$\"\n"
        << "if [ -n \"${" << wait_var << ":-}\" ]; then\n"
        << "  while [ ! -e \"$" << wait_var << "\" ]; do sleep 0.02; done\n"
        << "fi\n"
        << "exit \"${" << exit_var << ":-0}\"\n";
    out.close();
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace

FakeDesktop::FakeDesktop(fs::path folder, const std::vector<std::string>& programs)
    : folder_(std::move(folder)) {
    fs::create_directories(folder_ / "calls");
    for (const std::string& program : programs) {
        write_fake(folder_, program);
    }
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to /usr/bin:/bin so the tools the scripts call are still found; the
    // change holds for the whole test process.
    const std::string joined = folder_.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    ::setenv("PATH", joined.c_str(), 1);
}

std::vector<std::vector<std::string>> FakeDesktop::calls(const std::string& program) const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_ / "calls")) {
        // The dot after the name keeps apart programs whose names share a start, and skips the
        // hidden temporary files.
        if (entry.path().filename().string().starts_with(program + ".")) {
            files.push_back(entry.path());
        }
    }
    // Names hold the nanosecond time of the call, so name order is call order.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> result;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) {
            args.push_back(arg);
        }
        result.push_back(std::move(args));
    }
    return result;
}

std::vector<std::vector<std::string>> FakeDesktop::wait_for_calls(
    const std::string& program, size_t count, std::chrono::milliseconds limit) const {
    std::vector<std::vector<std::string>> seen;
    (void)eventually([&] { return (seen = calls(program)).size() >= count; }, limit);
    return seen;
}

}  // namespace vantrel::testing
