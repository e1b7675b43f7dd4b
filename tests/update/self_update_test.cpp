/*
 * Exercises the updater end to end against a loopback HTTP server. The server serves a manifest
 * and a release file that the test signed with real minisign keys. Each case installs a copy of
 * /bin/true as the program, and publish() stores the signed release and its manifest in fields
 * shared with the server's handlers. check_for_update turns the manifest into an offer, and
 * download_and_install fetches, checks and swaps the file while reporting DownloadEvents. Handlers
 * run on server threads and read the same fields the test writes, so every access to them takes
 * mutex_.
 */
#include "update/self_update.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/eventually.hpp"
#include "support/loopback_server.hpp"
#include "support/release_signing.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel::update {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::TempDataDir;

// A loopback port that nothing listens on: connections to it are refused at once.
int closed_port() {
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The socket
    // is closed without ever listening. Gives 0 if bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// One release as the maker publishes it, and what a case changes about it.
struct Release {
    std::string version = "3.7.0";
    std::string comment = "vantrel 3.7.0 linux-x86_64";
    std::string platform = std::string(kPlatform);
    std::string key = "a";  // which key signs: "a" is the one the program trusts
    bool legacy = false;    // minisign -l: the file itself is signed, not its hash
    // The file that is signed and served. It differs from the installed /bin/true, so a replaced
    // program shows in its bytes.
    fs::path payload = "/bin/false";
    // Applied to the signature text after signing, before it goes into the manifest, so a case can
    // make the two disagree.
    std::function<void(std::string& signature)> edit_signature;
    std::function<void(std::string& served)> edit_served;  // what the server hands out
    bool no_length = false;                                // chunked answer, no Content-Length
    std::optional<std::string> url;  // the manifest's download address, when not the server's
};

class SelfUpdate : public TempDataDir {
  protected:
    // Makes keys a and b anew for each test and registers both routes before the server is
    // wrapped. The port assertion stops the test if the server has no port.
    void SetUp() override {
        TempDataDir::SetUp();
        keys_ = root() / "keys";
        fs::create_directories(keys_);
        for (const char* name : {"a", "b"}) {
            ASSERT_TRUE(testing::make_minisign_key(keys_, name));
        }
        server_.Get("/updates/vantrel/latest.json",
                    [this](const httplib::Request&, httplib::Response& res) {
                        std::lock_guard lock(mutex_);
                        // Serves whatever publish() stored last; before any publish that is an
                        // empty body.
                        res.set_content(manifest_, "application/json");
                    });
        server_.Get("/files/(.*)", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Counts every request under /files/, whatever the path, so a case can tell whether
            // any download was tried.
            ++downloads_;
            if (served_no_length_) {
                // Copied out while the lock is held, because the provider runs after the handler
                // returns and the lock is released.
                const std::string body = served_;
                res.set_chunked_content_provider(
                    "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                        if (offset < body.size()) {
                            // At most 64 KiB per call. Each later call comes with offset advanced
                            // by the bytes written, until offset reaches the end and done() closes
                            // the chunked answer.
                            sink.write(body.data() + offset,
                                       std::min<size_t>(65536, body.size() - offset));
                        } else {
                            sink.done();
                        }
                        return true;
                    });
            } else {
                res.set_content(served_, "application/octet-stream");
            }
        });
        running_.emplace(server_);
        ASSERT_GT(running_->port(), 0);
    }
    void TearDown() override {
        // Stops the server before TempDataDir removes the files it may still be serving.
        running_.reset();
        std::error_code ec;
        // Adds the owner's permission bits back on root if a test changed them, so the removal in
        // TempDataDir::TearDown can enter every folder. Errors are ignored.
        fs::permissions(root(), fs::perms::owner_all, fs::perm_options::add, ec);
        TempDataDir::TearDown();
    }

    // A fresh program folder holding a copy of /bin/true with mode 0750.
    fs::path install_program(const std::string& name) {
        const fs::path folder = root() / name / "app";
        fs::create_directories(folder);
        const fs::path program = folder / "vantrel";
        // copy_file fails when the target exists, so each call in a test needs a name not used
        // before.
        fs::copy_file("/bin/true", program);
        ::chmod(program.c_str(), 0750);
        return program;
    }

    UpdaterOptions options_for(const fs::path& program) {
        UpdaterOptions options;
        options.endpoint = running_->base_url() + "/updates/vantrel/latest.json";
        options.pubkey = testing::updater_public_key(keys_, "a");
        options.current = SemanticVersion{3, 6, 0};
        options.program = program;
        options.allow_loopback_http = true;
        return options;
    }

    // Signs the release with the maker's tool and publishes it with its manifest.
    void publish(const Release& release, const fs::path& work) {
        fs::create_directories(work);
        const fs::path file = work / ("vantrel-" + release.version);
        // Overwrites, so a case can publish again into the same work folder.
        fs::copy_file(release.payload, file, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(
            testing::minisign_file(file, keys_, release.key, release.comment, release.legacy));
        std::string signature = read_file(file.string() + ".minisig");
        if (release.edit_signature) {
            release.edit_signature(signature);
        }
        // The signed bytes, unless edit_served alters them after signing so that they no longer
        // match.
        std::string served = read_file(file);
        if (release.edit_served) {
            release.edit_served(served);
        }
        // The download address defaults to this server's /files/ route under the versioned file
        // name.
        const json manifest = {
            {"version", release.version},
            {"notes", "Yeni özellikler\n- daha hızlı"},
            {"pub_date", "2026-12-14T10:00:00Z"},
            {"platforms",
             {{release.platform,
               {{"url",
                 release.url.value_or(running_->base_url() + "/files/vantrel-" + release.version)},
                {"signature", signature}}}}}};
        // All four fields change under one lock, so a handler sees either the old release or the
        // new one whole. downloads_ restarts at 0 with each publish.
        std::lock_guard lock(mutex_);
        manifest_ = manifest.dump();
        served_ = std::move(served);
        served_no_length_ = release.no_length;
        downloads_ = 0;
    }

    int downloads() {
        std::lock_guard lock(mutex_);
        return downloads_;
    }

    // Nothing but the program is left in its folder.
    static std::vector<std::string> folder_entries(const fs::path& program) {
        std::vector<std::string> names;
        // Directory order is unspecified; the tests compare against a single name, where order
        // cannot matter.
        for (const auto& entry : fs::directory_iterator(program.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path keys_;
    httplib::Server server_;
    std::optional<testing::LoopbackServer> running_;
    std::mutex mutex_;
    std::string manifest_;
    std::string served_;
    bool served_no_length_ = false;
    int downloads_ = 0;
};

struct Recorded {
    std::vector<DownloadEvent> events;
    // Sums only Progress lengths, so a complete download sums to the file's size; the total
    // carried by Started is left out.
    uint64_t progress_sum() const {
        uint64_t sum = 0;
        for (const auto& e : events) {
            if (e.kind == DownloadEvent::Kind::Progress)
                sum += e.length.value_or(0);
        }
        return sum;
    }
};

TEST_F(SelfUpdate, AGoodReleaseReplacesTheProgramAndKeepsItsMode) {
    // Four runs: a hashed or a legacy signature, each served once with a Content-Length and once
    // chunked. Each run uses its own folder.
    for (const bool legacy : {false, true}) {
        for (const bool no_length : {false, true}) {
            SCOPED_TRACE(fmt::format("legacy {} no_length {}", legacy, no_length));
            const std::string name = fmt::format("good-{}-{}", legacy, no_length);
            const fs::path program = install_program(name);
            // Left by an installation that the program's end cut short.
            write_file(program.parent_path() / ".vantrel.update-Ab12Cd", "partial");
            Release release;
            release.legacy = legacy;
            release.no_length = no_length;
            publish(release, root() / name / "release");
            const auto options = options_for(program);

            auto offer = check_for_update(options);
            ASSERT_TRUE(offer) << offer.error().display();
            // The outer check is that the request worked; the inner optional says whether an
            // update exists.
            ASSERT_TRUE(offer->has_value());
            EXPECT_EQ((*offer)->version, "3.7.0");
            EXPECT_EQ((*offer)->current_version, "3.6.0");
            EXPECT_EQ((*offer)->notes, "Yeni özellikler\n- daha hızlı");
            EXPECT_EQ((*offer)->date, "2026-12-14T10:00:00Z");

            Recorded seen;
            auto installed = download_and_install(
                options, **offer, [&](const DownloadEvent& e) { seen.events.push_back(e); });
            ASSERT_TRUE(installed) << installed.error().display();

            const std::string expected = read_file("/bin/false");
            EXPECT_EQ(read_file(program), expected);
            struct stat st {};
            ASSERT_EQ(::stat(program.c_str(), &st), 0);
            // The 07777 mask keeps the permission and special bits, which must still be the 0750
            // that install_program set.
            EXPECT_EQ(st.st_mode & 07777, 0750u);
            // Also shows that the stale .vantrel.update-Ab12Cd file was removed, and that no
            // temporary file of this install remains.
            EXPECT_EQ(folder_entries(program), std::vector<std::string>{"vantrel"});

            ASSERT_GE(seen.events.size(), 2u);
            EXPECT_EQ(seen.events.front().kind, DownloadEvent::Kind::Started);
            // Started carries the length only when the server sent a Content-Length.
            EXPECT_EQ(seen.events.front().length,
                      no_length ? std::nullopt : std::optional<uint64_t>(expected.size()));
            EXPECT_EQ(seen.events.back().kind, DownloadEvent::Kind::Finished);
            // The progress reports add up to exactly the bytes of the file, whether they came in
            // one piece or many.
            EXPECT_EQ(seen.progress_sum(), expected.size());
        }
    }
}

// Every way a release can be refused: the program stays byte for byte what it was, and nothing
// is left beside it.
TEST_F(SelfUpdate, RefusedReleasesLeaveTheProgramAsItWas) {
    // A case with check_error set stops after the check; no_update expects an empty offer; any
    // other case must fail to install with install_error.
    struct Case {
        std::string name;
        std::function<void(Release&, UpdaterOptions&)> arrange;
        std::string check_error = {};    // the check fails with this (empty: it offers the update)
        bool no_update = false;          // the check finds nothing
        std::string install_error = {};  // the installation fails with this
        bool downloads = true;           // whether the file was fetched at all
    };
    // Default member initializers fill the fields a case leaves out: an entry with only a name,
    // arrange and one string expects the check itself to fail with that text.
    const std::vector<Case> cases = {
        {"tampered file",
         [](Release& r, UpdaterOptions&) {
             // Flips the lowest bit of the middle byte, keeping the length the same.
             r.edit_served = [](std::string& s) { s[s.size() / 2] ^= 1; };
         },
         "", false, "imzası doğrulanamadı"},
        {"tampered file, legacy signature",
         [](Release& r, UpdaterOptions&) {
             r.legacy = true;
             // Adds one byte to a file that the legacy signature covers whole.
             r.edit_served = [](std::string& s) { s += "x"; };
         },
         "", false, "imzası doğrulanamadı"},
        {"signed with another key", [](Release& r, UpdaterOptions&) { r.key = "b"; }, "", false,
         "başka bir anahtarla", false},
        {"trusted comment altered",
         [](Release& r, UpdaterOptions&) {
             r.comment = "vantrel 3.6.5";
             // The trusted comment is rewritten after signing. 13 is the length of "vantrel
             // 3.6.5", and its replacement has the same length, so the text still parses but no
             // longer matches the global signature.
             r.edit_signature = [](std::string& s) {
                 s.replace(s.find("vantrel 3.6.5"), 13, "vantrel 3.7.0");
             };
         },
         "", false, "güvenilir yorumu doğrulanamadı", false},
        {"trusted comment names another version",
         [](Release& r, UpdaterOptions&) { r.comment = "vantrel 3.6.5 linux-x86_64"; }, "", false,
         "3.7.0 sürümü için değil", false},
        {"trusted comment names a longer version",
         [](Release& r, UpdaterOptions&) { r.comment = "vantrel 3.7.0.1"; }, "", false,
         "3.7.0 sürümü için değil", false},
        {"not an executable of this machine",
         [](Release& r, UpdaterOptions&) { r.payload = "/etc/hostname"; }, "", false,
         "bir program değil"},
        {"version not newer",
         [](Release& r, UpdaterOptions&) {
             // The same version as the current 3.6.0, so the check works but offers nothing. The
             // comment changes too, so it still names the version.
             r.version = "3.6.0";
             r.comment = "vantrel 3.6.0";
         },
         "", true},
        {"manifest without this platform",
         [](Release& r, UpdaterOptions&) { r.platform = "windows-x86_64"; },
         "bu platform için (linux-x86_64) dosya yok"},
        {"download address not HTTPS",
         [](Release& r, UpdaterOptions&) { r.url = "http://updates.example/vantrel"; },
         "indirme adresi HTTPS değil"},
        {"loopback HTTP outside a test build",
         [](Release&, UpdaterOptions& o) { o.allow_loopback_http = false; },
         "güncelleme sunucusunun adresi HTTPS değil"},
        {"update server down",
         [](Release&, UpdaterOptions& o) {
             // A port from closed_port refuses the connection, so the manifest request fails at
             // once.
             o.endpoint =
                 fmt::format("http://127.0.0.1:{}/updates/vantrel/latest.json", closed_port());
         },
         "Ağ Hatası"},
        {"no update server configured", [](Release&, UpdaterOptions& o) { o.endpoint.clear(); },
         "güncelleme sunucusu yapılandırılmamış"},
        {"no key configured", [](Release&, UpdaterOptions& o) { o.pubkey.clear(); },
         "güncelleme sunucusu yapılandırılmamış"},
        {"manifest too large", [](Release&, UpdaterOptions& o) { o.max_manifest_bytes = 100; },
         "güncelleme bildirimi 100 baytı aşıyor"},
        {"download server down",
         [](Release& r, UpdaterOptions&) {
             // A loopback HTTP download address passes the address check here, but nothing listens
             // there, so the failure comes when fetching and the server's counter stays 0.
             r.url = fmt::format("http://127.0.0.1:{}/files/vantrel", closed_port());
         },
         "", false, "güncelleme indirilemedi", false},
        {"download missing",
         [this](Release& r, UpdaterOptions&) { r.url = running_->base_url() + "/nothing-here"; },
         "", false, "HTTP 404 Not Found", false},
        {"oversize download with a length",
         [](Release&, UpdaterOptions& o) { o.max_download_bytes = 1000; }, "", false,
         "izin verilen boyutu (1000 bayt) aşıyor"},
        {"oversize download without a length",
         [](Release& r, UpdaterOptions& o) {
             // Without a Content-Length, the 1000-byte limit can only be noticed as the body
             // arrives.
             r.no_length = true;
             o.max_download_bytes = 1000;
         },
         "", false, "izin verilen boyutu (1000 bayt) aşıyor"},
    };
    // Folders are named by index, because install_program cannot reuse a name.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string name = "case-" + std::to_string(i);
        const fs::path program = install_program(name);
        const std::string before = read_file(program);
        Release release;
        auto options = options_for(program);
        // arrange edits the release before it is published and the options before the check.
        c.arrange(release, options);
        publish(release, root() / name / "release");

        auto offer = check_for_update(options);
        if (!c.check_error.empty()) {
            ASSERT_FALSE(offer);
            EXPECT_NE(offer.error().display().find(c.check_error), std::string::npos)
                << offer.error().display();
        } else if (c.no_update) {
            ASSERT_TRUE(offer) << offer.error().display();
            EXPECT_FALSE(offer->has_value());
        } else {
            ASSERT_TRUE(offer) << offer.error().display();
            ASSERT_TRUE(offer->has_value());
            Recorded seen;
            auto installed = download_and_install(
                options, **offer, [&](const DownloadEvent& e) { seen.events.push_back(e); });
            ASSERT_FALSE(installed);
            EXPECT_NE(installed.error().display().find(c.install_error), std::string::npos)
                << installed.error().display();
            // downloads() counts only the requests made since this case's publish.
            EXPECT_EQ(downloads() > 0, c.downloads) << downloads();
        }
        // Whatever failed, the program keeps its bytes and no temporary file is left beside it.
        EXPECT_EQ(read_file(program), before);
        EXPECT_EQ(folder_entries(program), std::vector<std::string>{"vantrel"});
    }
}

TEST_F(SelfUpdate, AProgramFolderThatCannotBeWrittenFailsBeforeDownloading) {
    const fs::path program = install_program("read-only");
    const std::string before = read_file(program);
    publish(Release{}, root() / "read-only" / "release");
    const auto options = options_for(program);
    auto offer = check_for_update(options);
    ASSERT_TRUE(offer && offer->has_value());
    ::chmod(program.parent_path().c_str(), 0555);

    // Root writes anywhere: then the installation runs as an ordinary user, as a user of a
    // system-wide install would.
    int pipe_fds[2];
    // The child reports its outcome through the pipe, because assertions made inside a forked
    // child do not reach the parent's results.
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        // Only as root: opens root so that others can pass through it, then drops the group before
        // the user, because after setresuid the process could no longer change its group.
        if (::geteuid() == 0) {
            ::chmod(root().c_str(), 0755);
            // Exit status 3 fails the parent's status check.
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
                ::_exit(3);
            }
        }
        auto installed = download_and_install(options, **offer, [](const DownloadEvent&) {});
        // Sends "installed" on success or the error text on failure. The exit status is 0 either
        // way, so the parent tells the outcome from the text.
        const std::string text = installed ? "installed" : installed.error().display();
        (void)!::write(pipe_fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    // Reads until end of file, which comes when the child exits. The parent closed its own write
    // end first; otherwise that end would stay open and read would never return 0.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_NE(text.find("program klasörüne yazılamıyor (" + program.parent_path().string()),
              std::string::npos)
        << text;
    // The refusal must come before any request for the file.
    EXPECT_EQ(downloads(), 0);
    ::chmod(program.parent_path().c_str(), 0755);
    EXPECT_EQ(read_file(program), before);
    EXPECT_EQ(folder_entries(program), std::vector<std::string>{"vantrel"});
}

TEST_F(SelfUpdate, ChunkReportsAreMergedToOnePerInterval) {
    const fs::path program = install_program("slow");
    Release release;
    // /usr/bin/ls is the payload, sent 1 KiB at a time with a 1 ms sleep before each piece.
    release.payload = "/usr/bin/ls";
    publish(release, root() / "slow" / "release");
    // A slow server: 1 KiB per millisecond or so, over a hundred chunks.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        std::string body;
        {
            std::lock_guard lock(mutex_);
            body = served_;
        }
        res.set_chunked_content_provider(
            "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                sink.write(body.data() + offset, std::min<size_t>(1024, body.size() - offset));
                return true;
            });
    });
    auto options = options_for(program);
    auto offer = check_for_update(options);
    ASSERT_TRUE(offer && offer->has_value());
    (*offer)->url = running_->base_url() + "/slow";

    Recorded seen;
    const auto started = std::chrono::steady_clock::now();
    auto installed = download_and_install(
        options, **offer, [&](const DownloadEvent& e) { seen.events.push_back(e); });
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(installed) << installed.error().display();
    const size_t size = read_file("/usr/bin/ls").size();
    // Rounds up: a 140000-byte file gives (140000 + 1023) / 1024 = 137 chunks.
    const size_t chunks = (size + 1023) / 1024;
    const size_t progress = seen.events.size() - 2;  // all but "Started" and "Finished"
    EXPECT_GE(progress, 1u);
    // At most one report per progress_interval of elapsed time, plus two for the partial intervals
    // at each end. For example, 300 ms elapsed with a 100 ms interval allows 3 + 2 = 5.
    EXPECT_LE(progress, static_cast<size_t>(elapsed / options.progress_interval) + 2);
    // Fewer reports than chunks shows that chunks were merged.
    EXPECT_LT(progress, chunks);
    EXPECT_EQ(seen.progress_sum(), size);
    EXPECT_EQ(read_file(program), read_file("/usr/bin/ls"));
}

TEST_F(SelfUpdate, BytesHeldBackAreReportedWhileTheServerStalls) {
    const fs::path program = install_program("stall");
    Release release;
    publish(release, root() / "stall" / "release");
    // A server that sends the first bytes at once, then nothing until the test lets it go on.
    constexpr size_t kFirst = 1000;
    std::mutex gate_mutex;
    std::condition_variable gate_changed;
    bool go_on = false;
    // Captures this test's gate state by reference. download.join() below ensures the response has
    // finished before those locals go away.
    server_.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        std::string body;
        {
            std::lock_guard lock(mutex_);
            body = served_;
        }
        res.set_chunked_content_provider(
            "application/octet-stream", [&, body](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    // The first call sends exactly kFirst bytes, so the next call comes with
                    // offset kFirst and waits at the gate.
                    sink.write(body.data(), kFirst);
                    return true;
                }
                if (offset == kFirst) {
                    std::unique_lock lock(gate_mutex);
                    // Waits at most 60 seconds for go_on, so a failing test does not hold the
                    // server thread for ever.
                    gate_changed.wait_for(lock, std::chrono::seconds(60), [&] { return go_on; });
                }
                if (offset < body.size()) {
                    // After the gate, the rest goes out in one write, and the following call ends
                    // the answer.
                    sink.write(body.data() + offset, body.size() - offset);
                } else {
                    sink.done();
                }
                return true;
            });
    });
    auto options = options_for(program);
    auto offer = check_for_update(options);
    ASSERT_TRUE(offer && offer->has_value());
    (*offer)->url = running_->base_url() + "/stall";

    std::mutex seen_mutex;
    Recorded seen;
    const auto reported = [&] {
        std::lock_guard lock(seen_mutex);
        return seen.progress_sum();
    };
    // Filled in by the download thread and read only after join.
    std::optional<Result<void>> installed;
    std::thread download([&] {
        installed = download_and_install(options, **offer, [&](const DownloadEvent& e) {
            std::lock_guard lock(seen_mutex);
            seen.events.push_back(e);
        });
    });
    // While the server stalls, the page learns of every byte that has arrived.
    EXPECT_TRUE(testing::eventually([&] { return reported() == kFirst; })) << reported();
    {
        std::lock_guard lock(gate_mutex);
        // go_on is set under gate_mutex, so the waiting predicate cannot miss the change.
        go_on = true;
    }
    gate_changed.notify_all();
    download.join();
    ASSERT_TRUE(installed && *installed) << installed->error().display();
    // Once the stall is over, the reports add up to the whole file.
    EXPECT_EQ(reported(), read_file("/bin/false").size());
    EXPECT_EQ(seen.events.back().kind, DownloadEvent::Kind::Finished);
}

TEST_F(SelfUpdate, LeftoverDownloadsBesideTheProgramAreRemovedAndNothingElse) {
    const fs::path program = install_program("leftovers");
    const fs::path folder = program.parent_path();
    // Both names have six letters or digits after ".vantrel.update-", the form the cleanup must
    // remove.
    const std::vector<std::string> leftovers = {".vantrel.update-Ab12Cd", ".vantrel.update-zzzzzz"};
    // Not a download's temporary file: another program's, other lengths or characters, a
    // folder, a link (whose target stays too).
    const std::vector<std::string> kept = {"notes.txt",
                                           ".other.update-Ab12Cd",
                                           ".vantrel.update-Ab12C",
                                           ".vantrel.update-Ab12Cde",
                                           ".vantrel.update-Ab-2Cd",
                                           "vantrel.update-Ab12Cd",
                                           ".vantrel.update-dir123",
                                           ".vantrel.update-link12"};
    for (const std::string& name : leftovers) {
        write_file(folder / name, std::string(4096, 'x'));
    }
    for (const std::string& name : kept) {
        write_file(folder / name, "keep");
    }
    // Replaces the file just written with a directory, and below with a link to notes.txt, so a
    // matching name on a non-file must survive.
    fs::remove(folder / ".vantrel.update-dir123");
    fs::create_directory(folder / ".vantrel.update-dir123");
    fs::remove(folder / ".vantrel.update-link12");
    fs::create_symlink(folder / "notes.txt", folder / ".vantrel.update-link12");

    remove_leftover_update_files(program);

    for (const std::string& name : leftovers) {
        // symlink_status looks at the link itself, not at its target, so a removed link or a link
        // left in place is seen as such.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << name;
    }
    EXPECT_EQ(read_file(program), read_file("/bin/true"));
    EXPECT_EQ(read_file(folder / "notes.txt"), "keep");
}

TEST(UpdateManifest, VersionsCompareAsNumbers) {
    // Builds a minimal manifest for `version`; the URL and signature only need to be present.
    const auto manifest = [](std::string_view version) {
        return json{
            {"version", version},
            {"platforms", {{kPlatform, {{"url", "https://u.example/v"}, {"signature", "s"}}}}}}
            .dump();
    };
    const SemanticVersion current{3, 9, 0};
    // The comparison is numeric: 3.10.0 is newer than 3.9.0, although as text "3.10.0" sorts
    // before "3.9.0".
    for (const auto& [version, newer] :
         std::vector<std::pair<std::string, bool>>{{"3.10.0", true},
                                                   {"4.0.0", true},
                                                   {"3.9.1", true},
                                                   {"3.9.0", false},
                                                   {"3.8.99", false},
                                                   {"2.100.100", false}}) {
        auto offer = read_manifest(manifest(version), current, false);
        ASSERT_TRUE(offer) << version << ": " << offer.error().display();
        EXPECT_EQ(offer->has_value(), newer) << version;
    }
    // A leading v, a missing part, a word and empty text are refused as errors, not read as "no
    // update".
    for (const std::string bad : {"v3.10.0", "3.10", "latest", ""}) {
        EXPECT_FALSE(read_manifest(manifest(bad), current, false)) << bad;
    }
    // Text that is not an object, text that is not JSON, and a version that is a number are all
    // refused.
    EXPECT_FALSE(read_manifest("[1, 2]", current, false));
    EXPECT_FALSE(read_manifest("{not json", current, false));
    EXPECT_FALSE(read_manifest(R"({"version": 3})", current, false));
}

TEST(UpdateManifest, AddressesAndComments) {
    EXPECT_TRUE(update_address_allowed("https://u.example/f", false));
    EXPECT_FALSE(update_address_allowed("http://u.example/f", true));
    EXPECT_FALSE(update_address_allowed("http://127.0.0.1:8080/f", false));
    EXPECT_TRUE(update_address_allowed("http://127.0.0.1:8080/f", true));
    EXPECT_TRUE(update_address_allowed("http://localhost/f", true));
    EXPECT_TRUE(update_address_allowed("http://[::1]:9/f", true));
    // A loopback address used as user info before @, or as the start of a longer host name, does
    // not count as loopback.
    EXPECT_FALSE(update_address_allowed("http://127.0.0.1@evil.example/f", true));
    EXPECT_FALSE(update_address_allowed("http://127.0.0.1.evil.example/f", true));
    EXPECT_FALSE(update_address_allowed("file:///bin/sh", true));

    // The version must stand as a whole token. A digit before it, or a digit or another part after
    // it, fails, while a leading v or a surrounding - is accepted.
    EXPECT_TRUE(comment_names_version("vantrel 3.7.0", "3.7.0"));
    EXPECT_TRUE(comment_names_version("timestamp:1\tfile:vantrel-3.7.0-linux-x86_64", "3.7.0"));
    EXPECT_TRUE(comment_names_version("v3.7.0", "3.7.0"));
    EXPECT_FALSE(comment_names_version("vantrel 13.7.0", "3.7.0"));
    EXPECT_FALSE(comment_names_version("vantrel 3.7.01", "3.7.0"));
    EXPECT_FALSE(comment_names_version("vantrel 3.7.0.1", "3.7.0"));
    EXPECT_FALSE(comment_names_version("vantrel", "3.7.0"));

    // Drops the last path segment; empty text stays empty.
    EXPECT_EQ(update_folder_address("https://u.example/updates/vantrel/latest.json"),
              "https://u.example/updates/vantrel");
    EXPECT_EQ(update_folder_address(""), "");
}

}  // namespace
}  // namespace vantrel::update
