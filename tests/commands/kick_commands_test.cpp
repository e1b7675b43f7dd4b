#include <gtest/gtest.h>

#include "lib.hpp"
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

}  // namespace
}  // namespace vantrel
