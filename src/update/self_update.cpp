/*
 * Carries out the self-update steps over the HTTP client. check_for_update fetches the manifest
 * into a bounded buffer and hands it to read_manifest. download_and_install checks the signature's
 * own claims, stages a file beside the program, streams the download into it while feeding
 * ProgressReports, verifies it and puts it over the program. Both requests send the same user
 * agent and allow only https, or also http when loopback http is allowed. Staged files share a
 * name prefix, which remove_leftover_update_files uses to find them again.
 */
#include "update/self_update.hpp"

#include <fmt/format.h>

#include "platform/file_system.hpp"
#include "platform/staged_file.hpp"
#include "services/http_client.hpp"
#include "update/executable_kind.hpp"
#include "update/minisign.hpp"
#include "update/progress_reports.hpp"

namespace vantrel::update {

namespace {

namespace fs = std::filesystem;

std::string user_agent(const UpdaterOptions& options) {
    return "Vantrel/" + to_string(options.current);
}

std::string protocols(const UpdaterOptions& options) {
    return options.allow_loopback_http ? "http,https" : "https";
}

std::string staged_prefix(const fs::path& program) {
    // For a program "/opt/vantrel/vantrel" this gives ".vantrel.update-", a hidden name in the
    // program's own folder.
    return "." + program.filename().string() + ".update-";
}

// A temporary file beside the program, removed again unless it was put in place.
Result<platform::StagedFile> stage_beside(const fs::path& program, mode_t mode) {
    auto staged = platform::StagedFile::create(program.parent_path(),
                                               {.name = staged_prefix(program),
                                                .naming = platform::StagingOptions::Naming::Unique,
                                                .mode = mode});
    // This failure comes before any download, which is how an unwritable program folder is
    // reported early.
    if (!staged) {
        return fail(AppError::io(
            fmt::format("program klasörüne yazılamıyor ({}: {}); güncelleme kurulamaz. Vantrel'i "
                        "yazabildiğiniz bir klasöre kurun ya da kurduğunuz yoldan güncelleyin",
                        program.parent_path().string(), staged.error().message())));
    }
    return std::move(*staged);
}

AppError too_large(uint64_t limit) {
    return AppError::download(
        fmt::format("güncelleme dosyası izin verilen boyutu ({} bayt) aşıyor", limit));
}

Result<void> download_to(const UpdaterOptions& options, const UpdateOffer& offer,
                         platform::StagedFile& file, ProgressReports& reports) {
    auto client = HttpClient::create();
    if (!client) {
        return fail(client.error());
    }
    HttpRequest request;
    request.url = offer.url;
    request.user_agent = user_agent(options);
    request.offer_compression = false;  // the bytes on disk must be the bytes that were signed
    request.protocols = protocols(options);
    // Gives up only when next to nothing (under a byte a second) has arrived for that long.
    request.stall_limit =
        StallLimit{.period = options.download_stall_timeout, .bytes_per_second = 1};

    // A callback that returns false stops the stream, and stopped records why. It is checked
    // before the stream's result, so the recorded reason is what the caller sees.
    std::optional<AppError> stopped;
    uint64_t received = 0;
    const HttpStreamSink sink{
        .on_start =
            [&](long status, std::optional<uint64_t> length) {
                if (status < 200 || status > 299) {
                    stopped = AppError::download("güncelleme indirilemedi: HTTP " +
                                                 http_status_text(status));
                    return false;
                }
                // A declared length over the limit is refused before any byte is written. A
                // missing or understated length is still caught in on_data.
                if (length && *length > options.max_download_bytes) {
                    stopped = too_large(options.max_download_bytes);
                    return false;
                }
                reports.started(length);
                return true;
            },
        .on_data =
            [&](std::string_view chunk) {
                // The running total is checked before writing, so a body over the limit never
                // reaches the file. With the 512 MiB default, the chunk that takes received past
                // it is dropped and the stream stops.
                received += chunk.size();
                if (received > options.max_download_bytes) {
                    stopped = too_large(options.max_download_bytes);
                    return false;
                }
                if (const std::error_code ec = file.write(chunk)) {
                    stopped = AppError::from(ec);
                    return false;
                }
                reports.chunk(chunk.size());
                return true;
            },
    };
    auto status = client->stream(request, sink);
    if (stopped) {
        return fail(std::move(*stopped));
    }
    if (!status) {
        return fail(AppError::download("güncelleme indirilemedi: " + status.error().message()));
    }
    // Finished is reported only after a complete, successful stream. A failure leaves the page
    // with Started and Progress alone.
    reports.finished();
    return {};
}

// The signature's claims that need no download: its key, and a trusted comment that verifies
// and names the offered version (so an old signed file cannot pass for a new release).
Result<std::pair<MinisignPublicKey, MinisignSignature>> read_signature(
    const UpdaterOptions& options, const UpdateOffer& offer) {
    // All of this runs before any file is created, so a bad key, a bad signature or a wrong
    // version claim costs no download.
    auto key = decode_updater_public_key(options.pubkey);
    if (!key) {
        return fail(key.error());
    }
    auto signature = parse_signature(offer.signature);
    if (!signature) {
        return fail(signature.error());
    }
    if (auto trusted = verify_trusted_comment(*key, *signature); !trusted) {
        return fail(trusted.error());
    }
    if (!comment_names_version(signature->trusted_comment, offer.version)) {
        return fail(AppError::invalid_input(
            fmt::format("güncelleme imzası {} sürümü için değil (güvenilir yorum: \"{}\")",
                        offer.version, signature->trusted_comment)));
    }
    return std::pair{*key, std::move(*signature)};
}

}  // namespace

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterOptions& options) {
    if (options.endpoint.empty() || options.pubkey.empty()) {
        return fail(AppError::network("güncelleme sunucusu yapılandırılmamış"));
    }
    // The endpoint must pass the same https-or-loopback rule as a download address.
    if (!update_address_allowed(options.endpoint, options.allow_loopback_http)) {
        return fail(
            AppError::network("güncelleme sunucusunun adresi HTTPS değil: " + options.endpoint));
    }
    auto client = HttpClient::create();
    if (!client) {
        return fail(client.error());
    }
    HttpRequest request;
    request.url = options.endpoint;
    request.user_agent = user_agent(options);
    request.timeout = options.manifest_timeout;
    request.protocols = protocols(options);

    std::string body;
    bool oversize = false;
    const HttpStreamSink sink{
        .on_start = {},
        .on_data =
            [&](std::string_view chunk) {
                // The sum is compared before appending, so the body never grows past
                // max_manifest_bytes. oversize is tested ahead of the stream's status for the same
                // reason as in download_to.
                if (body.size() + chunk.size() > options.max_manifest_bytes) {
                    oversize = true;
                    return false;
                }
                body.append(chunk);
                return true;
            },
    };
    auto status = client->stream(request, sink);
    if (oversize) {
        return fail(AppError::network(
            fmt::format("güncelleme bildirimi {} baytı aşıyor", options.max_manifest_bytes)));
    }
    if (!status) {
        return fail(status.error());
    }
    // A non-2xx status fails here even when a body arrived; that body is never read.
    if (*status < 200 || *status > 299) {
        return fail(AppError::network("güncelleme sunucusu yanıt vermedi: HTTP " +
                                      http_status_text(*status)));
    }
    return read_manifest(body, options.current, options.allow_loopback_http);
}

Result<void> download_and_install(const UpdaterOptions& options, const UpdateOffer& offer,
                                  const DownloadEvents& on_event) {
    // The offer's address is checked again because this function accepts any UpdateOffer, not only
    // one that read_manifest built.
    if (!update_address_allowed(offer.url, options.allow_loopback_http)) {
        return fail(AppError::invalid_input("indirme adresi HTTPS değil: " + offer.url));
    }
    auto signed_by = read_signature(options, offer);
    if (!signed_by) {
        return fail(signed_by.error());
    }
    auto program_mode = platform::file_mode(options.program);
    if (!program_mode) {
        return fail(AppError::from(program_mode.error()));
    }
    remove_leftover_update_files(options.program);
    // Leftovers from earlier runs are removed first. Only the 0777 permission bits of the
    // program's mode are kept, so setuid, setgid and sticky bits are dropped from the staged file.
    auto staged = stage_beside(options.program, *program_mode & 0777);
    if (!staged) {
        return fail(staged.error());
    }
    ProgressReports reports(on_event, options.progress_interval);
    if (auto downloaded = download_to(options, offer, *staged, reports); !downloaded) {
        return fail(downloaded.error());
    }
    const auto& [key, signature] = *signed_by;
    // The whole staged file is verified after the download. The executable-kind check follows, so
    // a validly signed file for another machine is still refused before it replaces the program.
    if (auto verified = verify_file(key, signature, staged->path()); !verified) {
        return fail(verified.error());
    }
    if (auto kind = check_same_executable_kind(staged->path(), options.running_image); !kind) {
        return fail(kind.error());
    }
    if (const std::error_code ec = staged->put_in_place(options.program)) {
        return fail(AppError::from(ec));
    }
    return {};
}

void remove_leftover_update_files(const fs::path& program) {
    const std::string prefix = staged_prefix(program);
    std::error_code ec;
    for (fs::directory_iterator it(program.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code entry_ec;
        // symlink_status does not follow links, so only a regular file named with the prefix plus
        // a suffix that passes is_unique_suffix is removed. Directory errors end the loop quietly,
        // and failed removals are ignored.
        if (name.starts_with(prefix) &&
            platform::is_unique_suffix(std::string_view(name).substr(prefix.size())) &&
            it->symlink_status(entry_ec).type() == fs::file_type::regular) {
            (void)platform::remove_file(it->path());
        }
    }
}

std::string update_folder_address(std::string_view endpoint) {
    const auto slash = endpoint.rfind('/');
    const auto scheme_end = endpoint.find("://");
    if (slash == std::string_view::npos ||
        (scheme_end != std::string_view::npos && slash < scheme_end + 3)) {
        return std::string(endpoint);
    }
    return std::string(endpoint.substr(0, slash));
}

}  // namespace vantrel::update
