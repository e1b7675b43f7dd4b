#include "services/executable_install.hpp"

#include <gtest/gtest.h>

#include "support/syscall_trace.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class ExecutableInstall : public testing::TempDataDir {};

// What an installation asks of the system, traced in a child run of this test binary: each
// tool reaches the disk before it is renamed into place, and the folder after, so a crash
// right after an installation keeps the new tools.
TEST_F(ExecutableInstall, DISABLED_InstallTwo) {
    fs::create_directories(data_dir() / "bin");
    write_file(data_dir() / "bin" / "ffmpeg", "old ffmpeg");
    const std::vector<ExtractedFile> files = {{"ffmpeg", "new ffmpeg"}, {"ffprobe", "new probe"}};
    ASSERT_TRUE(install_executables(data_dir() / "bin", files));
}

TEST_F(ExecutableInstall, EachToolIsFlushedBeforeAndAfterItsRename) {
    const auto trace = testing::trace_disabled_test(
        "ExecutableInstall.DISABLED_InstallTwo", "openat,fsync,fdatasync,rename,renameat,renameat2",
        root() / "trace.txt");
    ASSERT_TRUE(trace) << "the traced installation failed (strace is needed)";
    for (const std::string name : {"ffmpeg", "ffprobe"}) {
        SCOPED_TRACE(name);
        testing::expect_flushed_before_and_after_rename(*trace, "\\." + name + "\\.part-\\w{6}",
                                                        "O_RDWR");
    }
}

// What installations cut short leave in `bin` goes; the tools, other names, folders and the
// targets of links stay.
TEST_F(ExecutableInstall, LeftoversOfInstallationsCutShortAreRemoved) {
    const fs::path bin = data_dir() / "bin";
    fs::create_directories(bin);
    const std::vector<std::string> leftovers = {".ffmpeg.part-Ab12Cd", ".ffprobe.old-zz99ZZ",
                                                ".yt-dlp.part-000000", ".deno.old-aBcDeF",
                                                ".x.part-Ab12Cd"};
    const std::vector<std::string> kept = {"ffmpeg",
                                           "yt-dlp",
                                           ".ffmpeg.part-Ab12C",
                                           ".ffmpeg.part-Ab12Cde",
                                           ".ffmpeg.part-Ab-2Cd",
                                           "ffmpeg.part-Ab12Cd",
                                           "..part-Ab12Cd",
                                           ".ffmpeg.new-Ab12Cd",
                                           ".vantrel.update-Ab12Cd"};
    for (const std::string& name : leftovers) {
        write_file(bin / name, "left");
    }
    for (const std::string& name : kept) {
        write_file(bin / name, "keep");
    }
    // A kept old file that was a link, and a folder under a leftover's name.
    write_file(root() / "target", "target");
    fs::create_symlink(root() / "target", bin / ".ffmpeg.old-Link12");
    fs::create_directories(bin / ".deno.part-Dir123" / "x");

    remove_install_leftovers(bin);

    for (const std::string& name : leftovers) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(bin / name))) << name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(bin / ".ffmpeg.old-Link12")));
    for (const std::string& name : kept) {
        EXPECT_EQ(read_file(bin / name), "keep") << name;
    }
    EXPECT_TRUE(fs::is_directory(bin / ".deno.part-Dir123" / "x"));
    EXPECT_EQ(read_file(root() / "target"), "target");
}

}  // namespace
}  // namespace vantrel
