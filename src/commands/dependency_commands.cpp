#include "commands/dependency_commands.hpp"

#include <string>

#include "models/dependencies.hpp"
#include "services/dependency_service.hpp"
#include "services/paths.hpp"
#include "services/tool_installer.hpp"
#include "util/utf8.hpp"

namespace vantrel {

InstallProgress emit_install_progress(EventEmitter& events, std::string tool) {
    return [&events, tool = std::move(tool)](float percent, std::string_view message) {
        events.emit("dep-install-progress",
                    dep_progress_json_text({tool, percent, std::string(message)}));
    };
}

CommandAnswer check_dependencies_command(const nlohmann::json&, CommandContext&) {
    (void)ensure_dirs();  // the probes and the answer come regardless
    DependencyStatus status;
    if (auto data_dir = get_app_data_dir()) {
        status.bin_dir = sanitize_utf8((*data_dir / "bin").string());
    }
    // One after the other, as the page expects the answer to reflect the moment of the call.
    auto ytdlp = check_binary("yt-dlp");
    auto ffmpeg = check_binary("ffmpeg");
    auto deno = check_binary("deno");
    status.ytdlp_installed = ytdlp.installed;
    status.ytdlp_version = std::move(ytdlp.version);
    status.ffmpeg_installed = ffmpeg.installed;
    status.ffmpeg_version = std::move(ffmpeg.version);
    status.deno_installed = deno.installed;
    status.deno_version = std::move(deno.version);
    return dependency_status_json_text(status);
}

CommandAnswer install_ytdlp_command(const nlohmann::json&, CommandContext& ctx) {
    return answer_string(install_ytdlp(ctx.state.tool_release_bases.ytdlp,
                                       emit_install_progress(ctx.events, "yt-dlp")));
}

CommandAnswer install_ffmpeg_command(const nlohmann::json&, CommandContext& ctx) {
    return answer_string(install_ffmpeg(ctx.state.tool_release_bases.ffmpeg,
                                        emit_install_progress(ctx.events, "ffmpeg")));
}

CommandAnswer install_deno_command(const nlohmann::json&, CommandContext& ctx) {
    return answer_string(
        install_deno(ctx.state.tool_release_bases.deno, emit_install_progress(ctx.events, "deno")));
}

}  // namespace vantrel
