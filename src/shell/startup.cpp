#include "shell/startup.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glib.h>

#include "context/identity.hpp"
#include "context/tool_sources_build.hpp"
#include "exit_sweep.hpp"
#include "platform/process_image.hpp"
#include "services/config_service.hpp"
#include "services/logger_service.hpp"
#include "shell/app_shell.hpp"
#include "shell/context_thread.hpp"
#include "shell/webkit_workarounds.hpp"
#include "state.hpp"

namespace vantrel {

namespace {

// The program's own argument list, for the hand-over to a running instance (which ignores
// it). The program itself parses no options.
std::vector<std::string> own_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    if (args.empty()) {
        args.emplace_back(context::kPackageName);
    }
    return args;
}

// Any load error is dropped: the defaults are used in memory and nothing more is written.
AppConfig startup_config() {
    auto loaded = load_config();
    return loaded ? std::move(*loaded) : AppConfig::defaults();
}

[[noreturn]] void end_process(int code) {
    // Worker threads may still be inside a command: leave without running destructors
    // under their feet. Every file the core writes is closed after each write.
    platform::exit_at_once(code);
}

}  // namespace

void run() {
    shell::keep_dmabuf_renderer_off();
    // The state lives until the process ends; nothing frees it.
    auto* state = new AppState(startup_config());
    if (auto base = context::tool_release_base_override()) {
        state->tool_release_bases = {*base, *base, *base};
    }
    log("info", "APP", "Vantrel v" + std::string(context::kVersionText) + " başlatıldı");

    const auto* context = new context::AppContext(shell::build_context_on_own_thread());
    auto* app = new shell::AppShell(*context, *state, [state] { run_exit_sweep(state); });
    const std::vector<std::string> args = own_arguments();
    const auto code = app->run(args);
    if (!code) {
        std::fprintf(stderr, "Uygulama başlatılamadı: %s\n", code.error().c_str());
        end_process(shell::kStartFailureExitCode);
    }
    if (app->restart_requested()) {
        // The file now at the program's path: after an update, the new version.
        const std::error_code failed = platform::replace_process(app->program_path(), args);
        std::fprintf(stderr, "Vantrel: restart failed: %s\n", failed.message().c_str());
        // Failing that, the running version again rather than nothing.
        (void)platform::replace_process("/proc/self/exe", args);
        end_process(1);
    }
    end_process(*code);
}

}  // namespace vantrel
