/*
 * Tests the check_dependencies command through the command table. The command probes yt-dlp,
 * ffmpeg and deno in that order. It reports each tool as installed with its trimmed first version
 * line, or as absent with a null version, and it names the bin folder under the data folder. One
 * test checks the real tools on PATH, one puts fake scripts in the data folder and records the
 * order in which they run, and one clears every home variable and PATH so that nothing is found.
 */
#include "commands/dependency_commands.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include <fmt/format.h>

#include "command_table.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The first line a command prints, read with the shell, to compare against the probe.
std::string first_line_of(const char* command) {
    // Stays empty when popen fails or the command prints nothing; fgets reads only the first line,
    // and at most 4095 bytes of it.
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out = buffer;
        }
        ::pclose(pipe);
    }
    // Strips trailing newline, carriage return and space characters, so "ffmpeg version 6 ...\n"
    // loses its newline before the comparison.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

class CheckDependencies : public testing::TempDataDir {
  protected:
    // Each call builds a fresh state from the default config and a fresh table, so no test sees
    // another's state. The command must answer without emitting any event.
    CommandAnswer call() {
        AppState state(AppConfig{});
        testing::RecordingEmitter events;
        CommandTable table(state, events);
        auto answer = table.call("check_dependencies", nlohmann::json::object());
        EXPECT_TRUE(events.events().empty());
        return answer;
    }
};

TEST_F(CheckDependencies, ReportsDebiansRealToolsFromThePath) {
    const std::string ytdlp = first_line_of("yt-dlp --version");
    const std::string ffmpeg = first_line_of("ffmpeg -version");
    ASSERT_FALSE(ytdlp.empty());
    ASSERT_TRUE(ffmpeg.starts_with("ffmpeg version ")) << ffmpeg;
    // deno is not a Debian package: keep the check independent of the machine
    ::setenv("PATH", "/usr/bin:/bin", 1);

    // yt-dlp and ffmpeg were read with the full PATH, so the test needs them to live in /usr/bin
    // or /bin to be found again under the narrowed PATH.
    auto answer = call();

    ASSERT_TRUE(answer);
    // ordered_json keeps insertion order, so its dump matches the answer's key order byte for
    // byte.
    nlohmann::ordered_json expected;
    expected["ytdlp_installed"] = true;
    expected["ytdlp_version"] = ytdlp;
    expected["ffmpeg_installed"] = true;
    expected["ffmpeg_version"] = ffmpeg;
    expected["deno_installed"] = false;
    expected["deno_version"] = nullptr;
    // bin_dir names the data folder's bin even when the tools themselves come from PATH.
    expected["bin_dir"] = (data_dir() / "bin").string();
    EXPECT_EQ(*answer, expected.dump());
    // Running the command also leaves a logs folder in the data folder.
    EXPECT_TRUE(fs::is_directory(data_dir() / "logs"));
}

TEST_F(CheckDependencies, PrefersTheDataFoldersCopyAndRunsTheProbesInOrder) {
    const fs::path trace = root() / "trace";
    // Each script appends its own name to the trace file and prints a padded version such as "
    // yt-dlp-1.0 ", which the answer reports trimmed as "yt-dlp-1.0".
    for (const char* tool : {"yt-dlp", "ffmpeg", "deno"}) {
        fake_tool(tool, fmt::format("#!/bin/sh\necho {0} >> '{1}'\nprintf ' {0}-1.0 \\n'\n", tool,
                                    trace.string()));
    }
    auto answer = call();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, fmt::format(R"({{"ytdlp_installed":true,"ytdlp_version":"yt-dlp-1.0",)"
                                   R"("ffmpeg_installed":true,"ffmpeg_version":"ffmpeg-1.0",)"
                                   R"("deno_installed":true,"deno_version":"deno-1.0",)"
                                   R"("bin_dir":"{}"}})",
                                   (data_dir() / "bin").string()));
    // The fixed trace order shows that the probes run one after another, yt-dlp first and deno
    // last.
    EXPECT_EQ(read_file(trace), "yt-dlp\nffmpeg\ndeno\n");
}

TEST_F(CheckDependencies, AnswersWithoutADataFolder) {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    ::setenv("PATH", "/nonexistent", 1);
    // With no home variables and no reachable tools, the command still succeeds: all three tools
    // are false with null versions, and bin_dir is the empty string.
    EXPECT_EQ(call(), R"({"ytdlp_installed":false,"ytdlp_version":null,)"
                      R"("ffmpeg_installed":false,"ffmpeg_version":null,)"
                      R"("deno_installed":false,"deno_version":null,"bin_dir":""})");
}

}  // namespace
}  // namespace vantrel
