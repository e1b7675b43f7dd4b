/*
 * Runs GET requests through libcurl's easy interface. create initializes libcurl once per process
 * and wraps one easy handle that requests reuse. stream resets and configures that handle for each
 * request and points the write callback at a StreamState on its own stack. pass_chunk then hands
 * each chunk to the sink, first calling start_once and checking the deadline. get is stream with a
 * sink that collects the body up to max_body_bytes, and http_get runs it on a fresh client.
 */
#include "services/http_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

namespace vantrel {

namespace {

// curl_global_init must run before any handle is made; call_once runs it once even when clients
// are created from several threads.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared between stream and pass_chunk through CURLOPT_WRITEDATA. It lives in stream's frame, so
// it is only valid during curl_easy_perform.
struct StreamState {
    CURL* handle = nullptr;
    const HttpStreamSink* sink = nullptr;
    // Set on the first call so that on_start is called at most once per transfer.
    bool started = false;
    // libcurl checks its time-out between reads of the socket, but one read of a compressed
    // body can decode into a great many chunks: the deadline is checked at every chunk too.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Tells stream that the write error came from the deadline, so it can report a time-out
    // instead of libcurl's write failure.
    bool timed_out = false;
};

// Tells the sink about the response once, before its first chunk (or after an empty body).
bool start_once(StreamState& state) {
    if (state.started) {
        return true;
    }
    state.started = true;
    long status = 0;
    curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reports -1 when the server gave no length; that becomes an empty optional.
    curl_off_t length = -1;
    curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const auto known =
        length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt;
    // A sink without on_start accepts every response.
    if (state.sink->on_start && !state.sink->on_start(status, known)) {
        return false;
    }
    return true;
}

// libcurl's write callback: the chunk is size * count bytes. Any return other than that length,
// here CURL_WRITEFUNC_ERROR, makes curl_easy_perform fail with a write error.
size_t pass_chunk(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<StreamState*>(user);
    const size_t length = size * count;
    if (!start_once(state)) {
        return CURL_WRITEFUNC_ERROR;
    }
    // Checked per chunk because one socket read of a compressed body can decode into many chunks.
    if (state.deadline && std::chrono::steady_clock::now() > *state.deadline) {
        state.timed_out = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (state.sink->on_data && !state.sink->on_data(std::string_view(data, length))) {
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// Frees the header list on every return path of stream.
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Gives an empty view for any code not listed; http_status_text supplies the fallback text.
std::string_view reason_phrase(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 102:
            return "Processing";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 207:
            return "Multi-Status";
        case 208:
            return "Already Reported";
        case 226:
            return "IM Used";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 305:
            return "Use Proxy";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return {};
    }
}

}  // namespace

// For example, 404 gives "404 Not Found" and 599 gives "599 <unknown status code>".
std::string http_status_text(long status) {
    const std::string_view phrase = reason_phrase(status);
    return fmt::format("{} {}", status, phrase.empty() ? "<unknown status code>" : phrase);
}

Result<HttpClient> HttpClient::create() {
    init_curl_once();
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return fail(AppError::network("HTTP istemcisi oluşturulamadı"));
    }
    // The client owns the handle through a unique_ptr whose deleter is release.
    return HttpClient(handle);
}

void HttpClient::release(void* handle) {
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

Result<HttpResponse> HttpClient::get(const HttpRequest& request) {
    HttpResponse response;
    bool oversize = false;
    const HttpStreamSink sink{
        .on_start = {},
        .on_data =
            [&](std::string_view chunk) {
                // Written as size > limit - kept, not kept + size > limit, so it cannot overflow;
                // kept never exceeds the limit because every append was checked. With a limit of
                // 10, 8 bytes kept and a 3-byte chunk: 3 > 2, so the body is oversize.
                if (request.max_body_bytes &&
                    chunk.size() > *request.max_body_bytes - response.body.size()) {
                    // Checked before the status below, so the caller sees the size message rather
                    // than the write error this refusal causes.
                    oversize = true;
                    return false;
                }
                response.body.append(chunk);
                return true;
            },
    };
    auto status = stream(request, sink);
    if (oversize) {
        return fail(AppError::network(
            fmt::format("yanıt gövdesi {} baytı aşıyor", *request.max_body_bytes)));
    }
    if (!status) {
        return fail(status.error());
    }
    // Any status, 404 included, is a successful exchange here.
    response.status = *status;
    return response;
}

Result<long> HttpClient::stream(const HttpRequest& request, const HttpStreamSink& sink) {
    // Each append hands the list to curl_slist_append and takes back its new head.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    }

    // libcurl writes its message here. It is zeroed, so an empty first byte means libcurl left no
    // message.
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* c = static_cast<CURL*>(handle_.get());
    StreamState state;
    state.handle = c;
    state.sink = &sink;
    // Options of the previous request (pointers into its frame included) must not leak into
    // this one; open connections stay.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.max_redirects);
    // Applying the same list to redirects keeps a redirect from moving to a scheme outside it.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.protocols.c_str());
    // Keeps libcurl from using signals for its time-outs, which matters when several threads run
    // transfers.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (request.offer_compression) {
        // An empty string makes libcurl offer every encoding it was built to decode.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    }
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, pass_chunk);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    if (!request.user_agent.empty()) {
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
    }
    if (headers) {
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    }
    if (request.timeout) {
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    }
    if (request.stall_limit) {
        // libcurl aborts when the rate stays below bytes_per_second for period seconds.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, request.stall_limit->bytes_per_second);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(request.stall_limit->period.count()));
    }

    if (request.timeout) {
        // Set just before perform, so option setup does not count against the limit.
        state.deadline = std::chrono::steady_clock::now() + *request.timeout;
    }
    const CURLcode code = curl_easy_perform(c);
    // With an empty body pass_chunk never ran, so on_start is still owed and is called now; its
    // refusal fails the exchange. When it already ran, start_once just returns true.
    if (code == CURLE_OK && !start_once(state)) {
        return fail(AppError::network("aktarım durduruldu"));
    }
    // Checked before the libcurl code, so the deadline's message replaces the write error it
    // caused.
    if (state.timed_out) {
        return fail(AppError::network(
            fmt::format("aktarım {} ms süre sınırını aştı", request.timeout->count())));
    }
    if (code != CURLE_OK) {
        // libcurl's buffer usually names the cause more precisely than the generic text for the
        // code.
        std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
        return fail(AppError::network(std::move(text)));
    }
    long status = 0;
    // The status of the last response, after any redirects.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// A fresh client each call, so nothing is shared with other requests.
Result<HttpResponse> http_get(const HttpRequest& request) {
    auto client = HttpClient::create();
    if (!client) {
        return fail(client.error());
    }
    return client->get(request);
}

}  // namespace vantrel
