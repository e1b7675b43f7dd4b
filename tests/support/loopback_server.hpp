#pragma once

#include <string>
#include <thread>

#include <httplib.h>

namespace vantrel::testing {

// Runs `server` (its handlers already set) on 127.0.0.1 at a free port, on a thread of its own,
// from construction until stop() or destruction. Construction returns once the server runs;
// one that does not within patience() ends the test process with a line on standard error.
class LoopbackServer {
  public:
    explicit LoopbackServer(httplib::Server& server);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Not above 0 when no port could be bound; the server then never runs.
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base_url() const;
    void stop();

  private:
    httplib::Server& server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace vantrel::testing
