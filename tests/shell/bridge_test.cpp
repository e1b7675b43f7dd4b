/*
 * Tests the Bridge that takes messages from the page and answers each through a reply object. Each
 * message is checked in turn: sender origin, message shape, the permission table, then the
 * operation's arguments, before it reaches the fake shell, the fake updater, the command table or
 * the event hub. The fixture gives its hub a sink that records every script and reports it run at
 * once. send() waits for the answer and expects exactly one answer per message. A test passes when
 * the answer text matches and the fakes' recorded calls show which operations ran.
 */
#include "shell/bridge.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command.hpp"
#include "context/window_settings.hpp"
#include "state.hpp"
#include "support/eventually.hpp"

namespace vantrel::shell {
namespace {

using json = nlohmann::json;

// Records how the page's promise was settled; answers may arrive from a worker thread.
class RecordingReply : public BridgeReply {
  public:
    // Both outcomes go through settle; the flag tells them apart in the recorded pair.
    void resolve(std::string json_text) override { settle(true, std::move(json_text)); }
    void reject(std::string text) override { settle(false, std::move(text)); }

    // (resolved, text) once settled.
    std::pair<bool, std::string> wait() {
        std::unique_lock lock(mutex_);
        // Waits at most testing::patience(). On timeout the expectation fails and "<no answer>" is
        // returned, so the test reports a mismatch instead of hanging.
        EXPECT_TRUE(done_.wait_for(lock, testing::patience(), [&] { return answer_.has_value(); }));
        return answer_.value_or(std::pair{false, std::string("<no answer>")});
    }
    // Counts every settle call, including those after the first, so a message answered twice shows
    // up here even though wait() only sees the first answer.
    int answers() {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    // The first answer wins and later ones only raise the count. A reply object is settled at most
    // once in effect.
    void settle(bool ok, std::string text) {
        std::lock_guard lock(mutex_);
        ++count_;
        if (!answer_) {
            answer_ = std::pair{ok, std::move(text)};
        }
        // Notifying under the lock wakes wait(), which rechecks answer_ under the same mutex.
        done_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<std::pair<bool, std::string>> answer_;
    int count_ = 0;
};

// Records each side effect in calls, in order, so tests can check what ran and what did not.
// maximized carries state from maximize and unmaximize into is_maximized. open_dialog keeps the
// request for inspection and resolves with a fixed JSON string. open_url fails only for URLs
// containing "fail". restart returns whatever restart_error a test sets.
class FakeShell : public ShellOperations {
  public:
    void minimize() override { calls.push_back("minimize"); }
    bool is_maximized() override { return maximized; }
    void maximize() override {
        calls.push_back("maximize");
        maximized = true;
    }
    void unmaximize() override {
        calls.push_back("unmaximize");
        maximized = false;
    }
    void close() override { calls.push_back("close"); }
    void start_dragging() override { calls.push_back("start_dragging"); }
    void open_dialog(const DialogRequest& request, ReplyPtr reply) override {
        dialog = request;
        reply->resolve(R"("/home/u/cookies.txt")");
    }
    void read_clipboard_text(ReplyPtr reply) override { reply->resolve(R"("https://v/1")"); }
    std::optional<std::string> open_url(const std::string& url) override {
        calls.push_back("open " + url);
        // A returned text means the open failed and becomes the rejection text; nullopt means
        // success.
        return url.find("fail") != std::string::npos ? std::optional<std::string>("no handler")
                                                     : std::nullopt;
    }
    void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
    std::optional<std::string> restart() override {
        calls.push_back("restart");
        return restart_error;
    }

    std::vector<std::string> calls;
    bool maximized = false;
    std::optional<DialogRequest> dialog;
    std::optional<std::string> restart_error;
};

// check always resolves with an update whose id is 1. download_and_install records the id it was
// given and always rejects, so a test sees the updater's failure text passed through unchanged.
class FakeUpdater : public UpdaterOperations {
  public:
    void check(ReplyPtr reply) override {
        calls.push_back("check");
        reply->resolve(R"({"id":1,"version":"3.7.0"})");
    }
    void download_and_install(uint64_t update_id, ReplyPtr reply) override {
        calls.push_back("install " + std::to_string(update_id));
        reply->reject("güncelleme dosyasının imzası doğrulanamadı");
    }
    std::vector<std::string> calls;
};

class BridgeTest : public ::testing::Test {
  protected:
    // The sink calls done at once, so the page never appears busy and each delivery can be
    // followed by the next.
    BridgeTest()
        : hub_([this](const std::string& script, std::function<void()> done) {
              scripts_.push_back(script);
              done();
          }),
          commands_(state_, hub_),
          bridge_(context::default_permissions(), "main", commands_, hub_, shell_) {}

    // The default sender is the application's own origin. Each call expects exactly one answer.
    std::pair<bool, std::string> send(const json& message,
                                      std::string_view sender = "vantrel://localhost/index.html") {
        auto reply = std::make_shared<RecordingReply>();
        bridge_.handle(message, sender, reply);
        auto answer = reply->wait();
        EXPECT_EQ(reply->answers(), 1);
        return answer;
    }
    // Wraps an operation name and its arguments in a "shell" message. Arguments default to an
    // empty object.
    std::pair<bool, std::string> op(const std::string& name, json args = json::object()) {
        return send({{"kind", "shell"}, {"op", name}, {"args", std::move(args)}});
    }

    // Members are built in declaration order. scripts_ exists before hub_'s sink can use it, and
    // commands_ and bridge_ are built after the state, hub and shell they are given.
    AppState state_{AppConfig{}};
    std::vector<std::string> scripts_;
    EventHub hub_;
    CommandTable commands_;
    FakeShell shell_;
    Bridge bridge_;
};

TEST_F(BridgeTest, AcceptsMessagesOnlyFromTheApplicationsOrigin) {
    const json ready = {{"kind", "ready"}};
    // The accepted forms are the host with or without a path, and with a query and fragment. A
    // ready message is answered with the JSON text null.
    for (const char* sender : {"vantrel://localhost/index.html", "vantrel://localhost/",
                               "vantrel://localhost", "vantrel://localhost/a/b?c#d"}) {
        EXPECT_EQ(send(ready, sender), (std::pair<bool, std::string>{true, "null"})) << sender;
    }
    // Refused senders include another scheme, another host, a host with an added suffix, an
    // explicit port, userinfo before the host, non-network schemes and an empty string.
    for (const char* sender :
         {"https://example.com/", "http://localhost/", "vantrel://evil/",
          "vantrel://localhost.evil/", "vantrel://localhost:81/", "vantrel://localhost@evil/",
          "about:blank", "file:///index.html", ""}) {
        // A real command is used, so the refusal must come from the origin check before any
        // dispatch.
        EXPECT_EQ(send({{"kind", "invoke"}, {"cmd", "get_config"}}, sender),
                  (std::pair<bool, std::string>{false, std::string(kForeignSenderText)}))
            << sender;
    }
    EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(BridgeTest, MalformedMessagesAreRejected) {
    // The cases are: not an object, a missing or non-string kind, an unknown kind, and invoke or
    // shell without a string cmd or op. All of them get the same fixed text.
    for (const json& message :
         {json(nullptr), json("invoke"), json::array(), json::object(), json{{"kind", 1}},
          json{{"kind", "unknown"}}, json{{"kind", "invoke"}}, json{{"kind", "invoke"}, {"cmd", 5}},
          json{{"kind", "shell"}}, json{{"kind", "shell"}, {"op", nullptr}}}) {
        EXPECT_EQ(send(message),
                  (std::pair<bool, std::string>{false, std::string(kInvalidMessageText)}))
            << message.dump();
    }
}

TEST_F(BridgeTest, UnknownCommandsAreRejectedWithTheContractText) {
    EXPECT_EQ(send({{"kind", "invoke"}, {"cmd", "format_disk"}, {"args", json::object()}}),
              (std::pair<bool, std::string>{false, command_not_found_text("format_disk")}));
}

TEST_F(BridgeTest, ShellOperationsOutsideThePermissionTableAreRefused) {
    // These names are absent from the default permission table, so each is refused with its name
    // in the text.
    for (const char* name : {"fs.read_file", "shell.execute", "window.set_title", "window.hide"}) {
        EXPECT_EQ(op(name),
                  (std::pair<bool, std::string>{false, context::refused_operation_text(name)}));
    }
    // The only window is "main": an operation aimed at another label is outside the table.
    for (const char* name : {"window.close", "window.minimize", "dialog.open"}) {
        EXPECT_EQ(op(name, {{"label", "other"}}),
                  (std::pair<bool, std::string>{false, context::refused_operation_text(name)}));
    }
    // A label that is not a string is an argument error with its own text, not a refusal from the
    // table.
    for (const json& label : {json(7), json(nullptr), json::array({"main"})}) {
        EXPECT_EQ(op("window.close", {{"label", label}}),
                  (std::pair<bool, std::string>{
                      false, "invalid arguments for window.close: \"label\" must be a string"}))
            << label.dump();
    }
    // Granted but not offered by this shell: refused with its own text, nothing runs.
    auto [ok, text] = op("tray.new");
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, "shell operation tray.new is not available");
    EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(BridgeTest, WindowOperations) {
    EXPECT_EQ(op("window.is_maximized"), (std::pair<bool, std::string>{true, "false"}));
    EXPECT_EQ(op("window.maximize"), (std::pair<bool, std::string>{true, "null"}));
    EXPECT_EQ(op("window.is_maximized"), (std::pair<bool, std::string>{true, "true"}));
    // The window is maximized at this point, so the toggle unmaximizes it, as the expected calls
    // show. Queries such as is_maximized record no call.
    EXPECT_EQ(op("window.internal_toggle_maximize").first, true);
    EXPECT_EQ(op("window.minimize").first, true);
    EXPECT_EQ(op("window.start_dragging").first, true);
    EXPECT_EQ(op("window.close").first, true);
    // Naming the only window, "main", explicitly is accepted.
    EXPECT_EQ(op("window.minimize", {{"label", "main"}}).first, true);
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"maximize", "unmaximize", "minimize",
                                                      "start_dragging", "close", "minimize"}));
}

TEST_F(BridgeTest, DialogArgumentsAreRead) {
    auto answer =
        op("dialog.open", {{"directory", false},
                           {"filters", {{{"name", "Cookies File"}, {"extensions", {"txt"}}}}},
                           {"default_path", "/home/u"}});
    // The fake's resolve text reaches the page unchanged, as a JSON string.
    EXPECT_EQ(answer, (std::pair<bool, std::string>{true, R"("/home/u/cookies.txt")"}));
    ASSERT_TRUE(shell_.dialog);
    EXPECT_FALSE(shell_.dialog->directory);
    EXPECT_EQ(shell_.dialog->default_path, "/home/u");
    ASSERT_EQ(shell_.dialog->filters.size(), 1u);
    EXPECT_EQ(shell_.dialog->filters[0].name, "Cookies File");
    EXPECT_EQ(shell_.dialog->filters[0].extensions, std::vector<std::string>{"txt"});

    // Each call replaces the recorded request, so this checks only the new directory flag.
    EXPECT_TRUE(op("dialog.open", {{"directory", true}}).first);
    EXPECT_TRUE(shell_.dialog->directory);

    // The cases are a non-boolean directory, a non-string title, filters that are not a list, a
    // filter without extensions and a non-string extension. Only the common prefix of the error
    // text is checked.
    for (const json& bad : {json{{"directory", "yes"}}, json{{"title", 3}},
                            json{{"filters", "txt"}}, json{{"filters", {{{"name", "x"}}}}},
                            json{{"filters", {{{"name", "x"}, {"extensions", {1}}}}}}}) {
        auto [ok, text] = op("dialog.open", bad);
        EXPECT_FALSE(ok) << bad.dump();
        EXPECT_TRUE(text.starts_with("invalid arguments for dialog.open: ")) << text;
    }
}

// GTK appends each pattern to a list on the main thread: a flood of them would hold every later
// bridge call. The limits sit far above what a picker is for, and are refused past them.
TEST_F(BridgeTest, DialogFiltersAreBounded) {
    const auto filters = [](size_t count, size_t extensions) {
        json filter = {{"name", "x"},
                       {"extensions", json(std::vector<std::string>(extensions, "txt"))}};
        return json{{"filters", json(std::vector<json>(count, filter))}};
    };
    // Exactly 32 filters of 64 extensions each is the largest accepted request.
    EXPECT_TRUE(op("dialog.open", filters(32, 64)).first);
    EXPECT_EQ(shell_.dialog->filters.size(), 32u);
    // Clearing the request lets the check after the loop prove that no refused call reached
    // open_dialog.
    shell_.dialog.reset();
    for (const auto& [args, why] :
         {std::pair{filters(33, 1), "at most 32 filters"},
          std::pair{filters(1, 65), "at most 64 extensions in a filter"},
          std::pair{filters(1, 100'000), "at most 64 extensions in a filter"}}) {
        EXPECT_EQ(op("dialog.open", args),
                  (std::pair<bool, std::string>{
                      false, "invalid arguments for dialog.open: " + std::string(why)}));
    }
    EXPECT_FALSE(shell_.dialog);
}

TEST_F(BridgeTest, OpenerKeepsToItsScope) {
    EXPECT_TRUE(op("opener.open_url", {{"url", "https://kick.com/x"}}).first);
    // The file URL is refused by the opener's scope and never reaches the shell, as the final
    // calls list shows.
    EXPECT_EQ(op("opener.open_url", {{"url", "file:///etc/passwd"}}),
              (std::pair<bool, std::string>{false, "not allowed to open URL: file:///etc/passwd"}));
    // This URL passes the scope, and the fake's failure text becomes the rejection.
    EXPECT_EQ(op("opener.open_url", {{"url", "https://fail.example"}}),
              (std::pair<bool, std::string>{false, "no handler"}));
    EXPECT_FALSE(op("opener.open_url", {{"url", 5}}).first);
    // Only the two URLs that passed the scope reached the shell.
    EXPECT_EQ(shell_.calls,
              (std::vector<std::string>{"open https://kick.com/x", "open https://fail.example"}));
}

TEST_F(BridgeTest, ProcessOperationsAnswerBeforeTheyAct) {
    EXPECT_TRUE(op("process.exit", {{"code", 3}}).first);
    // 0 and 255 are the bounds of the accepted range.
    EXPECT_TRUE(op("process.exit", {{"code", 0}}).first);
    EXPECT_TRUE(op("process.exit", {{"code", 255}}).first);
    EXPECT_TRUE(op("process.restart").first);
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"exit 3", "exit 0", "exit 255", "restart"}));
}

// An exit status is a byte: anything else is refused, not quit with a status nobody asked for.
TEST_F(BridgeTest, AnExitCodeOutside0To255IsRefused) {
    // 3.0 is refused although its value is whole, as are the string "3", booleans, null, the
    // largest 64-bit value and a missing code.
    for (const json& args :
         {json{{"code", -1}}, json{{"code", 256}}, json{{"code", 100000}}, json{{"code", 1.5}},
          json{{"code", 3.0}}, json{{"code", "3"}}, json{{"code", nullptr}}, json{{"code", true}},
          json{{"code", 18446744073709551615u}}, json::object()}) {
        EXPECT_EQ(op("process.exit", args),
                  (std::pair<bool, std::string>{
                      false,
                      "invalid arguments for process.exit: \"code\" must be a whole number from 0 "
                      "to 255"}))
            << args.dump();
    }
    EXPECT_TRUE(shell_.calls.empty());
}

// Arguments are an object: anything else is refused, not read as none, and nothing runs.
TEST_F(BridgeTest, ArgumentsThatAreNotAnObjectAreRefused) {
    for (const char* name : {"process.restart", "window.close", "process.exit"}) {
        // The string "{}" is not parsed as an object, and null is not taken as "no arguments".
        for (const json& args : {json(5), json(nullptr), json("{}"), json::array(), json(true)}) {
            EXPECT_EQ(op(name, args), (std::pair<bool, std::string>{
                                          false, "invalid arguments for " + std::string(name) +
                                                     ": \"args\" must be an object"}))
                << name << " " << args.dump();
        }
    }
    EXPECT_TRUE(shell_.calls.empty());
    // A message without arguments has none.
    EXPECT_TRUE(send({{"kind", "shell"}, {"op", "window.minimize"}}).first);
    EXPECT_EQ(shell_.calls, std::vector<std::string>{"minimize"});
}

TEST_F(BridgeTest, ARestartThatCannotStartIsRefused) {
    shell_.restart_error = "Uygulama yeniden başlatılamıyor: /opt/vantrel: Permission denied";
    // The shell's restart error text is passed to the page as the rejection, unchanged.
    EXPECT_EQ(op("process.restart"), (std::pair<bool, std::string>{false, *shell_.restart_error}));
}

TEST_F(BridgeTest, UpdaterOperationsGoToTheUpdater) {
    // Without an updater they are granted but not offered.
    EXPECT_EQ(op("updater.check"), (std::pair<bool, std::string>{
                                       false, "shell operation updater.check is not available"}));

    FakeUpdater updater;
    // This second bridge shares the fixture's command table, hub and shell but has an updater.
    Bridge bridge(context::default_permissions(), "main", commands_, hub_, shell_, &updater);
    const auto call = [&](const std::string& name, json args) {
        auto reply = std::make_shared<RecordingReply>();
        bridge.handle({{"kind", "shell"}, {"op", name}, {"args", std::move(args)}},
                      "vantrel://localhost/index.html", reply);
        // Unlike send(), this does not check how many times the reply was answered.
        return reply->wait();
    };
    EXPECT_EQ(call("updater.check", json::object()),
              (std::pair<bool, std::string>{true, R"({"id":1,"version":"3.7.0"})"}));
    // The id is passed through as the number 1, and the updater's rejection text comes back as is.
    EXPECT_EQ(call("updater.download_and_install", {{"id", 1}}),
              (std::pair<bool, std::string>{false, "güncelleme dosyasının imzası doğrulanamadı"}));
    // A string id, a negative or fractional id, a missing id and a URL in place of an id all get
    // the same text, and none reaches the updater.
    for (const json& bad : {json::object(), json{{"id", "1"}}, json{{"id", -1}}, json{{"id", 1.5}},
                            json{{"url", "https://evil.example/x"}}}) {
        EXPECT_EQ(call("updater.download_and_install", bad),
                  (std::pair<bool, std::string>{
                      false,
                      "invalid arguments for updater.download_and_install: \"id\" must be the "
                      "id of a found update"}))
            << bad.dump();
    }
    // updater.install is not an offered operation, even with an updater present.
    EXPECT_EQ(call("updater.install", json::object()).second,
              "shell operation updater.install is not available");
    EXPECT_EQ(updater.calls, (std::vector<std::string>{"check", "install 1"}));
}

TEST_F(BridgeTest, SubscriptionsSteerTheEventHub) {
    EXPECT_TRUE(op("event.listen", {{"event", "download-log"}}).first);
    // The key must be "event", so "name" is refused.
    EXPECT_FALSE(op("event.listen", {{"name", "download-log"}}).first);
    EXPECT_TRUE(send({{"kind", "ready"}}).first);
    hub_.emit("download-log", R"("one")");
    hub_.emit("download-progress", R"("ignored")");
    // Drains the default GLib main context until nothing is pending. The fixture's hub is built
    // without a context of its own and delivers there.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    ASSERT_EQ(scripts_.size(), 1u);
    // One script carries the listened event, and the unlistened one is left out.
    EXPECT_NE(scripts_[0].find(R"({"event":"download-log","payload":"one"})"), std::string::npos);
    EXPECT_EQ(scripts_[0].find("ignored"), std::string::npos);

    EXPECT_TRUE(op("event.unlisten", {{"event", "download-log"}}).first);
    hub_.emit("download-log", R"("two")");
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // After unlisten, the emitted event produces no new script.
    EXPECT_EQ(scripts_.size(), 1u);
}

// Every offered operation must be allowed for the main window's label, and none may appear twice
// in the offered list.
TEST(ShellOperationTable, EveryOfferedOperationIsGrantedOnce) {
    const auto offered = offered_shell_operations();
    ASSERT_FALSE(offered.empty());
    const context::PermissionTable permissions = context::default_permissions();
    for (std::string_view op : offered) {
        EXPECT_TRUE(permissions.allows(context::kMainWindow.label, op)) << op;
    }
    std::vector<std::string_view> sorted = offered;
    std::ranges::sort(sorted);
    // Sorting puts any duplicates next to each other, so adjacent_find finds a repeated entry.
    EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end()) << "an operation entered twice";
}

}  // namespace
}  // namespace vantrel::shell
