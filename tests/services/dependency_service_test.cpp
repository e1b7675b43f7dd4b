#include "services/dependency_service.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(VersionFromOutput, TakesTheFirstLineOfTheTrimmedOutput) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  2024.12.13\r\nsecond line\n", "2024.12.13"},
        // only the whole text is trimmed, so blanks inside the first line stay
        {"\n\tffmpeg version 7.1  \r\nbuilt with gcc\n", "ffmpeg version 7.1  "},
        {"deno 2.1.4 (stable)\n", "deno 2.1.4 (stable)"},
        {"\xC2\xA0\xE3\x80\x80 1.0 \xE2\x80\xA8", "1.0"},  // Unicode white space at both ends
        {"v\xFF"
         "1\n",
         "v\xEF\xBF\xBD"
         "1"},  // invalid UTF-8 becomes U+FFFD
        {" \r\n \n", ""},
        {"", ""},
    };
    for (const auto& [output, version] : cases) {
        EXPECT_EQ(version_from_output(output), version) << output;
    }
}

using CheckBinary = testing::TempDataDir;

TEST_F(CheckBinary, ReadsStandardOutputOnlyAndNeedsExitCodeZero) {
    struct Case {
        std::string script;
        BinaryCheck expected;
    };
    const std::vector<Case> cases = {
        // yt-dlp reads no configuration file, even for its version
        {"#!/bin/sh\n[ \"$*\" = '--ignore-config --version' ] && printf '  1.2.3\\r\\nmore\\n'\n",
         {true, "1.2.3"}},
        {"#!/bin/sh\necho 'on stderr' >&2\n", {true, ""}},
        {"#!/bin/sh\necho 9.9\nexit 1\n", {false, std::nullopt}},
        {"#!/bin/sh\nkill -9 $$\n", {false, std::nullopt}},
        // far more output than a pipe holds, on both streams
        {"#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' e >&2\necho v1\n"
         "head -c 300000 /dev/zero | tr '\\0' o\n",
         {true, "v1"}},
    };
    for (const Case& c : cases) {
        fake_tool("yt-dlp", c.script);
        EXPECT_EQ(check_binary("yt-dlp"), c.expected) << c.script;
    }
}

TEST_F(CheckBinary, AMissingToolIsNotInstalled) {
    EXPECT_EQ(check_binary("vantrel-no-such-tool"), (BinaryCheck{false, std::nullopt}));
}

TEST_F(CheckBinary, AToolThatHangsIsKilledAtTheTimeLimit) {
    // The child of the script keeps the pipes open as well: the probe must not wait for it.
    fake_tool("deno", "#!/bin/sh\necho 1.0\nsleep 60 &\nsleep 60\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check_binary("deno", 300ms), (BinaryCheck{false, std::nullopt}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace vantrel
