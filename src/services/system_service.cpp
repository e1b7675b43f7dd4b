/*
 * Opens or reveals a downloaded file for the user. open_file checks that the path exists, resolves
 * it to its canonical form where it can, and hands it to the desktop's default application only
 * when its lower-cased extension is on a fixed list; any other file is logged as a warning and
 * passed to show_in_folder, which reveals it in the file manager.
 */
#include "services/system_service.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/opener.hpp"
#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "util/unicode_case.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Compared with the lower-cased extension without its dot, so "MP4" and "Mp4" both match "mp4".
constexpr std::array<std::string_view, 22> kOpenableExtensions = {
    "mp4", "mkv", "avi",  "mov",  "flv", "wmv",  "webm",  // video
    "mp3", "m4a", "wav",  "ogg",  "aac", "flac", "opus",  // audio
    "jpg", "png", "jpeg", "webp",                         // picture
    "txt", "srt", "vtt",  "json",                         // text
};

// When canonicalisation fails the path is used as given rather than failing the open.
fs::path canonical_or_same(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? path : canonical;
}

// The lower-cased text after the last dot of the last component; a name that only begins with
// a dot has none, and an extension that is not UTF-8 counts as none.
std::string lowered_extension(const fs::path& target) {
    // extension() keeps the dot and only the last part: "a.tar.gz" gives ".gz" and ".bashrc" gives
    // nothing.
    std::string extension = target.extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    if (!is_valid_utf8(extension)) {
        return {};
    }
    return to_lower_unicode(extension);
}

}  // namespace

Result<void> open_file(std::string_view path) {
    const fs::path received{std::string(path)};
    if (path.empty() || !path_exists(received)) {
        return fail(AppError::not_found("Açılacak dosya bulunamadı"));
    }
    // The extension is read from the resolved target, so a link named "x.mp4" is judged by the
    // name of the file it points to.
    const fs::path target = canonical_or_same(received);
    const std::string extension = lowered_extension(target);
    if (std::ranges::find(kOpenableExtensions, extension) != kOpenableExtensions.end()) {
        if (auto opened = platform::open_with_default_app(target); !opened) {
            return fail(AppError::process("Dosya açılamadı: " + opened.error().message()));
        }
        return {};
    }
    log("warn", "SECURITY",
        "Potansiyel güvensiz dosya uzantısı (" + extension +
            ") doğrudan çalıştırılmadı, klasörde gösteriliyor: " + sanitize_utf8(target.string()));
    // The path as received is passed on; show_in_folder resolves it again.
    return show_in_folder(path);
}

Result<void> show_in_folder(std::string_view path) {
    const fs::path received{std::string(path)};
    if (path.empty() || !path_exists(received)) {
        return fail(AppError::not_found("Gösterilebilecek dosya bulunamadı"));
    }
    if (auto shown = platform::reveal_in_file_manager(canonical_or_same(received)); !shown) {
        return fail(AppError::process("Klasör açılamadı: " + shown.error().message()));
    }
    return {};
}

}  // namespace vantrel
