#include "services/download_target.hpp"

#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "platform/user_folders.hpp"
#include "services/ytdlp_args.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace fs = std::filesystem;

std::string choose_output_dir(const DownloadRequest& request, const AppConfig& config) {
    // "" comes from a page without loaded settings: yt-dlp would write to the root.
    if (request.download_dir && !request.download_dir->empty()) {
        return *request.download_dir;
    }
    if (!config.download_dir.empty()) {
        return config.download_dir;
    }
    if (auto downloads = platform::downloads_dir()) {
        return downloads->string();
    }
    return "Downloads";
}

namespace {

// One folder written in different ways ("a/b", "a/b/", "a/./b", a link to it) is one folder.
// The folder may not exist yet: its existing part is resolved, the rest is normalised.
std::string resolved_folder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(folder, ec);
    if (!ec) {
        path = fs::weakly_canonical(path, ec);
    }
    if (ec) {
        path = fs::path(folder).lexically_normal();
    }
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

DownloadTarget download_target(const DownloadRequest& request, const AppConfig& config) {
    // The media type and the format as yt-dlp is asked for them: "Video" or an unknown type is a
    // video download, "mp4 " an mp4 one, each the same file as the plain value's.
    return {std::string(trim_unicode_space(request.url)),
            resolved_folder(choose_output_dir(request, config)),
            extracts_audio(request.media_type) ? "audio" : "video",
            ytdlp_extension(request.format)};
}

TargetClaim::TargetClaim(TargetClaim&& other) noexcept
    : registry_(std::move(other.registry_)), target_(std::move(other.target_)) {}

TargetClaim::~TargetClaim() {
    if (registry_) {
        std::lock_guard lock(registry_->mutex);
        registry_->targets.erase(target_);
    }
}

Result<TargetClaim> claim_download_target(std::shared_ptr<ActiveProcesses> registry,
                                          DownloadTarget target) {
    {
        std::lock_guard lock(registry->mutex);
        if (!registry->targets.insert(target).second) {
            return fail(AppError::invalid_input(fmt::format(
                "Bu bağlantı aynı klasöre aynı biçimde zaten indiriliyor, ikinci bir indirme "
                "başlatılmadı: {}",
                escape_control_characters(target.address))));
        }
    }
    return TargetClaim(std::move(registry), std::move(target));
}

}  // namespace vantrel
