#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "support/eventually.hpp"
#include "support/loopback_server.hpp"
#include "support/release_signing.hpp"

// The update server of the update window tests, on 127.0.0.1: the test build is copied to
// `program`, and a signed "3.7.0" of it (see prepare_signed_release) is offered by a manifest.
namespace vantrel::testing {

class ReleaseServer {
  public:
    ReleaseServer(const std::filesystem::path& test_build, const std::filesystem::path& program,
                  const std::filesystem::path& folder)
        : folder_(folder), release_(prepare_signed_release(test_build, program, folder, "maker")) {
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Get(kManifest, [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(release_manifest(running_->base_url() + kFile, release_.signature),
                            "application/json");
        });
        server_.Get(kFile, [this](const httplib::Request&, httplib::Response& res) { serve(res); });
        running_.emplace(server_);
    }
    ~ReleaseServer() { resume(); }
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;

    // Empty when the release could not be made.
    const std::string& bytes() const { return release_.bytes; }
    // Not above 0 when no port could be bound.
    int port() const { return running_->port(); }
    std::string base_url() const { return running_->base_url(); }
    // How many requests have reached the server.
    int requests() const { return requests_.load(); }
    // What the test build needs to ask this server and trust its signature.
    std::map<std::string, std::string> environment() const {
        return {{"VANTREL_UPDATER_ENDPOINT", base_url() + kManifest},
                {"VANTREL_UPDATER_PUBKEY", updater_public_key(folder_, "maker")}};
    }

    // Set before the program asks: what the server hands out instead of the release.
    std::string served;
    // Set before the program asks: the download pauses after half until resume().
    bool hold_half = false;
    void resume() {
        {
            std::lock_guard lock(mutex_);
            resumed_ = true;
        }
        resume_.notify_all();
    }

  private:
    static constexpr const char* kManifest = "/updates/vantrel/latest.json";
    static constexpr const char* kFile = "/files/vantrel-3.7.0";

    void serve(httplib::Response& res) {
        const std::string body = served.empty() ? release_.bytes : served;
        if (!hold_half) {
            res.set_content(body, "application/octet-stream");
            return;
        }
        // Half, then the rest once the test has seen the progress.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t half = body.size() / 2;
                                     if (offset < half) {
                                         return sink.write(body.data(), half);
                                     }
                                     std::unique_lock lock(mutex_);
                                     (void)resume_.wait_for(lock, patience(),
                                                            [this] { return resumed_; });
                                     return sink.write(body.data() + offset, body.size() - offset);
                                 });
    }

    std::filesystem::path folder_;
    SignedRelease release_;
    std::mutex mutex_;
    std::condition_variable resume_;
    bool resumed_ = false;  // guarded by mutex_
    std::atomic<int> requests_ = 0;
    httplib::Server server_;
    std::optional<LoopbackServer> running_;  // stops before the server it runs goes
};

}  // namespace vantrel::testing
