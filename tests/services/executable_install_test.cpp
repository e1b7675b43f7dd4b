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

}  // namespace
}  // namespace vantrel
