/*
 * Checks how announced files are found and collected. DownloadLines::announced_file reads one
 * output line of the download tool and returns an AnnouncedFile, a kind and a path, or nothing.
 * AnnouncedFiles takes paths through add() or AnnouncedFile values through note(). It keeps each
 * path once in order of first appearance, and tracks the destination, its file name as the title,
 * and the files of the current playlist item, which a NextItem starts afresh.
 */
#include "services/announced_files.hpp"

#include "services/download_lines.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using ::testing::ElementsAre;

TEST(AnnouncedFiles, KeepsEachPathOnceHoweverOftenItIsAnnounced) {
    AnnouncedFiles files;
    // Ten thousand repeats still leave one entry per path, so duplicates are dropped, not stored.
    for (int i = 0; i < 10000; ++i) {
        files.add("/out/Clip.f137.mp4");
        files.add("/out/Clip.f140.m4a");
    }
    files.add("/out/Clip.mp4");
    EXPECT_THAT(files.all(),
                ElementsAre("/out/Clip.f137.mp4", "/out/Clip.f140.m4a", "/out/Clip.mp4"));
    // Here the destination is the last path added, and the title is its last component.
    EXPECT_EQ(files.destination(), "/out/Clip.mp4");
    EXPECT_EQ(files.file_title(), "Clip.mp4");
    // "/out/.." has no file-name component, so file_title keeps the earlier value.
    files.add("/out/..");  // no file name: the title stays
    EXPECT_EQ(files.file_title(), "Clip.mp4");
}

TEST(AnnouncedFiles, LinesThatAnnounceFiles) {
    using Kind = AnnouncedFile::Kind;
    auto lines = DownloadLines::compile();
    ASSERT_TRUE(lines);
    struct Case {
        std::string line;
        std::optional<Kind> kind;
        std::string path;
    };
    // Trailing spaces and surrounding quotes are stripped. Converter lines give the path with the
    // new extension in place of the old one, a dot in a folder name ("v1.0") is not taken for an
    // extension, and a name that is only a leading dot (".hidden") gets the extension appended.
    // Lines with no path, archive notices, metadata and progress lines announce nothing.
    const Case cases[] = {
        {"[download] Destination: /out/Clip.f137.mp4", Kind::Destination, "/out/Clip.f137.mp4"},
        {"[ExtractAudio] Destination: /out/long.mp3 ", Kind::Destination, "/out/long.mp3"},
        {R"([Merger] Merging formats into "/out/Clip.mp4")", Kind::Destination, "/out/Clip.mp4"},
        {"[download] /out/Probe (1).mp4 has already been downloaded", Kind::AlreadyThere,
         "/out/Probe (1).mp4"},
        {"[download] The file has already been downloaded", std::nullopt, ""},
        {"[download] /out/a.mp4 has already been recorded in the archive", std::nullopt, ""},
        {"[info] Writing video thumbnail 0 to: /out/Probe (1).jpg", Kind::SideFile,
         "/out/Probe (1).jpg"},
        {"[info] Writing video subtitles to: /out/Clip.en.vtt", Kind::SideFile, "/out/Clip.en.vtt"},
        {R"([ThumbnailsConvertor] Converting thumbnail "/out/Clip.webp" to png)", Kind::SideFile,
         "/out/Clip.png"},
        {R"([ThumbnailsConvertor] Correcting thumbnail "/out/v1.0/Clip.jpg" extension to webp)",
         Kind::SideFile, "/out/v1.0/Clip.webp"},
        {R"([ThumbnailsConvertor] Converting thumbnail "/out/.hidden" to jpg)", Kind::SideFile,
         "/out/.hidden.jpg"},
        {"[download] Downloading item 2 of 5", Kind::NextItem, ""},
        {R"([Metadata] Adding metadata to "/out/Clip.mp4")", std::nullopt, ""},
        {"[download]  45.3% of ~ 120.50MiB at 2.10MiB/s ETA 00:40", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto file = lines->announced_file(c.line);
        // Comparing presence first means *c.kind is read only when both sides hold a value.
        ASSERT_EQ(file.has_value(), c.kind.has_value());
        if (file) {
            EXPECT_EQ(file->kind, *c.kind);
            EXPECT_EQ(file->path, c.path);
        }
    }
}

TEST(AnnouncedFiles, APlaylistItemOwnsTheFilesAnnouncedSinceItBegan) {
    using Kind = AnnouncedFile::Kind;
    AnnouncedFiles files;
    files.note({Kind::SideFile, "/out/One.jpg"});
    files.note({Kind::Destination, "/out/One.mp4"});
    // The side file came first, yet the title comes from the Destination.
    EXPECT_EQ(files.file_title(), "One.mp4");  // a side file is never the destination
    files.note({Kind::NextItem, ""});
    files.note({Kind::AlreadyThere, "/out/Two.mp4"});
    files.note({Kind::SideFile, "/out/Two.jpg"});
    // An AlreadyThere path counts as the destination just as a Destination does.
    EXPECT_EQ(files.destination(), "/out/Two.mp4");
    EXPECT_THAT(files.current_item(), ElementsAre("/out/Two.mp4", "/out/Two.jpg"));
    EXPECT_THAT(files.already_there(), ElementsAre("/out/Two.mp4"));
    EXPECT_THAT(files.all(),
                ElementsAre("/out/One.jpg", "/out/One.mp4", "/out/Two.mp4", "/out/Two.jpg"));
    // A file an earlier item announced, announced again, belongs to this item too.
    files.note({Kind::SideFile, "/out/One.jpg"});
    // Announced again, the path joins current_item but not all(), which stays at four entries.
    EXPECT_THAT(files.current_item(), ElementsAre("/out/Two.mp4", "/out/Two.jpg", "/out/One.jpg"));
    EXPECT_EQ(files.all().size(), 4u);
}

}  // namespace
}  // namespace vantrel
