#include <gtest/gtest.h>

#include <atomic>

#include <httplib.h>

#include "command_table.hpp"
#include "support/loopback_server.hpp"
#include "support/recording_emitter.hpp"

namespace vantrel {
namespace {

// Only the paths that end before any request: the handler's network part is covered by the
// service's loopback tests.
TEST(DiscoverKickCommand, RejectsBeforeSendingAnything) {
    AppState state(AppConfig{});
    testing::RecordingEmitter events;
    CommandTable table(state, events);
    struct Case {
        nlohmann::json args;
        std::string rejection;
    };
    const Case cases[] = {
        {{{"input", " \n "}}, "Geçersiz Girdi: Kanal adı veya Kick URL'si boş olamaz"},
        {{{"input", "https://kick.com/video/abc"}},
         "Geçersiz Girdi: Geçerli bir Kick kanal adı bulunamadı"},
        {nlohmann::json::object(), "command discover_kick missing required key input"},
        {{{"input", 5}},
         "invalid args `input` for command `discover_kick`: invalid type: integer `5`, expected "
         "a string"},
    };
    for (const auto& c : cases) {
        const auto answer = table.call("discover_kick", c.args);
        ASSERT_FALSE(answer.has_value()) << c.args.dump();
        EXPECT_EQ(answer.error(), c.rejection) << c.args.dump();
    }
}

// The table hands its service addresses to the handler: the discovery asks the Kick server it was
// given (the program's own table keeps the Kick site).
TEST(DiscoverKickCommand, AsksTheKickServerOfItsTable) {
    EXPECT_EQ(ServiceAddresses{}.kick_base_url, "https://kick.com");
    std::atomic<int> asked{0};
    httplib::Server server;
    server.Get(R"(/api/v1/channels/gezgin)", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content(R"({"livestream":null,"playback_url":null})", "application/json");
    });
    testing::LoopbackServer running(server);
    AppState state(AppConfig{});
    testing::RecordingEmitter events;
    CommandTable table(state, events, ServiceAddresses{running.base_url()});
    const auto answer = table.call("discover_kick", {{"input", "Gezgin"}});
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(nlohmann::json::parse(*answer)["channel"]["channel_name"], "gezgin");
}

}  // namespace
}  // namespace vantrel
