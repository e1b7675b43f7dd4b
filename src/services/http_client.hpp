#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "error.hpp"

namespace vantrel {

// A transfer that moves fewer than `bytes_per_second` on average over `period` has stalled.
struct StallLimit {
    std::chrono::seconds period;
    long bytes_per_second = 100;
};

struct HttpRequest {
    std::string url;
    std::string user_agent;
    std::vector<std::pair<std::string, std::string>> headers;
    // Total time for the whole exchange, decoding of a compressed body included; none means no
    // limit.
    std::optional<std::chrono::milliseconds> timeout;
    // Fails the exchange once it stalls: a server that stops sending mid-way must not keep the
    // caller waiting for ever. None: no check.
    std::optional<StallLimit> stall_limit;
    long max_redirects = 10;
    // Sends Accept-Encoding with every encoding the client can decode, and decodes the answer.
    bool offer_compression = true;
    // Schemes the request and its redirects may use (libcurl's comma-separated list).
    std::string protocols = "http,https";
    // For `get`: the most body bytes kept, counted after decoding (a few hundred kilobytes of
    // gzip can inflate to gigabytes). A longer body fails the exchange with `Network`. None: no
    // limit, for callers with limits of their own.
    std::optional<uint64_t> max_body_bytes;
};

// Where a streamed body goes. Either callback may stop the transfer by answering false; the
// exchange then fails with the client's "write" error, so the sink keeps its own reason.
struct HttpStreamSink {
    // Once, before any data: the final response's status and its length when the server gave
    // one (also for an empty body).
    std::function<bool(long status, std::optional<uint64_t> length)> on_start;
    // Every chunk of the body as it arrives.
    std::function<bool(std::string_view chunk)> on_data;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// One libcurl handle for a series of requests, so that requests to the same host share a
// connection. Not for use from two threads at once.
class HttpClient {
  public:
    // Fails with `Network` when libcurl cannot give a handle.
    static Result<HttpClient> create();

    // GET with redirects followed. Any status is a response; only a failed exchange is an error
    // (`Network` carrying the client's own error text, or saying that the body passed
    // `max_body_bytes`).
    Result<HttpResponse> get(const HttpRequest& request);

    // GET with redirects followed, handing the body to `sink` chunk by chunk instead of keeping
    // it. Gives the final status; a failed or stopped exchange is a `Network` error.
    Result<long> stream(const HttpRequest& request, const HttpStreamSink& sink);

  private:
    explicit HttpClient(void* handle) : handle_(handle, &release) {}
    static void release(void* handle);

    std::unique_ptr<void, void (*)(void*)> handle_;
};

// A one-off `HttpClient::get` on a client of its own.
Result<HttpResponse> http_get(const HttpRequest& request);

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string http_status_text(long status);

}  // namespace vantrel
