/*
 * Downloads, verifies and installs yt-dlp, FFmpeg and Deno into the data folder's `bin`. Each
 * public installer hands its ToolRelease constant and an install step to install_tool, which
 * claims the tool against a second concurrent install, creates the folders, reports progress,
 * fetches the asset and the checksum file, compares SHA-256 hashes, runs the step and finally
 * probes the installed binary for its version. The yt-dlp asset is the executable itself, while
 * FFmpeg and Deno are extracted from the downloaded archive. The overloads without a stall limit
 * use kInstallStallLimit.
 */
#include "services/tool_installer.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "platform/user_folders.hpp"
#include "services/archive_extract.hpp"
#include "services/checksum.hpp"
#include "services/dependency_service.hpp"
#include "services/executable_install.hpp"
#include "services/http_client.hpp"
#include "services/paths.hpp"
#include "version.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// What one tool's installation says and fetches.
struct ToolRelease {
    std::string_view tool;   // the probe name and the event name
    std::string_view label;  // how the Turkish messages name the tool
    // The file name under the release base, also the name looked up in the checksum file.
    std::string_view asset;
    std::string_view checksum_file;
    std::string_view downloading;
    // The progress value reported just before the install step runs.
    float unpack_percent;
    std::string_view unpacking;
    std::string_view done;
    // Returned when the probe after installation reports no version.
    std::string_view fallback_version;
};

constexpr ToolRelease kYtdlp{
    "yt-dlp",
    "yt-dlp",
    kYtdlpAsset,
    kYtdlpChecksums,
    "yt-dlp indiriliyor...",
    80,
    "Dosya diske kaydediliyor...",
    "Kurulum tamamlandı!",
    "Bilinmeyen Sürüm",
};
constexpr ToolRelease kFfmpeg{
    "ffmpeg",
    "FFmpeg",
    kFfmpegAsset,
    kFfmpegChecksums,
    "FFmpeg arşivi indiriliyor...",
    70,
    "FFmpeg ikilileri arşivden çıkarılıyor...",
    "FFmpeg hazır!",
    "7.1",
};
constexpr ToolRelease kDeno{
    "deno",
    "Deno",
    kDenoAsset,
    kDenoChecksums,
    "Deno JS motoru indiriliyor...",
    70,
    "Deno arşivden çıkarılıyor...",
    "Deno JS motoru hazır!",
    "Deno",
};

std::string join_url(std::string_view base, std::string_view asset) {
    while (base.ends_with('/')) {
        base.remove_suffix(1);
    }
    return fmt::format("{}/{}", base, asset);
}

// One GET with the installer's client settings; any status outside 2xx fails with
// `bad_status_start` followed by the status and its reason phrase.
Result<std::string> fetch(const std::string& url, std::string_view bad_status_start,
                          std::chrono::seconds stall_limit) {
    HttpRequest request;
    request.stall_limit = StallLimit{.period = stall_limit};
    request.url = url;
    request.user_agent = fmt::format("Vantrel/{}", kAppVersion);
    request.max_redirects = 10;
    // The release hosts get the client's own user agent and Accept and no other header.
    request.offer_compression = false;
    auto response = http_get(request);
    if (!response) {
        return fail(response.error());
    }
    // Only 200 to 299 count as success; 404, for instance, gives the caller's start text followed
    // by http_status_text(404).
    if (response->status < 200 || response->status > 299) {
        return fail(AppError::network(
            fmt::format("{}{}", bad_status_start, http_status_text(response->status))));
    }
    return std::move(response->body);
}

// Downloads the asset and the release's checksum file and checks the one against the other,
// so that nothing unverified is ever written or run.
Result<std::string> download_verified(const ToolRelease& release, std::string_view base,
                                      std::chrono::seconds stall_limit) {
    // The asset comes first, then the checksum file; a failure of either ends the download with
    // that error.
    auto body =
        fetch(join_url(base, release.asset),
              fmt::format("{} indirme isteği başarısız oldu: HTTP ", release.label), stall_limit);
    if (!body) {
        return fail(body.error());
    }
    auto sums = fetch(join_url(base, release.checksum_file),
                      fmt::format("{} sağlama toplamı dosyası alınamadı: HTTP ", release.label),
                      stall_limit);
    if (!sums) {
        return fail(sums.error());
    }
    // An asset missing from the checksum file is refused as well, not installed unchecked.
    const auto expected = find_sha256(*sums, release.asset);
    if (!expected) {
        return fail(AppError::network(
            fmt::format("{} için yayımlanan SHA-256 sağlama toplamı bulunamadı ({} içinde {} yok)",
                        release.label, release.checksum_file, release.asset)));
    }
    // On a mismatch both hashes go into the error and the body is dropped, so nothing reaches the
    // disk.
    if (const std::string actual = sha256_hex(*body); actual != *expected) {
        return fail(AppError::network(fmt::format(
            "{} SHA-256 doğrulaması başarısız oldu: beklenen {}, indirilen {}; dosya kurulmadı",
            release.label, *expected, actual)));
    }
    return body;
}

// The tools whose installation is running. Two installations of one tool would write and
// rename the same files in `bin` at once; the second is refused instead.
class RunningInstalls {
  public:
    // False when the tool is already claimed. The set holds views of the ToolRelease names, which
    // are constants with static storage, so the views stay valid.
    bool claim(std::string_view tool) {
        std::lock_guard lock(mutex_);
        return running_.insert(tool).second;
    }
    void release(std::string_view tool) {
        std::lock_guard lock(mutex_);
        running_.erase(tool);
    }

  private:
    std::mutex mutex_;
    std::set<std::string_view> running_;
};

// A function-local static, built once on first use; its initialisation is thread-safe under C++11
// and later.
RunningInstalls& running_installs() {
    static RunningInstalls installs;
    return installs;
}

// The steps every installation shares; `install_step` puts the verified download into `bin`.
template <class InstallStep>
Result<std::string> install_tool(const ToolRelease& release, std::string_view base,
                                 const InstallProgress& progress, std::chrono::seconds stall_limit,
                                 InstallStep&& install_step) {
    // The claim comes before any folder or file is touched.
    if (!running_installs().claim(release.tool)) {
        return fail(
            AppError::invalid_input(fmt::format("{} kurulumu zaten sürüyor", release.label)));
    }
    // The deleter only releases the claim and frees nothing, so every return below, failures
    // included, ends the claim.
    const std::unique_ptr<const ToolRelease, void (*)(const ToolRelease*)> claimed(
        &release, [](const ToolRelease* r) { running_installs().release(r->tool); });
    // Creates `bin` along with the data folder, so the install step can write into it.
    if (auto made = ensure_dirs(); !made) {
        return fail(made.error());
    }
    auto data_dir = get_app_data_dir();
    if (!data_dir) {
        return fail(data_dir.error());
    }
    const fs::path bin = *data_dir / "bin";

    progress(10, release.downloading);
    auto body = download_verified(release, base, stall_limit);
    if (!body) {
        return fail(body.error());
    }

    progress(release.unpack_percent, release.unpacking);
    // The verified body is moved into the step; yt-dlp's step writes it whole, the others extract
    // from it.
    if (auto installed = install_step(std::move(*body), bin); !installed) {
        return fail(installed.error());
    }

    progress(100, release.done);
    // The tool is probed by name after installation; a probe that gives no version still counts as
    // success.
    BinaryCheck probe = check_binary(release.tool);
    return probe.version ? std::move(*probe.version) : std::string(release.fallback_version);
}

}  // namespace

// Nothing is removed when the data folder cannot be determined.
void remove_tool_install_leftovers() {
    if (auto data_dir = get_app_data_dir()) {
        remove_install_leftovers(*data_dir / "bin");
    }
}

// This overload and the next two differ from the full ones only in using the default stall limit.
Result<std::string> install_ytdlp(std::string_view release_base, const InstallProgress& progress) {
    return install_ytdlp(release_base, progress, kInstallStallLimit);
}

Result<std::string> install_ffmpeg(std::string_view release_base, const InstallProgress& progress) {
    return install_ffmpeg(release_base, progress, kInstallStallLimit);
}

Result<std::string> install_deno(std::string_view release_base, const InstallProgress& progress) {
    return install_deno(release_base, progress, kInstallStallLimit);
}

Result<std::string> install_ytdlp(std::string_view release_base, const InstallProgress& progress,
                                  std::chrono::seconds stall_limit) {
    return install_tool(
        kYtdlp, release_base, progress, stall_limit, [](std::string body, const fs::path& bin) {
            // The downloaded asset is the executable itself, saved under the platform's executable
            // name.
            const std::array files{
                ExtractedFile{platform::executable_file_name("yt-dlp"), std::move(body)}};
            return install_executables(bin, files);
        });
}

Result<std::string> install_ffmpeg(std::string_view release_base, const InstallProgress& progress,
                                   std::chrono::seconds stall_limit) {
    return install_tool(
        kFfmpeg, release_base, progress, stall_limit, [](std::string body, const fs::path& bin) {
            const std::string ffmpeg = platform::executable_file_name("ffmpeg");
            const std::string ffprobe = platform::executable_file_name("ffprobe");
            const std::array<std::string_view, 2> wanted{ffmpeg, ffprobe};
            // LastWins: when the archive holds several entries of one wanted name, FFmpeg keeps
            // the last, whereas Deno keeps the first.
            auto files =
                extract_named_files(body, wanted, DuplicateEntries::LastWins, "Zip açma hatası: ");
            if (!files) {
                // Wrapped in Result<void> so both return paths of the lambda have the same type.
                return Result<void>(fail(files.error()));
            }
            return install_executables(bin, *files);
        });
}

Result<std::string> install_deno(std::string_view release_base, const InstallProgress& progress,
                                 std::chrono::seconds stall_limit) {
    return install_tool(
        kDeno, release_base, progress, stall_limit, [](std::string body, const fs::path& bin) {
            const std::string deno = platform::executable_file_name("deno");
            const std::array<std::string_view, 1> wanted{deno};
            auto files = extract_named_files(body, wanted, DuplicateEntries::FirstWins,
                                             "Deno Zip açma hatası: ");
            if (!files) {
                return Result<void>(fail(files.error()));
            }
            return install_executables(bin, *files);
        });
}

}  // namespace vantrel
