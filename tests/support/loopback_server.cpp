#include "support/loopback_server.hpp"

#include <cstdio>
#include <cstdlib>

#include "support/eventually.hpp"

namespace vantrel::testing {

LoopbackServer::LoopbackServer(httplib::Server& server) : server_(server) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that already runs: without this wait a short test can stop
    // it first and then wait forever for its thread.
    const auto limit = patience();
    if (!eventually([this] { return server_.is_running(); }, limit)) {
        // Nothing can end a server that has not begun to listen, so the test can neither go on
        // nor end: it ends here, saying why, rather than hang until ctest's time limit.
        std::fprintf(stderr, "loopback server on 127.0.0.1:%d did not start within %lld ms\n",
                     port_, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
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
