/*
 * Tests install_ytdlp, install_ffmpeg and install_deno against a loopback release server. The
 * fixture serves assets and sha256sum-style checksum files through a /rel route that redirects to
 * /files and records request headers; it can also stall a file partway through its body. The
 * install helper runs one installer with its own RecordingEmitter and returns the answer with the
 * progress payloads. Tests check the event sequence, version answers and fallbacks, HTTP and
 * checksum failures, archive extraction, all-or-nothing replacement of files in the data bin,
 * time-outs on stalled downloads, and refusal of a second install of the same tool while one runs.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "commands/dependency_commands.hpp"
#include "services/checksum.hpp"
#include "services/dependency_service.hpp"
#include "services/tool_installer.hpp"
#include "support/archive_builder.hpp"
#include "support/loopback_server.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using testing::ArchiveFormat;
using testing::build_archive;

using Installer = Result<std::string> (*)(std::string_view, const InstallProgress&);

// A shell script that prints one known line, so the installer's version answer can be predicted.
std::string script(std::string_view version_line) {
    return fmt::format("#!/bin/sh\necho '{}'\n", version_line);
}

// Builds the expected payload. Braces are doubled for fmt, and percent goes in unquoted, so "10.0"
// becomes the JSON number 10.0.
std::string event(std::string_view tool, std::string_view percent, std::string_view message) {
    return fmt::format(R"({{"name":"{}","percent":{},"message":"{}"}})", tool, percent, message);
}

// A release folder on loopback, laid out like the real ones: "/rel/<asset>" answers with a
// redirect to the file, as the real release hosts do.
class ToolInstaller : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // Each asset request is recorded under the lock with its headers and then redirected, so
        // an installer that does not follow redirects gets no file.
        server_.Get("/rel/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requests_.push_back({req.get_header_value("User-Agent"), req.get_header_value("Accept"),
                                 req.has_header("Accept-Encoding")});
            res.set_redirect("/files/" + req.matches[1].str());
        });
        server_.Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // A stalled name first sends 7 bytes, then blocks on released_ until stalled_ is empty
            // and returns false, ending the response unfinished. The handler's lock is released
            // when it returns, before the provider runs, so the provider can lock mutex_ again.
            if (stalled_.contains(req.matches[1].str())) {
                // A few bytes, then silence until the test lets go.
                res.set_chunked_content_provider(
                    "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                        if (offset == 0) {
                            return sink.write("partial", 7);
                        }
                        std::unique_lock wait(mutex_);
                        released_.wait(wait, [this] { return stalled_.empty(); });
                        return false;
                    });
                return;
            }
            // Unknown names answer 404. Known names answer their stored status and body, so error
            // statuses also carry a body.
            auto it = files_.find(req.matches[1].str());
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/octet-stream");
        });
        // The server starts only after both routes are registered, and a real port must have been
        // bound.
        running_.emplace(server_);
        ASSERT_GT(running_->port(), 0);
        fs::create_directories(data_dir() / "bin");
    }
    void TearDown() override {
        // Stalls are released first so a provider blocked on released_ can return before the
        // server is stopped.
        release_stalls();
        running_.reset();
        TempDataDir::TearDown();
    }

    std::string base() const { return running_->base_url() + "/rel"; }

    // This overwrites any earlier entry, so a test can publish a name again with a new body or
    // status.
    void serve(const std::string& name, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        files_[name] = {status, std::move(body)};
    }
    // The file is answered with a few bytes and then nothing, until release_stalls().
    void stall(const std::string& name) {
        std::lock_guard lock(mutex_);
        stalled_.insert(name);
    }
    // The set is cleared under the lock and waiters are woken after the lock is released; their
    // predicate then sees the empty set.
    void release_stalls() {
        {
            std::lock_guard lock(mutex_);
            stalled_.clear();
        }
        released_.notify_all();
    }
    // Serves the asset and a checksum file in the sha256sum layout that lists it.
    void publish(std::string_view asset, const std::string& body, std::string_view sums_file) {
        serve(std::string(asset), body);
        // The first line lists another asset, so the installer must choose the line by name. Hash
        // and name are separated by two spaces, as in the sha256sum layout.
        serve(std::string(sums_file), fmt::format("{}  other-asset\n{}  {}\n", std::string(64, '0'),
                                                  sha256_hex(body), asset));
    }

    // One installation with its own event recorder: the answer and the payloads emitted.
    struct Run {
        Result<std::string> answer;
        std::vector<std::string> events;
    };
    Run install(Installer installer, std::string_view tool) {
        testing::RecordingEmitter emitter;
        // The emitter belongs to this run only, so no other run's events mix in. Every event must
        // carry the dep-install-progress name.
        Run run{installer(base(), emit_install_progress(emitter, std::string(tool))), {}};
        for (const auto& e : emitter.events()) {
            EXPECT_EQ(e.name, "dep-install-progress");
            run.events.push_back(e.payload);
        }
        return run;
    }
    // A snapshot of the data bin, used to show exactly what was written or kept.
    std::map<std::string, std::string> bin_files() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(data_dir() / "bin")) {
            out[entry.path().filename().string()] = read_file(entry.path());
        }
        return out;
    }
    // The headers of interest of one request for a release file.
    struct Seen {
        std::string user_agent;
        std::string accept;
        bool accept_encoding;
    };
    // Returned as a copy under the lock, since server threads append to the list.
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    httplib::Server server_;
    std::optional<testing::LoopbackServer> running_;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> files_;
    std::set<std::string> stalled_;
    std::condition_variable released_;
    std::vector<Seen> requests_;
};

TEST_F(ToolInstaller, YtdlpEmitsThreeStepsAndAnswersTheInstalledVersion) {
    // An existing file is there so the test shows it is replaced and not added to.
    write_file(data_dir() / "bin" / "yt-dlp", "old tool");
    const std::string body = script("2025.01.02");
    publish("yt-dlp_linux", body, "SHA2-256SUMS");

    // yt-dlp sends three events, at 10, 80 and 100, and answers the line the new script prints.
    auto [answer, events] = install(install_ytdlp, "yt-dlp");

    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(*answer, "2025.01.02");
    EXPECT_EQ(events, (std::vector<std::string>{
                          event("yt-dlp", "10.0", "yt-dlp indiriliyor..."),
                          event("yt-dlp", "80.0", "Dosya diske kaydediliyor..."),
                          event("yt-dlp", "100.0", "Kurulum tamamlandı!"),
                      }));
    // Only the new file remains in bin, and it has the owner execute bit set.
    EXPECT_EQ(bin_files(), (std::map<std::string, std::string>{{"yt-dlp", body}}));
    const auto perms = fs::status(data_dir() / "bin" / "yt-dlp").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    // The client's own user agent and default Accept, and no header besides.
    for (const Seen& request : requests()) {
        EXPECT_EQ(request.user_agent, "Vantrel/3.6.0");
        EXPECT_EQ(request.accept, "*/*");
        EXPECT_FALSE(request.accept_encoding);
    }
    // Only /rel requests are recorded, so the redirected /files requests are not counted here.
    EXPECT_EQ(requests().size(), 2u);  // the asset and its checksum file
}

TEST_F(ToolInstaller, BadStatusFailsAfterTheFirstEvent) {
    struct Case {
        Installer installer;
        std::string tool;
        std::string asset;
        int status;
        std::string error;
        std::string first_event;
    };
    // Every failing status ends the run after the first event and leaves bin empty. Codes with no
    // standard phrase, such as 599, print <unknown status code>, and a 3xx with no Location is
    // treated as final.
    const std::vector<Case> cases = {
        {install_ffmpeg, "ffmpeg", "ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz", 404,
         "Ağ Hatası: FFmpeg indirme isteği başarısız oldu: HTTP 404 Not Found",
         event("ffmpeg", "10.0", "FFmpeg arşivi indiriliyor...")},
        {install_ffmpeg, "ffmpeg", "ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz", 599,
         "Ağ Hatası: FFmpeg indirme isteği başarısız oldu: HTTP 599 <unknown status code>",
         event("ffmpeg", "10.0", "FFmpeg arşivi indiriliyor...")},
        {install_ytdlp, "yt-dlp", "yt-dlp_linux", 503,
         "Ağ Hatası: yt-dlp indirme isteği başarısız oldu: HTTP 503 Service Unavailable",
         event("yt-dlp", "10.0", "yt-dlp indiriliyor...")},
        // a final status that no redirect follows still has its standard phrase
        {install_ytdlp, "yt-dlp", "yt-dlp_linux", 305,
         "Ağ Hatası: yt-dlp indirme isteği başarısız oldu: HTTP 305 Use Proxy",
         event("yt-dlp", "10.0", "yt-dlp indiriliyor...")},
        {install_deno, "deno", "deno-x86_64-unknown-linux-gnu.zip", 404,
         "Ağ Hatası: Deno indirme isteği başarısız oldu: HTTP 404 Not Found",
         event("deno", "10.0", "Deno JS motoru indiriliyor...")},
    };
    for (const Case& c : cases) {
        // The asset is replaced each round; no checksum file is needed because the download fails
        // first.
        serve(c.asset, "error page", c.status);
        auto [answer, events] = install(c.installer, c.tool);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().display(), c.error);
        EXPECT_EQ(events, std::vector<std::string>{c.first_event});
        EXPECT_TRUE(bin_files().empty());
    }
}

TEST_F(ToolInstaller, ABodyThatIsNoArchiveFailsAfterTwoEvents) {
    const std::string page = "<html><body>Sign in</body></html>";
    // The checksums match the HTML page, so verification passes and the failure comes at
    // extraction, after the 70 event, with kind Internal.
    publish("deno-x86_64-unknown-linux-gnu.zip", page,
            "deno-x86_64-unknown-linux-gnu.zip.sha256sum");
    publish("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz", page, "checksums.sha256");

    auto [deno, deno_events] = install(install_deno, "deno");
    ASSERT_FALSE(deno);
    EXPECT_EQ(deno.error().kind(), AppError::Kind::Internal);
    EXPECT_TRUE(deno.error().message().starts_with("Deno Zip açma hatası: "))
        << deno.error().message();
    EXPECT_EQ(deno_events, (std::vector<std::string>{
                               event("deno", "10.0", "Deno JS motoru indiriliyor..."),
                               event("deno", "70.0", "Deno arşivden çıkarılıyor..."),
                           }));

    auto [ffmpeg, ffmpeg_events] = install(install_ffmpeg, "ffmpeg");
    ASSERT_FALSE(ffmpeg);
    EXPECT_EQ(ffmpeg.error().kind(), AppError::Kind::Internal);
    EXPECT_TRUE(ffmpeg.error().message().starts_with("Zip açma hatası: "))
        << ffmpeg.error().message();
    EXPECT_EQ(ffmpeg_events,
              (std::vector<std::string>{
                  event("ffmpeg", "10.0", "FFmpeg arşivi indiriliyor..."),
                  event("ffmpeg", "70.0", "FFmpeg ikilileri arşivden çıkarılıyor..."),
              }));
    EXPECT_TRUE(bin_files().empty());
}

// A body that passes its checksum is installed even if it cannot run, and the answer falls back to
// the fixed unknown-version text.
TEST_F(ToolInstaller, YtdlpBodyThatDoesNotRunAnswersTheFallback) {
    publish("yt-dlp_linux", "<html>not a program</html>", "SHA2-256SUMS");
    auto [answer, events] = install(install_ytdlp, "yt-dlp");
    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(*answer, "Bilinmeyen Sürüm");
    EXPECT_EQ(bin_files().at("yt-dlp"), "<html>not a program</html>");
}

TEST_F(ToolInstaller, FfmpegEntriesInFoldersLandDirectlyInBin) {
    const std::string asset = "ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz";
    const std::string top = "ffmpeg-n7.1-latest-linux64-gpl-7.1/";
    const std::string ffmpeg = script("ffmpeg version n7.1-test Copyright (c) 2000-2024");
    const std::string ffprobe = script("ffprobe version n7.1-test");
    // Entries sit under a top folder and its bin. Only ffmpeg and ffprobe are taken, by file name,
    // and placed directly in bin; ffplay, the licence and the docs are left out.
    publish(asset,
            build_archive(ArchiveFormat::TarXz,
                          {
                              {top, "", ArchiveEntry::Type::Folder},
                              {top + "LICENSE.txt", "GPL"},
                              {top + "bin/ffplay", script("ffplay")},
                              {top + "bin/ffprobe", ffprobe},
                              {top + "bin/ffmpeg", ffmpeg},
                              {top + "doc/ffmpeg.html", "<html>"},
                          }),
            "checksums.sha256");

    auto [answer, events] = install(install_ffmpeg, "ffmpeg");

    ASSERT_TRUE(answer) << answer.error().display();
    // The answer is the line ffmpeg printed when run after installation.
    EXPECT_EQ(*answer, "ffmpeg version n7.1-test Copyright (c) 2000-2024");
    EXPECT_EQ(events, (std::vector<std::string>{
                          event("ffmpeg", "10.0", "FFmpeg arşivi indiriliyor..."),
                          event("ffmpeg", "70.0", "FFmpeg ikilileri arşivden çıkarılıyor..."),
                          event("ffmpeg", "100.0", "FFmpeg hazır!"),
                      }));
    EXPECT_EQ(bin_files(),
              (std::map<std::string, std::string>{{"ffmpeg", ffmpeg}, {"ffprobe", ffprobe}}));
}

TEST_F(ToolInstaller, TheFirstOfTwoDenoEntriesWins) {
    const std::string first = script("deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)");
    // The archive holds two entries whose file name is deno. The root one comes first in the
    // archive and is the one installed.
    publish("deno-x86_64-unknown-linux-gnu.zip",
            build_archive(ArchiveFormat::Zip, {{"deno", first}, {"other/deno", script("9.9")}}),
            "deno-x86_64-unknown-linux-gnu.zip.sha256sum");

    auto [answer, events] = install(install_deno, "deno");

    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(*answer, "deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)");
    EXPECT_EQ(events.back(), event("deno", "100.0", "Deno JS motoru hazır!"));
    EXPECT_EQ(bin_files(), (std::map<std::string, std::string>{{"deno", first}}));
}

TEST_F(ToolInstaller, AToolThatGivesNoVersionAnswersTheFallback) {
    const std::string failing = "#!/bin/sh\nexit 3\n";
    publish("deno-x86_64-unknown-linux-gnu.zip",
            build_archive(ArchiveFormat::Zip, {{"deno", failing}}),
            "deno-x86_64-unknown-linux-gnu.zip.sha256sum");
    publish("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz",
            build_archive(ArchiveFormat::TarXz, {{"b/ffmpeg", failing}, {"b/ffprobe", failing}}),
            "checksums.sha256");
    // When the tool exits with failure, the answer falls back per tool: Deno for deno and 7.1 for
    // ffmpeg.
    EXPECT_EQ(install(install_deno, "deno").answer, "Deno");
    EXPECT_EQ(install(install_ffmpeg, "ffmpeg").answer, "7.1");
    // An empty version line is a version: the answer is the empty text, not the fallback.
    publish("yt-dlp_linux", "#!/bin/sh\necho\n", "SHA2-256SUMS");
    EXPECT_EQ(install(install_ytdlp, "yt-dlp").answer, "");
}

TEST_F(ToolInstaller, AnUnverifiedDownloadChangesNothing) {
    const std::string asset = "yt-dlp_linux";
    const std::string body = script("evil");
    struct Case {
        std::string label;
        std::optional<std::string> sums;  // none: the checksum file answers 404
        std::string error_start;
    };
    // Three ways verification fails: a wrong hash, no line for this asset, and a checksum file
    // that answers 404. In each case only the first event is sent and the old yt-dlp stays
    // unchanged.
    const std::vector<Case> cases = {
        {"mismatch", std::string(64, 'a') + "  yt-dlp_linux\n",
         "Ağ Hatası: yt-dlp SHA-256 doğrulaması başarısız oldu: beklenen " + std::string(64, 'a')},
        {"not listed", sha256_hex(body) + "  yt-dlp_macos\n",
         "Ağ Hatası: yt-dlp için yayımlanan SHA-256 sağlama toplamı bulunamadı"},
        {"no checksum file", std::nullopt,
         "Ağ Hatası: yt-dlp sağlama toplamı dosyası alınamadı: HTTP 404 Not Found"},
    };
    write_file(data_dir() / "bin" / "yt-dlp", script("2024.01.01"));
    for (const Case& c : cases) {
        // Both files are served again each round, so every case starts from the same asset and its
        // own checksum answer.
        serve(asset, body);
        if (c.sums) {
            serve("SHA2-256SUMS", *c.sums);
        } else {
            serve("SHA2-256SUMS", "", 404);
        }
        auto [answer, events] = install(install_ytdlp, "yt-dlp");
        ASSERT_FALSE(answer) << c.label;
        EXPECT_TRUE(answer.error().display().starts_with(c.error_start))
            << c.label << ": " << answer.error().display();
        EXPECT_EQ(events,
                  std::vector<std::string>{event("yt-dlp", "10.0", "yt-dlp indiriliyor...")});
        EXPECT_EQ(bin_files(),
                  (std::map<std::string, std::string>{{"yt-dlp", script("2024.01.01")}}));
    }
}

TEST_F(ToolInstaller, AnArchiveWithoutTheToolFailsAndWritesNothing) {
    // ffprobe is present only as a symbolic-link entry, which does not count as the file. The run
    // fails naming ffprobe after two events and writes nothing, not even ffmpeg.
    publish("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz",
            build_archive(ArchiveFormat::TarXz, {{"b/ffmpeg", script("7.1")},
                                                 {"b/ffprobe", "", ArchiveEntry::Type::Symlink}}),
            "checksums.sha256");
    auto [answer, events] = install(install_ffmpeg, "ffmpeg");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().display(),
              "Dahili Sistem Hatası: Arşivde beklenen dosya bulunamadı: ffprobe");
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(bin_files().empty());
}

TEST_F(ToolInstaller, AToolFileThatCannotBeReplacedFailsWithIoAfterTwoEvents) {
    // A folder in the tool's place cannot be replaced by a file, even by root.
    write_file(data_dir() / "bin" / "yt-dlp" / "keep", "kept");
    publish("yt-dlp_linux", script("2025.01.02"), "SHA2-256SUMS");
    // Replacing the folder fails after the 80 event with kind Io.
    auto [answer, events] = install(install_ytdlp, "yt-dlp");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Io) << answer.error().display();
    EXPECT_EQ(events, (std::vector<std::string>{
                          event("yt-dlp", "10.0", "yt-dlp indiriliyor..."),
                          event("yt-dlp", "80.0", "Dosya diske kaydediliyor..."),
                      }));
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_dir() / "bin"), fs::directory_iterator()),
              1);
    EXPECT_EQ(read_file(data_dir() / "bin" / "yt-dlp" / "keep"), "kept");
}

TEST_F(ToolInstaller, WithoutADataFolderNothingHappens) {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // The data folder is looked up before any download starts, so not even the first event is
    // sent.
    auto [answer, events] = install(install_ytdlp, "yt-dlp");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().display(),
              "Bulunamadı: Kullanıcı veri dizini (AppData) belirlenemedi");
    EXPECT_TRUE(events.empty());
}

// A release server that stops sending mid-way fails the installation instead of keeping it
// (and the settings tab's buttons) waiting for ever; nothing is installed.
TEST_F(ToolInstaller, AStalledDownloadFailsWithANetworkError) {
    write_file(data_dir() / "bin" / "yt-dlp", "old tool");
    publish("yt-dlp_linux", script("2025.01.02"), "SHA2-256SUMS");
    stall("yt-dlp_linux");
    testing::RecordingEmitter emitter;
    // The third argument sets a one-second limit. The stalled body therefore fails with Network
    // after the first event, and the old tool stays.
    auto answer =
        install_ytdlp(base(), emit_install_progress(emitter, "yt-dlp"), std::chrono::seconds(1));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), AppError::Kind::Network) << answer.error().display();
    EXPECT_EQ(emitter.events().size(), 1u);
    EXPECT_EQ(bin_files(), (std::map<std::string, std::string>{{"yt-dlp", "old tool"}}));
}

// The second of two installations of one tool is refused at once; another tool may install
// meanwhile, and once the first has ended the tool can be installed again.
TEST_F(ToolInstaller, ASecondInstallOfTheSameToolIsRefusedWhileOneRuns) {
    write_file(data_dir() / "bin" / "yt-dlp", "old tool");
    const std::string body = script("2025.01.02");
    publish("yt-dlp_linux", body, "SHA2-256SUMS");
    publish("deno-x86_64-unknown-linux-gnu.zip",
            build_archive(ArchiveFormat::Zip, {{"deno", script("deno 2.1.4")}}),
            "deno-x86_64-unknown-linux-gnu.zip.sha256sum");
    stall("yt-dlp_linux");
    testing::RecordingEmitter first_events;
    // The first install runs on another thread and blocks on the stalled asset until
    // release_stalls.
    auto first = std::async(std::launch::async, [&] {
        return install_ytdlp(base(), emit_install_progress(first_events, "yt-dlp"));
    });
    // Waiting for its first event ensures the first install has claimed yt-dlp before the second
    // one starts.
    ASSERT_TRUE(first_events.wait_for("dep-install-progress", [](const auto&) { return true; }));

    // The second install is refused at once, before any event is sent.
    auto [refused, refused_events] = install(install_ytdlp, "yt-dlp");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "Geçersiz Girdi: yt-dlp kurulumu zaten sürüyor");
    EXPECT_TRUE(refused_events.empty());
    // A different tool is not blocked by the yt-dlp install that is running.
    auto other = install(install_deno, "deno");
    EXPECT_TRUE(other.answer) << other.answer.error().display();

    release_stalls();
    // After the release the body ends after seven bytes, so the first install fails and the old
    // file stays. Only after that may yt-dlp be installed again.
    EXPECT_FALSE(first.get());  // its download was cut off
    EXPECT_EQ(read_file(data_dir() / "bin" / "yt-dlp"), "old tool");
    auto again = install(install_ytdlp, "yt-dlp");
    ASSERT_TRUE(again.answer) << again.answer.error().display();
    EXPECT_EQ(read_file(data_dir() / "bin" / "yt-dlp"), body);
}

// ffmpeg and ffprobe are replaced as a pair: when the second cannot be put in place, the first
// is put back as it was (a file, a symbolic link, or removed, where there was none), and nothing
// else is left behind.
TEST_F(ToolInstaller, FfmpegAndFfprobeAreReplacedAllOrNothing) {
    publish("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz",
            build_archive(ArchiveFormat::TarXz,
                          {{"ffmpeg", script("ffmpeg version 7.1")}, {"ffprobe", script("probe")}}),
            "checksums.sha256");
    // Three starting states for bin/ffmpeg: absent, a plain file, or a link to a file outside bin.
    enum class Before { Nothing, File, Link };
    const fs::path bin = data_dir() / "bin";
    const fs::path linked = root() / "system-ffmpeg";
    write_file(linked, "system ffmpeg");
    for (const Before before : {Before::Nothing, Before::File, Before::Link}) {
        SCOPED_TRACE(static_cast<int>(before));
        // Each round starts from an empty bin. The ffprobe folder written below makes the second
        // rename fail every time.
        fs::remove_all(bin);
        if (before == Before::File) {
            write_file(bin / "ffmpeg", "old ffmpeg");
        } else if (before == Before::Link) {
            fs::create_directories(bin);
            fs::create_symlink(linked, bin / "ffmpeg");
        }
        // A folder in ffprobe's place: the second rename fails.
        write_file(bin / "ffprobe" / "keep", "kept");
        auto [answer, events] = install(install_ffmpeg, "ffmpeg");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().kind(), AppError::Kind::Io) << answer.error().display();
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(bin)) {
            left.insert(entry.path().filename().string());
        }
        // With no earlier ffmpeg, the newly placed one is removed again, so only the ffprobe
        // folder is left.
        if (before == Before::Nothing) {
            EXPECT_EQ(left, (std::set<std::string>{"ffprobe"}));
        } else {
            EXPECT_EQ(left, (std::set<std::string>{"ffmpeg", "ffprobe"}));
        }
        if (before == Before::File) {
            EXPECT_EQ(read_file(bin / "ffmpeg"), "old ffmpeg");
        } else if (before == Before::Link) {
            // A link is restored as a link to the same target, and the file it points to is never
            // written through.
            ASSERT_TRUE(fs::is_symlink(bin / "ffmpeg"));
            EXPECT_EQ(fs::read_symlink(bin / "ffmpeg"), linked);
        }
        EXPECT_EQ(read_file(bin / "ffprobe" / "keep"), "kept");
        EXPECT_EQ(read_file(linked), "system ffmpeg");
    }
}

}  // namespace
}  // namespace vantrel
