#include "services/announced_files.hpp"

#include "services/download_lines.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using ::testing::ElementsAre;

TEST(AnnouncedFiles, KeepsEachPathOnceHoweverOftenItIsAnnounced) {
    AnnouncedFiles files;
    for (int i = 0; i < 10000; ++i) {
        files.add("/out/Clip.f137.mp4");
        files.add("/out/Clip.f140.m4a");
    }
    files.add("/out/Clip.mp4");
    EXPECT_THAT(files.all(),
                ElementsAre("/out/Clip.f137.mp4", "/out/Clip.f140.m4a", "/out/Clip.mp4"));
    EXPECT_EQ(files.destination(), "/out/Clip.mp4");
    EXPECT_EQ(files.file_title(), "Clip.mp4");
    files.add("/out/..");  // no file name: the title stays
    EXPECT_EQ(files.file_title(), "Clip.mp4");
}

TEST(AnnouncedFiles, IntermediatesAreThePerFormatFilesOfTheMerge) {
    AnnouncedFiles files;
    files.add("/out/Talk.final.mp4");  // a title that merely looks like one
    files.add("/out/Clip.f137.mp4");
    files.add("/out/Clip.fhls-720p.mp4");
    files.add("/out/.f137.mp4");
    EXPECT_TRUE(files.intermediates().empty());  // no merge selected
    files.set_merged_formats({"137", "hls-720p"});
    EXPECT_THAT(files.intermediates(),
                ElementsAre("/out/Clip.f137.mp4", "/out/Clip.fhls-720p.mp4"));
}

TEST(AnnouncedFiles, MergedFormatsComeFromYtdlpsSelectionLine) {
    auto lines = DownloadLines::compile();
    ASSERT_TRUE(lines);
    EXPECT_THAT(*lines->selected_formats("[info] abc: Downloading 1 format(s): 137+140"),
                ElementsAre("137", "140"));
    EXPECT_TRUE(lines->selected_formats("[info] abc: Downloading 1 format(s): 22")->empty());
    EXPECT_FALSE(lines->selected_formats("[download] Downloading 1 format(s): 1+2"));
}

}  // namespace
}  // namespace vantrel
