/*
 * Runs UpdateService against a loopback HTTP server that serves a release manifest and a copy of
 * /bin/false signed with a throwaway minisign key, installed over a copy of /bin/true. SetUp
 * builds the key, the signed release, both server routes and the options, in that order. The file
 * route counts each download and can be made to block, so a test can keep an installation running.
 * Answers collects what the service reports through its reply callback, whichever thread calls it.
 * The tests cover the ids that checks hand out, installing only an id a check gave, refusing
 * tampered downloads, and refusing a second installation while one runs.
 */
#include "update/update_service.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/eventually.hpp"
#include "support/loopback_server.hpp"
#include "support/recording_emitter.hpp"
#include "support/release_signing.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel::update {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::eventually;
using testing::TempDataDir;

// The answers one call gets; the service answers from a worker or before the call returns.
class Answers {
  public:
    // The callback holds its own copy of the shared_ptr, so a worker that answers late still
    // writes into live State even after this Answers is gone.
    UpdateService::Reply reply() {
        return [state = state_](UpdateAnswer answer) {
            std::lock_guard lock(state->mutex);
            state->answers.push_back(std::move(answer));
        };
    }
    size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->answers.size();
    }
    // The first answer once it has come; none after the test's patience.
    std::optional<UpdateAnswer> wait() const {
        // Polls count() under the lock, so a service that never answers makes this return nullopt
        // instead of hanging the test.
        if (!eventually([this] { return count() > 0; })) {
            return std::nullopt;
        }
        std::lock_guard lock(state_->mutex);
        // Only the first answer is returned; count() still shows whether more than one arrived.
        return state_->answers.front();
    }

  private:
    struct State {
        std::mutex mutex;
        std::vector<UpdateAnswer> answers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A program folder with /bin/true as the program, and an update server on loopback offering a
// signed /bin/false as "3.7.0".
class UpdateServiceTest : public TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        const fs::path keys = root() / "keys";
        const fs::path release = root() / "release" / "vantrel-3.7.0";
        fs::create_directories(keys);
        fs::create_directories(release.parent_path());
        ASSERT_TRUE(testing::make_minisign_key(keys, "maker"));
        fs::copy_file("/bin/false", release);
        // The signature lands next to the release with ".minisig" appended, which is the file read
        // into signature below.
        ASSERT_TRUE(testing::minisign_file(release, keys, "maker", "vantrel 3.7.0 linux-x86_64"));
        release_ = read_file(release);
        // served_ starts as the signed bytes; serve() can later swap in bytes the signature no
        // longer matches.
        served_ = release_;
        const std::string signature = read_file(release.string() + ".minisig");

        // running_ is only set at emplace below, but no request can reach this handler before the
        // server runs, so base_url() is available by then.
        server_.Get("/updates/vantrel/latest.json", [this, signature](const httplib::Request&,
                                                                      httplib::Response& res) {
            res.set_content(
                testing::release_manifest(running_->base_url() + "/files/vantrel-3.7.0", signature),
                "application/json");
        });
        server_.Get(
            "/files/vantrel-3.7.0", [this](const httplib::Request&, httplib::Response& res) {
                std::unique_lock lock(mutex_);
                // The download is counted and announced before the wait, so a test sees
                // downloads() == 1 while the response is still held back.
                ++downloads_;
                changed_.notify_all();
                (void)changed_.wait_for(lock, testing::patience(), [this] { return !hold_; });
                res.set_content(served_, "application/octet-stream");
            });
        // Started only after both routes are registered, so no request can reach the server before
        // its handlers exist.
        running_.emplace(server_);
        ASSERT_GT(running_->port(), 0);

        program_ = root() / "app" / "vantrel";
        fs::create_directories(program_.parent_path());
        fs::copy_file("/bin/true", program_);
        ::chmod(program_.c_str(), 0750);
        options_.endpoint = running_->base_url() + "/updates/vantrel/latest.json";
        options_.pubkey = testing::updater_public_key(keys, "maker");
        options_.current = SemanticVersion{3, 6, 0};
        options_.program = program_;
        // The loopback server speaks plain HTTP, which the service accepts only with this flag.
        options_.allow_loopback_http = true;
    }
    void TearDown() override {
        // Lifts any hold first, so a handler parked in wait_for returns before the server is
        // stopped.
        release_server();
        running_.reset();
        TempDataDir::TearDown();
    }

    // What the server hands out in place of the release from now on.
    void serve(std::string bytes) {
        std::lock_guard lock(mutex_);
        served_ = std::move(bytes);
    }
    // Downloads wait at the server until release_server().
    void hold_server() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void release_server() {
        {
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        changed_.notify_all();
    }
    int downloads() {
        std::lock_guard lock(mutex_);
        return downloads_;
    }

    // The update a check found, as the page gets it.
    json checked(UpdateService& service) {
        Answers answers;
        service.check(answers.reply());
        const auto answer = answers.wait();
        // An empty optional means no answer within patience; an answer holding an error means the
        // check failed.
        if (!answer || !*answer) {
            ADD_FAILURE() << "the check failed: " << (answer ? answer->error() : "no answer");
            return nullptr;
        }
        // A successful answer carries the update as JSON text.
        return json::parse(**answer);
    }

    std::optional<UpdateAnswer> installed(UpdateService& service, uint64_t id) {
        Answers answers;
        service.download_and_install(id, answers.reply());
        return answers.wait();
    }

    fs::path program_;
    UpdaterOptions options_;
    testing::RecordingEmitter events_;
    std::string release_;

  private:
    httplib::Server server_;
    std::optional<testing::LoopbackServer> running_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string served_;  // guarded by mutex_
    bool hold_ = false;   // guarded by mutex_
    int downloads_ = 0;   // guarded by mutex_
};

TEST_F(UpdateServiceTest, EachCheckNamesTheUpdateItFindsByANewId) {
    UpdateService service(options_, events_);
    // Ids count checks, not versions: the first check gets 1 and checking the same release again
    // gets 2.
    EXPECT_EQ(checked(service), (json{{"id", 1},
                                      {"version", "3.7.0"},
                                      {"current_version", "3.6.0"},
                                      {"date", "2026-12-14T10:00:00Z"},
                                      {"notes", "Daha hızlı indirme"}}));
    EXPECT_EQ(checked(service)["id"], 2);

    // The running version is the newest: nothing to offer.
    options_.current = SemanticVersion{3, 7, 0};
    UpdateService current(options_, events_);
    Answers none;
    current.check(none.reply());
    // The text "null" is the answer when no newer version exists.
    EXPECT_EQ(none.wait(), UpdateAnswer("null"));

    // Without an update server the check fails.
    options_.endpoint.clear();
    UpdateService serverless(options_, events_);
    Answers failed;
    serverless.check(failed.reply());
    const auto answer = failed.wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(serverless.folder_address(), "");
    // A failed check emits no events.
    EXPECT_EQ(events_.events().size(), 0u);
}

TEST_F(UpdateServiceTest, OnlyAnUpdateACheckFoundIsInstalled) {
    UpdateService service(options_, events_);
    // An id no check gave is refused before anything is fetched.
    Answers unknown;
    service.download_and_install(7, unknown.reply());
    // The count is already 1 right after the call, so the refusal comes before the call returns.
    EXPECT_EQ(unknown.count(), 1u);
    EXPECT_EQ(unknown.wait(), UpdateAnswer(std::unexpected(
                                  "invalid arguments for updater.download_and_install: unknown "
                                  "update 7")));
    EXPECT_EQ(downloads(), 0);

    const uint64_t id = checked(service)["id"];
    // A tampered download is refused and the program stays as it was; the update can be tried
    // again.
    serve(release_ + "x");
    const auto refused = installed(service, id);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->has_value());
    EXPECT_EQ(read_file(program_), read_file("/bin/true"));

    serve(release_);
    events_.clear();
    // The refused attempt did not use up the id; the same id installs once the bytes match.
    EXPECT_EQ(installed(service, id), UpdateAnswer("null"));
    EXPECT_EQ(read_file(program_), release_);
    struct stat st {};
    ASSERT_EQ(::stat(program_.c_str(), &st), 0);
    // Compared with the 0750 set in SetUp.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    // One download for the refused attempt and one for the successful one; the unknown id fetched
    // nothing.
    EXPECT_EQ(downloads(), 2);

    // The download's progress, named by the update's id.
    const auto progress = events_.named("update-download-progress");
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(
        json::parse(progress.front().payload),
        (json{{"id", id}, {"event", "Started"}, {"data", {{"content_length", release_.size()}}}}));
    EXPECT_EQ(json::parse(progress.back().payload),
              (json{{"id", id}, {"event", "Finished"}, {"data", json::object()}}));
    // Summing every Progress chunk must give the release size, e.g. chunks of 4096 and 1200 bytes
    // for a release of 5296.
    uint64_t received = 0;
    for (const auto& event : progress) {
        const json payload = json::parse(event.payload);
        EXPECT_EQ(payload["id"], id);
        if (payload["event"] == "Progress") {
            received += payload["data"]["chunk_length"].get<uint64_t>();
        }
    }
    EXPECT_EQ(received, release_.size());
}

TEST_F(UpdateServiceTest, ASecondInstallationWhileOneRunsIsRefusedAtOnce) {
    UpdateService service(options_, events_);
    const uint64_t id = checked(service)["id"];
    hold_server();
    Answers first;
    service.download_and_install(id, first.reply());
    // Once the server has counted the download, the first installation is parked in the held
    // handler.
    ASSERT_TRUE(eventually([&] { return downloads() == 1; }));

    Answers second;
    service.download_and_install(id, second.reply());
    // Refused before the call returns, without waiting for the first installation.
    EXPECT_EQ(second.count(), 1u);
    EXPECT_EQ(second.wait(), UpdateAnswer(std::unexpected("bir güncelleme zaten yükleniyor")));
    EXPECT_EQ(first.count(), 0u);

    release_server();
    EXPECT_EQ(first.wait(), UpdateAnswer("null"));
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(read_file(program_), release_);
    // Once it has ended, the update may be installed again.
    EXPECT_EQ(installed(service, id), UpdateAnswer("null"));
    // Still two: the refused second attempt never reached the server.
    EXPECT_EQ(downloads(), 2);
}

}  // namespace
}  // namespace vantrel::update
