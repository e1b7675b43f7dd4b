#include "context/app_context.hpp"

#include <glib.h>

#include <gtest/gtest.h>

#include "context/identity.hpp"

namespace vantrel::context {
namespace {

TEST(AppContext, BuildsFromTheBuildsConstants) {
    auto context = build_app_context();
    ASSERT_TRUE(context) << context.error().display();
    EXPECT_EQ(context->version, (SemanticVersion{3, 6, 0}));
    EXPECT_EQ(kIdentifier, "com.korvath.vantrel");
    EXPECT_EQ(context->main_window.label, "main");
    EXPECT_EQ(context->main_window.title, "Vantrel");
    EXPECT_EQ(context->main_window.page, "index.html");
    EXPECT_EQ(context->main_window.width, 1040);
    EXPECT_EQ(context->main_window.height, 720);
    EXPECT_EQ(context->main_window.min_width, 900);
    EXPECT_EQ(context->main_window.min_height, 600);
    EXPECT_TRUE(context->main_window.centered);
    EXPECT_FALSE(context->main_window.decorated);
    EXPECT_TRUE(context->main_window.resizable);
    EXPECT_TRUE(context->updater.endpoint.ends_with("/updates/vantrel/latest.json"));
    EXPECT_TRUE(context->permissions.allows("main", "dialog.open"));
}

// The program asks the Kick site whatever its environment says; only the test build listens.
TEST(AppContext, TheProgramIgnoresATestKickServer) {
    g_setenv("VANTREL_KICK_BASE_URL", "http://127.0.0.1:9", TRUE);
    auto context = build_app_context();
    g_unsetenv("VANTREL_KICK_BASE_URL");
    ASSERT_TRUE(context) << context.error().display();
    EXPECT_EQ(context->services.kick_base_url, "https://kick.com");
}

TEST(AppContext, SemanticVersions) {
    EXPECT_EQ(parse_semantic_version("3.6.0"), (SemanticVersion{3, 6, 0}));
    EXPECT_EQ(parse_semantic_version("10.0.12"), (SemanticVersion{10, 0, 12}));
    for (const char* bad :
         {"", "3.6", "3.6.0.1", "3..0", "v3.6.0", "3.6.x", "03.6.0", "3.6.-1", "3.6.0 "}) {
        EXPECT_FALSE(parse_semantic_version(bad)) << bad;
    }
}

TEST(AppContext, UpdaterSettingsAreChecked) {
    const std::string key_text =
        "untrusted comment: minisign public key: 0123456789ABCDEF\n"
        "RWTvzauJZ0UjAWEBAJgGzuUmLAUJpdYGIPH4S5iJxw4Gyyuo6n3WBwmd8FIWOJ3X\n";
    gchar* encoded =
        g_base64_encode(reinterpret_cast<const guchar*>(key_text.data()), key_text.size());
    const std::string key = encoded;
    g_free(encoded);

    auto ok = make_updater_settings("https://updates.example/updates/vantrel/latest.json", key);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->pubkey, key);
    EXPECT_TRUE(make_updater_settings("https://u.example/updates/vantrel/latest.json", ""));

    EXPECT_FALSE(make_updater_settings("http://u.example/updates/vantrel/latest.json", key));
    // No endpoint: no update server, and the check fails as if it could not be reached.
    auto none = make_updater_settings("", "");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->endpoint.empty());
    // Loopback "http:" only for a test build.
    EXPECT_FALSE(make_updater_settings("http://127.0.0.1:8080/updates/vantrel/latest.json", key));
    auto test_build =
        make_updater_settings("http://127.0.0.1:8080/updates/vantrel/latest.json", key, true);
    ASSERT_TRUE(test_build);
    EXPECT_TRUE(test_build->allow_loopback_http);
    EXPECT_FALSE(make_updater_settings("http://u.example/updates/vantrel/latest.json", key, true));
    EXPECT_FALSE(make_updater_settings("https://u.example/latest.json", "not base64 at all"));
    gchar* one_line = g_base64_encode(reinterpret_cast<const guchar*>("RWTvzauJZ0Uj"), 12);
    EXPECT_FALSE(make_updater_settings("https://u.example/latest.json", one_line));
    g_free(one_line);
}

}  // namespace
}  // namespace vantrel::context
