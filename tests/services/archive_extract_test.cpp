/*
 * Checks extract_named_files on zip and tar.xz bytes made by build_archive. It returns the
 * regular-file entries whose last path component exactly equals a wanted name, as name and content
 * pairs in archive order, or an AppError. The tests cover which entries match, how a duplicate
 * policy picks between two matches, and that links and folders never count. They also check that
 * every missing name is listed, that a non-archive fails with the caller's prefix and the reader's
 * text, and that corrupted entry data is an Io error.
 */
#include "services/archive_extract.hpp"

#include <gtest/gtest.h>

#include <array>

#include "support/archive_builder.hpp"

namespace vantrel {
namespace {

using testing::ArchiveEntry;
using testing::ArchiveFormat;
using testing::build_archive;
using Type = ArchiveEntry::Type;

constexpr std::array<std::string_view, 2> kFfmpegNames{"ffmpeg", "ffprobe"};
constexpr std::array<std::string_view, 1> kDenoName{"deno"};

// Keeps only name and content, in the given order, so results compare as plain pairs.
std::vector<std::pair<std::string, std::string>> as_pairs(const std::vector<ExtractedFile>& f) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& file : f) {
        out.emplace_back(file.name, file.content);
    }
    return out;
}

TEST(ArchiveExtract, TakesRegularFilesByLastComponentInEitherFormat) {
    // Each near miss breaks one rule: "ffmpeg.html" has an extension, "FFMPEG" differs in case,
    // "xffmpeg" is longer. A backslash counts as a separator, so "build/bin\\ffmpeg" matches;
    // folders are skipped.
    const std::vector<ArchiveEntry> entries = {
        {"build/", "", Type::Folder},       {"build/bin/", "", Type::Folder},
        {"build/doc/ffmpeg.html", "doc"},   {"build/bin/ffplay", "player"},
        {"build/bin/FFMPEG", "upper case"}, {"build/bin/xffmpeg", "longer name"},
        {"build/bin/ffprobe", "probe"},     {"build/bin\\ffmpeg", "mpeg"},
    };
    for (ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::TarXz}) {
        auto files = extract_named_files(build_archive(format, entries), kFfmpegNames,
                                         DuplicateEntries::LastWins, "Zip açma hatası: ");
        ASSERT_TRUE(files) << files.error().display();
        // The result follows the archive's entry order, with ffprobe before ffmpeg, not the order
        // of kFfmpegNames.
        EXPECT_EQ(as_pairs(*files), (std::vector<std::pair<std::string, std::string>>{
                                        {"ffprobe", "probe"}, {"ffmpeg", "mpeg"}}));
    }
}

TEST(ArchiveExtract, DuplicatesFollowThePolicy) {
    const std::string zip =
        build_archive(ArchiveFormat::Zip, {{"a/deno", "first"}, {"b/deno", "second"}});
    // Both entries end in "deno": FirstWins keeps "first", LastWins keeps "second", and there is
    // only one result either way.
    auto first = extract_named_files(zip, kDenoName, DuplicateEntries::FirstWins, "");
    ASSERT_TRUE(first);
    EXPECT_EQ(as_pairs(*first),
              (std::vector<std::pair<std::string, std::string>>{{"deno", "first"}}));
    const std::array<std::string_view, 1> name{"deno"};
    auto last = extract_named_files(zip, name, DuplicateEntries::LastWins, "");
    ASSERT_TRUE(last);
    EXPECT_EQ(as_pairs(*last),
              (std::vector<std::pair<std::string, std::string>>{{"deno", "second"}}));
}

// Both entries end in "deno", yet neither is a regular file, so deno is reported missing.
TEST(ArchiveExtract, LinksAndFoldersAreNeverTaken) {
    for (ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::TarXz}) {
        const std::string bytes = build_archive(
            format, {{"x/deno", "/bin/sh", Type::Symlink}, {"deno/", "", Type::Folder}});
        auto files = extract_named_files(bytes, kDenoName, DuplicateEntries::FirstWins, "");
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error(), AppError::internal("Arşivde beklenen dosya bulunamadı: deno"));
    }
}

TEST(ArchiveExtract, NamesEveryMissingFile) {
    const std::string bytes = build_archive(ArchiveFormat::TarXz, {{"bin/ffplay", "player"}});
    auto files = extract_named_files(bytes, kFfmpegNames, DuplicateEntries::LastWins, "");
    ASSERT_FALSE(files);
    // The missing names appear comma-separated, in the order of the wanted list.
    EXPECT_EQ(files.error(),
              AppError::internal("Arşivde beklenen dosya bulunamadı: ffmpeg, ffprobe"));
}

TEST(ArchiveExtract, NonArchiveFailsWithThePrefixAndTheReadersText) {
    // HTML text and empty input both fail as Internal errors whose message starts with the prefix
    // and goes on past it.
    for (std::string_view body : {std::string_view("<html>Not here</html>"), std::string_view()}) {
        auto files = extract_named_files(body, kDenoName, DuplicateEntries::FirstWins,
                                         "Deno Zip açma hatası: ");
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error().kind(), AppError::Kind::Internal);
        EXPECT_TRUE(files.error().message().starts_with("Deno Zip açma hatası: "))
            << files.error().message();
        EXPECT_GT(files.error().message().size(),
                  std::string_view("Deno Zip açma hatası: ").size());
    }
}

TEST(ArchiveExtract, CorruptedEntryDataIsAnIoError) {
    // Incompressible bytes, so the entry's data can be found in the archive as it is.
    std::string content(4096, '\0');
    // A fixed seed gives the same bytes on every run; taking the top byte of the state avoids runs
    // of repeats that would let the data compress.
    uint32_t state = 12345;
    for (char& c : content) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    std::string zip = build_archive(ArchiveFormat::Zip, {{"deno", content}});
    // Flip one byte of the stored data: the reader's CRC check must refuse the entry.
    const size_t at = zip.find(content.substr(2000, 64));
    ASSERT_NE(at, std::string::npos);
    zip[at] = 'e';
    auto files = extract_named_files(zip, kDenoName, DuplicateEntries::FirstWins, "");
    ASSERT_FALSE(files);
    // Bad entry data is Io, unlike the Internal error of a file that is no archive at all.
    EXPECT_EQ(files.error().kind(), AppError::Kind::Io) << files.error().display();
}

}  // namespace
}  // namespace vantrel
