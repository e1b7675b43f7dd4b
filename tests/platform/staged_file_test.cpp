/*
 * Checks replace_durably and StagedFile inside a fresh "folder" under the TempDataDir root. A
 * successful replacement must leave only the target, holding the new bytes and the requested mode.
 * A failed rename must leave the target untouched, and whether the staged file stays depends on
 * Naming. A StagedFile that was never put in place deletes itself when it goes out of scope.
 * names() lists what the folder holds, so each test can see that no stray staged file was left.
 */
#include "platform/staged_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>

#include "support/temp_data_dir.hpp"

namespace vantrel::platform {
namespace {

namespace fs = std::filesystem;
using Naming = StagingOptions::Naming;

class StagedFileTest : public testing::TempDataDir {
  protected:
    // Recomputed from root() on each call; SetUp creates it, so every test starts from an empty
    // folder that exists.
    fs::path folder() const { return root() / "folder"; }
    void SetUp() override {
        TempDataDir::SetUp();
        fs::create_directories(folder());
    }
    // Lists only the top level, by file name, in a set, so entry order does not matter and any
    // leftover staged file shows up as an extra name.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder())) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    static mode_t mode_of(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // The 07777 mask drops the file-type bits of st_mode, so the result compares directly with
        // octal modes such as 0750.
        return info.st_mode & 07777;
    }
};

TEST_F(StagedFileTest, ReplacesTheContentWithTheModeAndLeavesNothingBeside) {
    for (const Naming naming : {Naming::Unique, Naming::Fixed}) {
        SCOPED_TRACE(naming == Naming::Unique ? "unique name" : "fixed name");
        const fs::path target = folder() / "tool";
        write_file(target, "old content");
        // owner read and write is 0600, which differs from the requested 0750, so the mode check
        // below passes only if replace_durably really applied the mode.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

        const std::error_code ec = replace_durably(
            target, "new content", {.name = ".tool.part-", .naming = naming, .mode = 0750});
        ASSERT_FALSE(ec) << ec.message();
        EXPECT_EQ(read_file(target), "new content");
        EXPECT_EQ(mode_of(target), 0750u);
        // A set holding only "tool" shows that the ".tool.part-" file was renamed away under both
        // namings.
        EXPECT_EQ(names(), std::set<std::string>{"tool"});
    }
}

// A target that cannot be replaced (a folder) keeps what it holds; a unique staged file goes,
// a fixed one stays with the bytes that could not be put in place.
TEST_F(StagedFileTest, AFailedRenameLeavesTheTargetAsItWas) {
    const fs::path target = folder() / "tool";
    // Writing "keep" inside it makes the target a non-empty folder, so no rename over it can
    // succeed.
    write_file(target / "keep", "kept");
    for (const Naming naming : {Naming::Unique, Naming::Fixed}) {
        SCOPED_TRACE(naming == Naming::Unique ? "unique name" : "fixed name");
        const std::error_code ec = replace_durably(
            target, "new content", {.name = "tool.tmp", .naming = naming, .mode = std::nullopt});
        EXPECT_EQ(ec, std::errc::is_a_directory);
        EXPECT_EQ(read_file(target / "keep"), "kept");
        // Unique runs first: if Fixed ran first, its leftover "tool.tmp" would also appear in the
        // Unique pass's listing.
        if (naming == Naming::Unique) {
            EXPECT_EQ(names(), std::set<std::string>{"tool"});
        } else {
            EXPECT_EQ(names(), (std::set<std::string>{"tool", "tool.tmp"}));
            EXPECT_EQ(read_file(folder() / "tool.tmp"), "new content");
        }
    }
}

// A download that fails its checks is never put in place: dropping it removes it, and writing
// after finish() fails rather than changing a file already flushed.
TEST_F(StagedFileTest, AStagedFileNotPutInPlaceRemovesItself) {
    {
        // The block ends before the final check, so the destructor of the unplaced file has run by
        // then.
        auto staged = StagedFile::create(
            folder(), {.name = ".program.update-", .naming = Naming::Unique, .mode = std::nullopt});
        ASSERT_TRUE(staged) << staged.error().message();
        EXPECT_EQ(staged->path().parent_path(), folder());
        EXPECT_TRUE(staged->path().filename().string().starts_with(".program.update-"));
        EXPECT_FALSE(staged->write("unchecked"));
        EXPECT_FALSE(staged->finish());
        EXPECT_EQ(read_file(staged->path()), "unchecked");
        // finish() succeeded and the bytes are readable at path(), yet a later write reports
        // bad_file_descriptor instead of changing the file.
        EXPECT_EQ(staged->write("more"), std::errc::bad_file_descriptor);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(StagedFileTest, AFolderThatCannotBeWrittenGivesTheSystemError) {
    // "missing" is never created, so create fails with the system's error and no folder is made
    // for it.
    auto staged = StagedFile::create(
        root() / "missing", {.name = ".x-", .naming = Naming::Unique, .mode = std::nullopt});
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vantrel::platform
