// The settings, history and diagnostics commands driven through the command table on a
// temporary data folder.
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "command_table.hpp"
#include "services/config_service.hpp"
#include "services/history_service.hpp"
#include "support/fake_desktop.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets a temporary data folder, a fake desktop that records xdg-open and gdbus calls,
// settings loaded from that folder, and a command table whose events go to a recorder.
class CoreCommandsTest : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        ::setenv("XDG_DOWNLOAD_DIR", "/srv/indirilenler", 1);
        desktop_.emplace(root() / "fake-desktop");
        // The state is built from the loaded settings, so the default download folder is the
        // XDG_DOWNLOAD_DIR set just above.
        state_.emplace(*load_config());
        table_.emplace(*state_, events_);
    }
    void TearDown() override {
        // The table is destroyed before the data folder is taken down.
        table_.reset();
        TempDataDir::TearDown();
    }
    // A call that waits for its answer; dispatch, used in the last test, answers through a
    // callback instead.
    CommandAnswer call(std::string_view name, json args = json::object()) {
        return table_->call(name, std::move(args));
    }
    fs::path config_file() const { return data_dir() / "config.json"; }
    fs::path history_file() const { return data_dir() / "history.json"; }

    std::optional<testing::FakeDesktop> desktop_;
    std::optional<AppState> state_;
    testing::RecordingEmitter events_;
    std::optional<CommandTable> table_;
};

// The settings as a plain json object, so a test can change or drop single fields before sending
// them.
json config_json(const AppConfig& config) {
    return json::parse(config_compact_json_text(config));
}

// Each case must be refused with exactly this text, and no case may touch the settings file, the
// live settings or the history file.
TEST_F(CoreCommandsTest, RejectionTextsAreExactAndNothingIsWritten) {
    const std::string before = read_file(config_file());
    json no_proxy = config_json(AppConfig::defaults());
    // Without `proxy` the record lacks a required field.
    no_proxy.erase("proxy");
    json text_fragments = config_json(AppConfig::defaults());
    // A number sent as a string is a type error; it is not converted.
    text_fragments["concurrent_fragments"] = "4";
    struct Case {
        std::string name;
        json args;
        std::string rejection;
    };
    // Command names and argument keys match exactly, case included ("newconfig" is not
    // "newConfig"), and type errors name both what was given and what was expected.
    const std::vector<Case> cases = {
        {"get_configs", json::object(), "Command get_configs not found"},
        {"Get_Config", json::object(), "Command Get_Config not found"},
        {"update_config", json::object(), "command update_config missing required key newConfig"},
        {"update_config",
         {{"newconfig", config_json(AppConfig::defaults())}},
         "command update_config missing required key newConfig"},
        {"update_config",
         {{"newConfig", no_proxy}},
         "invalid args `newConfig` for command `update_config`: missing field `proxy`"},
        {"update_config",
         {{"newConfig", text_fragments}},
         "invalid args `newConfig` for command `update_config`: invalid type: string \"4\", "
         "expected u32"},
        {"update_config",
         {{"newConfig", "dark"}},
         "invalid args `newConfig` for command `update_config`: invalid type: string \"dark\", "
         "expected struct AppConfig"},
        {"remove_history_item",
         {{"id", 5}},
         "invalid args `id` for command `remove_history_item`: invalid type: integer `5`, "
         "expected a string"},
        {"remove_history_item", json::object(),
         "command remove_history_item missing required key id"},
        {"open_history_file",
         {{"path", nullptr}},
         "invalid args `path` for command `open_history_file`: invalid type: null, expected a "
         "string"},
        {"show_history_in_folder", json::object(),
         "command show_history_in_folder missing required key path"},
        {"open_history_file",
         {{"path", (root() / "gone.mp4").string()}},
         "Bulunamadı: Açılacak dosya bulunamadı"},
        {"show_history_in_folder",
         {{"path", (root() / "gone.mp4").string()}},
         "Bulunamadı: Gösterilebilecek dosya bulunamadı"},
    };
    for (const Case& c : cases) {
        const CommandAnswer answer = call(c.name, c.args);
        // The loop stops at the first case that was answered instead of refused, and prints that
        // answer.
        ASSERT_FALSE(answer) << c.name << " " << c.args.dump() << " answered " << *answer;
        EXPECT_EQ(answer.error(), c.rejection);
    }
    EXPECT_EQ(read_file(config_file()), before);
    EXPECT_EQ(state_->config.read(), AppConfig::defaults());
    EXPECT_FALSE(fs::exists(history_file()));
}

TEST_F(CoreCommandsTest, UpdateSavesThenReplacesAndGetAnswersIt) {
    EXPECT_EQ(*call("get_config"), config_compact_json_text(AppConfig::defaults()));

    json next = config_json(AppConfig::defaults());
    next["theme"] = "light";
    next["concurrent_fragments"] = 16;
    next.erase("auto_update_on_startup");  // absent reads as true
    // An unknown field inside the record and the unknown `extra` argument are both ignored, so the
    // result equals the defaults with only theme and fragment count changed.
    next["auto_update_on_startup_old"] = false;
    ASSERT_EQ(call("update_config", {{"newConfig", next}, {"extra", 1}}), "null");

    AppConfig expected = AppConfig::defaults();
    expected.theme = "light";
    expected.concurrent_fragments = 16;
    EXPECT_EQ(*call("get_config"), config_compact_json_text(expected));
    // The file holds the pretty form, while get_config answers with the compact one.
    EXPECT_EQ(read_file(config_file()), config_pretty_json_text(expected));

    // The array form is a record too.
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    // The record's values in field order, without their keys.
    for (const auto& value :
         nlohmann::ordered_json::parse(config_compact_json_text(AppConfig::defaults()))) {
        values.push_back(value);
    }
    const json as_array = json::parse(values.dump());
    // One value per settings field; read by position, the array must give back the defaults.
    ASSERT_EQ(as_array.size(), 20u);
    ASSERT_EQ(call("update_config", {{"newConfig", as_array}}), "null");
    EXPECT_EQ(*call("get_config"), config_compact_json_text(AppConfig::defaults()));
}

TEST_F(CoreCommandsTest, FailedSaveKeepsTheLiveSettings) {
    // A folder with the same name in place of config.json makes every save fail, so the update
    // must report an error and leave the live settings unchanged.
    fs::remove(config_file());
    write_file(config_file() / "keep", "x");  // config.json cannot be replaced
    json next = config_json(AppConfig::defaults());
    next["theme"] = "light";
    const CommandAnswer answer = call("update_config", {{"newConfig", next}});
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("G/Ç Hatası: ")) << answer.error();
    EXPECT_EQ(*call("get_config"), config_compact_json_text(AppConfig::defaults()));
    // Reset saves too, so it fails the same way.
    EXPECT_FALSE(call("reset_config_to_defaults"));
}

TEST_F(CoreCommandsTest, ResetAnswersWhatGetConfigAnswersAfterwards) {
    json next = config_json(AppConfig::defaults());
    next["proxy"] = "http://127.0.0.1:9";
    ASSERT_TRUE(call("update_config", {{"newConfig", next}}));
    ::setenv("XDG_DOWNLOAD_DIR", "/srv/yeni", 1);  // defaults are built anew

    // Reset builds the defaults at this moment, so it sees the new XDG_DOWNLOAD_DIR, and its
    // answer is the text get_config gives afterwards.
    const CommandAnswer reset = call("reset_config_to_defaults");
    ASSERT_TRUE(reset) << reset.error();
    EXPECT_EQ(*reset, *call("get_config"));
    EXPECT_EQ(json::parse(*reset)["download_dir"], "/srv/yeni");
    // AppConfig::defaults() called here also sees "/srv/yeni", which is why it equals the file.
    EXPECT_EQ(read_file(config_file()), config_pretty_json_text(AppConfig::defaults()));
}

// 64 calls at once, every sixteenth a reset: whichever write lands last, the file and the live
// settings must agree and no temporary file may be left.
TEST_F(CoreCommandsTest, ManyConcurrentUpdatesLeaveFileAndLiveSettingsEqual) {
    std::vector<std::future<CommandAnswer>> answers;
    for (int i = 0; i < 64; ++i) {
        answers.push_back(std::async(std::launch::async, [this, i] {
            json next = config_json(AppConfig::defaults());
            next["concurrent_fragments"] = i;
            next["speed_limit"] = std::to_string(i) + "K";
            // i = 0, 16, 32 and 48 reset; the other 60 update.
            if (i % 16 == 0) {
                return call("reset_config_to_defaults");
            }
            return call("update_config", {{"newConfig", next}});
        }));
    }
    for (auto& answer : answers) {
        ASSERT_TRUE(answer.get());
    }
    const auto from_file = config_from_text(read_file(config_file()));
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(*call("get_config"), config_compact_json_text(*from_file));
    EXPECT_FALSE(fs::exists(data_dir() / "config.tmp"));
}

TEST_F(CoreCommandsTest, HistoryCommands) {
    EXPECT_EQ(call("get_history"), "[]");
    EXPECT_FALSE(fs::exists(history_file())) << "reading never creates the history";

    const HistoryItem a{"dl-1", "01.05.2026 14:03", "a.mp4",    "https://x.test/a", "mp4",
                        "1 MB", "/tmp/a.mp4",       "completed"};
    HistoryItem b = a;
    b.id = "dl-2";
    ASSERT_TRUE(add_history_item(a));
    ASSERT_TRUE(add_history_item(b));
    // Newest first: b was added last, so it comes first.
    EXPECT_EQ(call("get_history"), history_compact_json_text({b, a}));

    // Ids match exactly: "DL-1" removes nothing but is still answered with null.
    EXPECT_EQ(call("remove_history_item", {{"id", "DL-1"}}), "null");
    EXPECT_EQ(call("get_history"), history_compact_json_text({b, a}));
    EXPECT_EQ(call("remove_history_item", {{"id", "dl-1"}}), "null");
    EXPECT_EQ(call("get_history"), history_compact_json_text({b}));

    EXPECT_EQ(call("clear_history"), "null");
    // Clearing writes an empty array rather than deleting the file.
    EXPECT_EQ(read_file(history_file()), "[]");
    EXPECT_EQ(call("get_history"), "[]");
}

TEST_F(CoreCommandsTest, OpenAndShowHandTheFileToTheDesktop) {
    // The canonical form makes the path sent to the desktop match the one compared below, even if
    // root() goes through a link.
    const fs::path video = fs::canonical(root()) / "klip.MKV";
    write_file(video, "x");
    EXPECT_EQ(call("open_history_file", {{"path", video.string()}}), "null");
    // The test waits for the xdg-open call, while the gdbus reveal below is read at once after its
    // answer.
    const auto opened = desktop_->wait_for_calls("xdg-open", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::string>{video.string()});

    EXPECT_EQ(call("show_history_in_folder", {{"path", video.string()}}), "null");
    const auto shown = desktop_->calls("gdbus");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at(10), "['file://" + video.string() + "']");
}

TEST_F(CoreCommandsTest, DiagnosticsCommands) {
    const CommandAnswer report = call("get_diagnostic_report");
    ASSERT_TRUE(report) << report.error();
    const std::string text = json::parse(*report).get<std::string>();
    // The answer is a JSON string whose text begins with a rule of 41 "=" signs and then the
    // report title.
    EXPECT_TRUE(text.starts_with(std::string(41, '=') + "\nVantrel Sistem & Teşhis Raporu\n"));

    EXPECT_EQ(call("open_log_folder"), "null");
    const auto opened = desktop_->wait_for_calls("xdg-open", 1);
    ASSERT_EQ(opened.size(), 1u);
    // The log folder is the "logs" folder inside the data folder.
    EXPECT_EQ(opened[0], std::vector<std::string>{(data_dir() / "logs").string()});
}

TEST_F(CoreCommandsTest, LongCallsRunAtOnceAndDelayNothing) {
    // Each reveal waits on its file manager until released; both must be inside it together,
    // and a settings read must be answered meanwhile.
    const fs::path release = root() / "release";
    ::setenv("FAKE_GDBUS_WAIT_FOR", release.c_str(), 1);
    const fs::path video = fs::canonical(root()) / "v.mp4";
    write_file(video, "x");

    std::promise<CommandAnswer> first;
    std::promise<CommandAnswer> second;
    // dispatch returns at once and answers through the callback, so both reveals can be in
    // progress at the same time.
    ASSERT_TRUE(table_->dispatch("show_history_in_folder", {{"path", video.string()}},
                                 [&](CommandAnswer a) { first.set_value(std::move(a)); }));
    ASSERT_TRUE(table_->dispatch("show_history_in_folder", {{"path", video.string()}},
                                 [&](CommandAnswer a) { second.set_value(std::move(a)); }));
    // Both gdbus calls are in progress together, so each must have its own thread.
    EXPECT_EQ(desktop_->wait_for_calls("gdbus", 2).size(), 2u);
    // A settings read is answered while both reveals are still waiting.
    EXPECT_EQ(*call("get_config"), config_compact_json_text(AppConfig::defaults()));
    auto first_answer = first.get_future();
    auto second_answer = second.get_future();
    // Not answered yet, because the fake file manager has not been released.
    EXPECT_EQ(first_answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    // Creating the release file lets both waiting gdbus calls finish.
    write_file(release, "");
    EXPECT_EQ(first_answer.get(), "null");
    EXPECT_EQ(second_answer.get(), "null");
    // Neither reveal called xdg-open.
    EXPECT_TRUE(desktop_->calls("xdg-open").empty());
}

}  // namespace
}  // namespace vantrel
