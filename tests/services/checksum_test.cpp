#include "services/checksum.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr std::string_view kAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(Checksum, Sha256OfKnownInput) {
    EXPECT_EQ(sha256_hex("abc"), kAbc);
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Checksum, FindsTheAssetsLineInPublishedLayouts) {
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    const std::string upper(64, 'C');
    struct Case {
        std::string file;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        // sha256sum text and binary forms, among other assets
        {a + "  yt-dlp\n" + b + "  yt-dlp_linux\n", b},
        {a + " *yt-dlp_linux\r\n", a},
        {a + "  ./yt-dlp_linux\n", a},
        {a + "  target/release/yt-dlp_linux\n", a},
        {upper + "  yt-dlp_linux", std::string(64, 'c')},
        // a single bare digest stands for the one asset the file belongs to
        {b + "\n", b},
        // not listed, a name that only starts like the asset, several bare digests, not hex
        {a + "  yt-dlp\n", std::nullopt},
        {a + "  yt-dlp_linux.zip\n", std::nullopt},
        {a + "\n" + b + "\n", std::nullopt},
        {std::string(63, 'a') + "  yt-dlp_linux\n", std::nullopt},
        {std::string(64, 'g') + "  yt-dlp_linux\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_sha256(c.file, "yt-dlp_linux"), c.expected) << c.file;
    }
}

}  // namespace
}  // namespace vantrel
