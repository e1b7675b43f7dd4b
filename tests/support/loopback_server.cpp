#include "support/loopback_server.hpp"

#include <chrono>

namespace vantrel::testing {

LoopbackServer::LoopbackServer(httplib::Server& server) : server_(server) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that already runs: without this wait a short test can stop
    // it first and then wait forever for its thread.
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer() {
    stop();
}

std::string LoopbackServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::stop() {
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

}  // namespace vantrel::testing
