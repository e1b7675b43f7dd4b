/*
 * Table tests of how extract_channel_slug turns a name or address into a slug or an invalid-input
 * error, and of the exact header pair build_browser_headers returns.
 */
#include <gtest/gtest.h>

#include "services/kick_service.hpp"

namespace vantrel {
namespace {

TEST(KickSlug, FollowsTheAddressAndBareNameRules) {
    struct Case {
        std::string input;
        std::string slug;
    };
    const Case cases[] = {
        {"xqc", "xqc"},
        {"XqC", "xqc"},
        {"@@Trainwreckstv", "trainwreckstv"},
        {"@ spaced ", "spaced"},
        {"https://kick.com/xqc", "xqc"},
        {"https://www.kick.com/XQC/", "xqc"},
        {"kick.com/xqc", "xqc"},
        {"http://m.kick.com/xqc///", "xqc"},
        {"https://kick.com/xqc/videos/123", "xqc"},
        {"https://kick.com/ \u00A0xqc\t /clips", "xqc"},
        // Query and fragment written onto the name stay in it.
        {"https://kick.com/xqc?tab=clips", "xqc?tab=clips"},
        {"https://kick.com/xqc#top", "xqc#top"},
        {"https://kick.com/@xqc", "@xqc"},
        // The host needle is case-sensitive: a capitalised host is a bare name.
        {"https://KICK.COM/XQC", "https://kick.com/xqc"},
        // The excluded words are compared case-sensitively too.
        {"https://kick.com/Video", "video"},
        // Unicode lower-casing, with its full mappings.
        {"İSTANBUL", "i\u0307stanbul"},
        {"ΟΔΟΣ", "οδος"},
        {"ΣΑΣ ΣΑ", "σας σα"},
    };
    for (const auto& c : cases) {
        const auto slug = extract_channel_slug(c.input);
        ASSERT_TRUE(slug.has_value()) << c.input << ": " << slug.error().display();
        EXPECT_EQ(*slug, c.slug) << c.input;
    }
}

TEST(KickSlug, RejectsInputWithoutAChannel) {
    const std::string empty = "Geçersiz Girdi: Kanal adı veya Kick URL'si boş olamaz";
    const std::string none = "Geçersiz Girdi: Geçerli bir Kick kanal adı bulunamadı";
    struct Case {
        std::string input;
        std::string error;
    };
    // An empty string gives the empty error. Input that trims or strips down to nothing gives the
    // none error, as does a site address whose first segment is blank or is video, clips or
    // categories. A blank first segment is not skipped to reach xqc.
    const Case cases[] = {
        {"", empty},
        {"///", none},
        {"@@", none},
        {"@ \u3000", none},
        // Addresses that name the site but no channel would otherwise become a slug whole.
        {"https://kick.com/", none},
        {"https://www.kick.com", none},
        {"kick.com", none},
        {"https://kick.com/ /xqc", none},
        {"https://kick.com/video/abc-123", none},
        {"https://kick.com/clips", none},
        {"https://kick.com/categories/just-chatting", none},
    };
    for (const auto& c : cases) {
        const auto slug = extract_channel_slug(c.input);
        // *slug is streamed only on failure, when the call wrongly returned a value.
        ASSERT_FALSE(slug.has_value()) << c.input << " gave " << *slug;
        EXPECT_EQ(slug.error().kind(), AppError::Kind::InvalidInput);
        EXPECT_EQ(slug.error().display(), c.error) << c.input;
    }
}

TEST(KickHeaders, AreExactlyTheBrowserPair) {
    const auto headers = build_browser_headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].first, "User-Agent");
    EXPECT_EQ(headers[0].second,
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/128.0.0.0 Safari/537.36");
    // The length pins every byte of the string, spaces included.
    EXPECT_EQ(headers[0].second.size(), 111u);
    EXPECT_EQ(headers[1],
              (std::pair<std::string, std::string>{"Accept", "application/json, text/plain, */*"}));
}

}  // namespace
}  // namespace vantrel
