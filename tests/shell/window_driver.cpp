/*
 * Runs the real program under WebKitWebDriver and talks to the driver over HTTP on a loopback
 * port. The constructor starts the driver, waits until it answers, then opens a session whose
 * browser binary is record-exit wrapping the program, so the program's exit status and pid land in
 * files under `run_dir`. Every driver call goes through `request`, which adds the session path and
 * unwraps "value". `execute`, `execute_async`, `bridge`, `invoke` and `shell` build on one another
 * in that order. The destructor uses the status files to decide whether the program must still be
 * killed.
 */
#include "window_driver.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

// `spawn` copies the test's own environment from this POSIX global before applying overrides.
extern char** environ;

namespace vantrel::testing {

namespace {

// Binding to port 0 lets the kernel pick an unused loopback port; the number is read back with
// getsockname and the socket is closed, so the driver can bind that port itself.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The descriptor is closed on failure too, before throwing.
        close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

// A file that cannot be opened yields an empty string; the destructor relies on this to mean "no
// pid written yet".
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The environment is rebuilt in a sorted map: entries of `environ` first, then `env` on top. For
// example {"DISPLAY", ""} removes DISPLAY, while {"APPDATA", "/x"} replaces or adds it.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::filesystem::path& stderr_file) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        // An entry without '=' is kept with an empty value.
        merged[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env) {
        if (value.empty()) {
            merged.erase(key);
        } else {
            merged[key] = value;
        }
    }
    std::vector<std::string> env_text;
    for (const auto& [key, value] : merged) {
        env_text.push_back(key + "=" + value);
    }
    // The pointers point into `env_text`, which stays untouched until posix_spawn has returned.
    std::vector<char*> envp;
    for (auto& e : env_text) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // The arguments are copied so that `data()` gives the mutable `char*` that posix_spawn's argv
    // needs.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child never reads the test's standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!stderr_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    // posix_spawn does no PATH search, so argv[0] must be a path; it reports failure through its
    // return value, not errno.
    const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return pid;
}

// Polls waitpid without blocking until it returns non-zero (the pid, or -1 on error) or the
// timeout passes. Only a reaped child that exited normally gives a code; a timeout or a death by
// signal gives nullopt.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    pid_t done = 0;
    (void)eventually([&] { return (done = waitpid(pid, &status, WNOHANG)) != 0; }, timeout);
    if (done == pid && WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return std::nullopt;
}

nlohmann::json start_download_message(const std::string& id, const std::filesystem::path& folder) {
    return {{"kind", "invoke"},
            {"cmd", "start_download"},
            {"args",
             {{"request",
               {{"id", id},
                {"url", "https://127.0.0.1:9/v"},
                {"media_type", "video"},
                {"format", "mp4"},
                {"quality", "best"},
                {"download_dir", folder.string()}}}}}};
}

// Order matters: the driver must answer /status before a session can be asked for, and the session
// request is what starts the program.
WindowDriver::WindowDriver(const std::filesystem::path& run_dir,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& program)
    : status_file_(run_dir / "exit-status") {
    port_ = free_port();
    driver_ = spawn({"/usr/bin/WebKitWebDriver", "--port=" + std::to_string(port_)}, env,
                    run_dir / "webdriver.log");
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_connection_timeout(std::chrono::seconds(5));
    // A request may start the program or wait for a bridge call: as long as any other wait.
    client_->set_read_timeout(patience());
    // Each poll of /status is a fresh connection attempt, limited by the 5 s connection timeout
    // set above.
    if (!eventually([&] { return static_cast<bool>(client_->Get("/status")); })) {
        throw std::runtime_error("the web driver did not start");
    }
    // An asynchronous script (a bridge call) may take as long as any other wait, not the
    // driver's default of 30 s.
    const nlohmann::json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"timeouts", {{"script", patience().count()}}},
            {"webkitgtk:browserOptions",
             {{"binary", VANTREL_RECORD_EXIT},
              {"args",
               {status_file_.string(),
                program.empty() ? std::string(VANTREL_PROGRAM) : program.string()}}}}}}}}};
    const auto answer = request("POST", "/session", caps);
    // `request` sends "/session" without a prefix while `session_` is still empty; all later paths
    // go under this id.
    session_ = answer.value("sessionId", "");
    if (session_.empty()) {
        throw std::runtime_error("no session: " + answer.dump());
    }
}

// A pid file without a status file means the program started and has not ended yet, so it is
// killed outright.
WindowDriver::~WindowDriver() {
    // Whatever the test did, neither the program nor the driver outlives it.
    const std::string pid_text = read_text(status_file_.string() + ".pid");
    if (!pid_text.empty()) {
        const pid_t program = std::stoi(pid_text);
        if (!std::filesystem::exists(status_file_)) {
            kill(program, SIGKILL);
        }
    }
    // The driver gets SIGTERM and 5 s to exit; after that it is killed and reaped, so no zombie
    // outlives the test.
    if (driver_ > 0) {
        kill(driver_, SIGTERM);
        if (!wait_exit(driver_, std::chrono::seconds(5))) {
            kill(driver_, SIGKILL);
            waitpid(driver_, nullptr, 0);
        }
    }
}

// A null body is sent as "{}". The reply is parsed without exceptions, so a non-JSON answer is
// reported with its raw body. The "value" check comes before the status check, so driver errors
// carry their details.
nlohmann::json WindowDriver::request(const std::string& method, const std::string& path,
                                     const nlohmann::json& body) {
    const std::string full =
        session_.empty() || path == "/session" ? path : "/session/" + session_ + path;
    const auto result =
        method == "GET" ? client_->Get(full)
        : method == "DELETE"
            ? client_->Delete(full)
            : client_->Post(full, body.is_null() ? "{}" : body.dump(), "application/json");
    if (!result) {
        throw std::runtime_error("web driver request failed: " + full);
    }
    const auto answer = nlohmann::json::parse(result->body, nullptr, false);
    if (answer.is_discarded() || !answer.contains("value")) {
        throw std::runtime_error("web driver answered: " + result->body);
    }
    if (result->status != 200) {
        throw std::runtime_error("web driver error on " + full + ": " + answer["value"].dump());
    }
    return answer["value"];
}

// The page counts as rendered only when the document is complete and the app has put children into
// #root, not as soon as the document has loaded.
void WindowDriver::wait_for_page() {
    const bool rendered = eventually([&] {
        return execute(
                   "const root = document.getElementById('root');"
                   "return document.readyState === 'complete' && root !== null &&"
                   " root.childElementCount > 0;") == true;
    });
    if (!rendered) {
        throw std::runtime_error("the page did not render");
    }
}

nlohmann::json WindowDriver::execute(const std::string& script, nlohmann::json args) {
    return request("POST", "/execute/sync", {{"script", script}, {"args", std::move(args)}});
}

nlohmann::json WindowDriver::execute_async(const std::string& script, nlohmann::json args) {
    return request("POST", "/execute/async", {{"script", script}, {"args", std::move(args)}});
}

// The driver appends the completion callback as the last argument, and the message is
// arguments[0]. The shell's promise resolves with JSON text, which is parsed in the page; a
// rejection becomes {"ok": false} with the error's message.
nlohmann::json WindowDriver::bridge(const nlohmann::json& message) {
    return execute_async(
        "const done = arguments[arguments.length - 1];"
        "window.webkit.messageHandlers.vantrel.postMessage(arguments[0]).then("
        "  (text) => done({ok: true, value: JSON.parse(text)}),"
        "  (error) => done({ok: false, error: String(error && error.message)}));",
        {message});
}

// Any driver failure is swallowed because the message may end the program before the driver
// answers.
void WindowDriver::post(const nlohmann::json& message) {
    try {
        execute("window.webkit.messageHandlers.vantrel.postMessage(arguments[0]); return null;",
                {message});
    } catch (const std::exception&) {
        // The window or the program may already be gone.
    }
}

nlohmann::json WindowDriver::invoke(const std::string& command, nlohmann::json args) {
    return bridge({{"kind", "invoke"}, {"cmd", command}, {"args", std::move(args)}});
}

nlohmann::json WindowDriver::shell(const std::string& op, nlohmann::json args) {
    return bridge({{"kind", "shell"}, {"op", op}, {"args", std::move(args)}});
}

void WindowDriver::pointer(const nlohmann::json& steps) {
    request("POST", "/actions",
            {{"actions",
              {{{"type", "pointer"},
                {"id", "mouse"},
                {"parameters", {{"pointerType", "mouse"}}},
                {"actions", steps}}}}});
}

void WindowDriver::keys(const nlohmann::json& steps) {
    request("POST", "/actions",
            {{"actions", {{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}}}}});
}

// A failed request or a non-200 status gives an empty string; the screenshot loops in the tests
// stop on it.
std::string WindowDriver::screenshot() {
    httplib::Client own("127.0.0.1", port_);
    own.set_read_timeout(patience());
    const auto result = own.Get("/session/" + session_ + "/screenshot");
    if (!result || result->status != 200) {
        return {};
    }
    const auto answer = nlohmann::json::parse(result->body, nullptr, false);
    return !answer.is_discarded() && answer.contains("value") && answer["value"].is_string()
               ? answer["value"].get<std::string>()
               : std::string();
}

// DELETE /window may get no answer once the program is gone, so errors are ignored.
void WindowDriver::close_window() {
    try {
        (void)request("DELETE", "/window");
    } catch (const std::exception&) {
        // The program may end before the driver has answered.
    }
}

nlohmann::json WindowDriver::window_rect() {
    return request("GET", "/window/rect");
}

nlohmann::json WindowDriver::set_window_rect(int width, int height) {
    return request("POST", "/window/rect", {{"width", width}, {"height", height}});
}

// Waits up to `timeout` for the status file, then reads the code written in it.
std::optional<int> WindowDriver::exit_status(std::chrono::milliseconds timeout) {
    if (!eventually([&] { return std::filesystem::exists(status_file_); }, timeout)) {
        return std::nullopt;
    }
    return std::stoi(read_text(status_file_));
}

}  // namespace vantrel::testing
