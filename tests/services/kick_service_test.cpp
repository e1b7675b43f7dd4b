/*
 * Tests discover_kick_channel end to end against a local HTTP server owned by the KickApiTest
 * fixture. Each test first scripts the server with answer, answer_gzipped or stall. It then calls
 * discover or discover_kick_channel with the server's base URL. Afterwards it checks both the JSON
 * the page would get and the requests the server recorded. The single GET handler and the test
 * thread share the answer maps and the request log under one mutex. TearDown releases any stalled
 * request before stopping the server, so a hung handler cannot hold up the end of a test.
 */
#include <httplib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/kick_service.hpp"
#include "support/eventually.hpp"
#include "support/loopback_server.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A stand-in for the Kick API on 127.0.0.1: canned answers by path (decoded), everything else
// 404, and one path that can be made to hang until the test ends.
class KickApiTest : public ::testing::Test {
  protected:
    // One recorded request: the decoded path plus the two headers the client must send, kept so
    // tests can check request order and headers.
    struct Seen {
        std::string path;
        std::string user_agent;
        std::string accept;
    };

    void SetUp() override {
        // Idle kept-alive connections close after one second, so they do not linger when the
        // server is stopped.
        server_.set_keep_alive_timeout(1);
        // One handler serves every GET path. The request is logged before any branch, so stalled
        // and 404 requests also show up in seen(). The path is then matched against the stalled
        // path, the gzipped answers and the plain answers, in that order.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // A unique_lock because wait_for below needs one; while waiting it gives the mutex up,
            // so a stalled request does not block other requests or the test's own calls.
            std::unique_lock lock(mutex_);
            seen_.push_back(
                {req.path, req.get_header_value("User-Agent"), req.get_header_value("Accept")});
            if (req.path == stalled_path_) {
                // Held until TearDown sets released_ or 30 s pass; in the timeout test the client
                // gives up after 300 ms, well before either.
                released_cv_.wait_for(lock, 30s, [this] { return released_; });
                return;
            }
            // A pre-compressed body wins over a plain answer for the same path.
            if (const auto gz = gzipped_.find(req.path); gz != gzipped_.end()) {
                // Sent as it is: a type the server would not compress again.
                res.set_header("Content-Encoding", "gzip");
                res.set_content(gz->second, "application/octet-stream");
                return;
            }
            const auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                // Any path without a scripted answer gets a 404; the first test relies on this for
                // the clips request.
                res.status = 404;
                res.set_content(R"({"message":"Not found"})", "application/json");
                return;
            }
            // The body is sent as JSON whatever the status, so a 500 carrying a valid list shows
            // that the status alone empties that part.
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        // Starts the loopback server only after the handler is registered; a non-positive port
        // fails SetUp and the test body does not run.
        running_.emplace(server_);
        ASSERT_GT(running_->port(), 0);
    }

    // Release comes before the server is stopped, so a handler still inside wait_for wakes at once
    // instead of holding the stop for up to 30 s.
    void TearDown() override {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock so the waiting handler cannot miss it between checking its
            // predicate and starting to wait.
            released_ = true;
        }
        released_cv_.notify_all();
        running_.reset();
    }

    // Sets or replaces the answer for one decoded path; later calls overwrite it, which lets a
    // test re-script a path between discoveries.
    void answer(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, body};
    }
    // An answer sent gzip-encoded, whatever the request accepts.
    void answer_gzipped(const std::string& path, std::string gzip_body) {
        std::lock_guard lock(mutex_);
        gzipped_[path] = std::move(gzip_body);
    }
    // Only one path can stall at a time; a second call replaces the first.
    void stall(const std::string& path) {
        std::lock_guard lock(mutex_);
        stalled_path_ = path;
    }
    // Returns a copy so the test can index it while handler threads may still append.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Item URLs are built from this same base, as the broadcast and clip tests expect.
    std::string base() const { return running_->base_url(); }

    // The discovery's answer as the page receives it.
    json discover(const std::string& input, std::chrono::milliseconds timeout = 5s) {
        // The streamed error text is evaluated only when the expectation fails, the one case in
        // which error() holds a value.
        const auto response = discover_kick_channel(input, base(), timeout);
        EXPECT_TRUE(response.has_value()) << response.error().display();
        // Serialising and reparsing gives values with the types the page would see, such as ids
        // turned into strings.
        return json::parse(compact_json_text(kick_discovery_to_json(*response)));
    }

  private:
    httplib::Server server_;
    std::optional<testing::LoopbackServer> running_;
    // Guards every field below; the handler runs on server threads while the test calls answer,
    // stall and seen.
    std::mutex mutex_;
    std::condition_variable released_cv_;
    // Set once, in TearDown; it wakes and ends any stalled handler.
    bool released_ = false;
    std::string stalled_path_;
    // Decoded path mapped to (status, body).
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::map<std::string, std::string> gzipped_;
    std::vector<Seen> seen_;
};

// gzip of `head`, `fill` bytes of `filler` and `tail`, made piece by piece so that the
// decoded size never has to exist in this process.
std::string gzip(std::string_view head, size_t fill, char filler, std::string_view tail) {
    // Window bits 15 + 16 ask zlib for a gzip wrapper rather than a zlib one, which a
    // Content-Encoding of gzip needs.
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    // A 64 KiB output chunk reused by every deflate call.
    std::string buffer(1 << 16, '\0');
    // Pushes one piece of input through deflate and appends what comes out. The loop repeats while
    // deflate has filled the whole chunk, because more output may still be waiting.
    const auto feed = [&](std::string_view in, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        zs.avail_in = static_cast<uInt>(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, flush);
            out.append(buffer.data(), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    // One 1 MiB block is reused for the filler. For example, 512 MiB of spaces takes 512 feeds,
    // while 1000 bytes takes a single feed of a 1000-byte slice.
    const std::string block(1 << 20, filler);
    for (size_t left = fill; left > 0;) {
        const size_t n = std::min(left, block.size());
        feed(std::string_view(block).substr(0, n), Z_NO_FLUSH);
        left -= n;
    }
    // Z_FINISH flushes the remaining output and writes the gzip trailer.
    feed(tail, Z_FINISH);
    deflateEnd(&zs);
    return out;
}

// The largest resident size this process has had, in KiB.
long peak_rss_kib() {
    // ru_maxrss is a high-water mark, so the difference of two readings counts only growth past
    // the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(KickApiTest, FailedRequestsStillGiveASuccessWithEmptyParts) {
    // Three failures: a 200 whose body is not JSON, a 500 whose body is a valid list, and an
    // unanswered 404. Each must leave only its own part empty.
    answer("/api/v1/channels/xqc", "<html>not json</html>");
    answer("/api/v2/channels/xqc/videos", "[{\"id\":1}]", 500);
    // clips: no answer, so 404

    const auto response = discover_kick_channel("  https://kick.com/xqc  ", base(), 5s);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(compact_json_text(kick_discovery_to_json(*response)),
              R"({"channel":null,"vods":[],"clips":[]})");

    // Three requests, in order, each with exactly the browser headers.
    const auto requests = seen();
    // Requests go out one after another: channel, then broadcasts, then clips. The padded full
    // address has been reduced to xqc in all three.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/api/v1/channels/xqc");
    EXPECT_EQ(requests[1].path, "/api/v2/channels/xqc/videos");
    EXPECT_EQ(requests[2].path, "/api/v2/channels/xqc/clips");
    for (const auto& r : requests) {
        // Compared with whatever build_browser_headers puts first, so the check follows that
        // string.
        EXPECT_EQ(r.user_agent, build_browser_headers()[0].second);
        EXPECT_EQ(r.accept, "application/json, text/plain, */*");
    }
}

TEST_F(KickApiTest, NothingIsSentForInputWithoutAChannel) {
    // Blank input fails before any request: tabs and spaces are trimmed away, and the empty-input
    // error is returned rather than the no-channel one.
    const auto response = discover_kick_channel(" \t ", base(), 5s);
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().display(), "Geçersiz Girdi: Kanal adı veya Kick URL'si boş olamaz");
    EXPECT_TRUE(seen().empty());
}

TEST_F(KickApiTest, ChannelSummaryOfALiveChannel) {
    // channel_name comes from the requested slug, not from user.username. The category is the name
    // of the first entry, and the avatar comes from user.profile_pic.
    answer("/api/v1/channels/xqc", R"({
        "slug": "xqc",
        "playback_url": "https://stream.example/xqc.m3u8",
        "user": {"username": "xQc", "profile_pic": "https://img.example/xqc.webp"},
        "livestream": {
            "session_title": "JUST CHATTING",
            "viewer_count": 41234,
            "categories": [{"name": "Just Chatting"}, {"name": "Other"}]
        }
    })");
    EXPECT_EQ(discover("xqc")["channel"], json::parse(R"({
        "channel_name": "xqc", "is_live": true, "stream_title": "JUST CHATTING",
        "viewer_count": 41234, "category": "Just Chatting",
        "playback_url": "https://stream.example/xqc.m3u8",
        "avatar_url": "https://img.example/xqc.webp"})"));
}

TEST_F(KickApiTest, ChannelFieldsOfTheWrongShapeAreNull) {
    struct Case {
        std::string body;
        std::string channel;
    };
    // Fractional, negative, exponent-written or over-range counts, non-string titles and names,
    // and empty categories each give null for that field only. 18446744073709551615, the largest
    // unsigned 64-bit value, is kept, while one more is null.
    const Case cases[] = {
        // Offline: the top-level fields still count.
        {R"({"livestream":null,"playback_url":"p","user":{"profile_pic":"a"}})",
         R"({"channel_name":"xqc","is_live":false,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":"p","avatar_url":"a"})"},
        {R"({"livestream":{"viewer_count":12.5,"categories":[]}})",
         R"({"channel_name":"xqc","is_live":true,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":null,"avatar_url":null})"},
        {R"({"livestream":{"viewer_count":-3,"session_title":7,"categories":[{"name":1}]}})",
         R"({"channel_name":"xqc","is_live":true,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":null,"avatar_url":null})"},
        {R"({"livestream":{"viewer_count":1e3}})",
         R"({"channel_name":"xqc","is_live":true,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":null,"avatar_url":null})"},
        {R"({"livestream":{"viewer_count":18446744073709551616}})",
         R"({"channel_name":"xqc","is_live":true,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":null,"avatar_url":null})"},
        {R"({"livestream":{"viewer_count":18446744073709551615}})",
         R"({"channel_name":"xqc","is_live":true,"stream_title":null,)"
         R"("viewer_count":18446744073709551615,"category":null,"playback_url":null,)"
         R"("avatar_url":null})"},
        // Any JSON answer is a channel, whatever its shape.
        {R"([1,2])",
         R"({"channel_name":"xqc","is_live":false,"stream_title":null,"viewer_count":null,)"
         R"("category":null,"playback_url":null,"avatar_url":null})"},
    };
    for (const auto& c : cases) {
        answer("/api/v1/channels/xqc", c.body);
        const auto response = discover_kick_channel("xqc", base(), 5s);
        ASSERT_TRUE(response.has_value());
        // A parsed answer of any shape must still produce a channel.
        ASSERT_TRUE(response->channel.has_value()) << c.body;
        EXPECT_EQ(compact_json_text(kick_channel_to_json(*response->channel)), c.channel) << c.body;
    }
}

TEST_F(KickApiTest, ListsComeFromTheirShapesAndAreCappedInOrder) {
    // 25 broadcasts and 40 clips exceed the caps of 20 and 30, so the test shows that the first
    // entries are the ones kept, in order.
    json vods = json::array();
    for (int i = 0; i < 25; ++i) {
        vods.push_back({{"id", i}});
    }
    json clips = json::array();
    for (int i = 0; i < 40; ++i) {
        clips.push_back({{"id", "c" + std::to_string(i)}});
    }
    // Collects each output id. Ids are the compact JSON text of the source id, so the string c0
    // comes back with its quotes and the number 0 as plain 0.
    const auto ids = [](const json& list) {
        std::vector<std::string> out;
        for (const auto& item : list) {
            out.push_back(item["id"].get<std::string>());
        }
        return out;
    };

    answer("/api/v2/channels/xqc/videos", vods.dump());
    answer("/api/v2/channels/xqc/clips", clips.dump());
    auto result = discover("xqc");
    ASSERT_EQ(result["vods"].size(), 20u);
    ASSERT_EQ(result["clips"].size(), 30u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(ids(result["vods"])[i], std::to_string(i));
    }
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(ids(result["clips"])[i], "\"c" + std::to_string(i) + "\"");
    }

    // Broadcasts only as a bare array; clips also under "clips".
    answer("/api/v2/channels/xqc/videos", json{{"data", vods}}.dump());
    answer("/api/v2/channels/xqc/clips", json{{"clips", {{{"id", 9}}}}, {"more", true}}.dump());
    result = discover("xqc");
    EXPECT_TRUE(result["vods"].empty());
    EXPECT_EQ(ids(result["clips"]), std::vector<std::string>{"9"});

    // A clips key holding an object instead of an array yields no clips.
    answer("/api/v2/channels/xqc/clips", R"({"clips":{"id":1}})");
    EXPECT_TRUE(discover("xqc")["clips"].empty());
}

TEST_F(KickApiTest, BroadcastFields) {
    // Broadcast durations are milliseconds: 5400000 ms is 5400 s, written 01:30:00, while 999 ms
    // truncates to 00:00. session_title wins over title, and title is used only when session_title
    // is absent, so the third entry's number gives the default text. A date is the first ten
    // characters of a created_at string; a shorter string stays whole and any other type gives a
    // dash. A thumbnail must be an object with url, and even the bare 7 becomes an entry of
    // defaults.
    answer("/api/v2/channels/xqc/videos", R"([
        {"id": 123, "session_title": "Long stream", "title": "ignored", "duration": 5400000,
         "views": 77, "created_at": "2024-05-01T12:30:00.000Z",
         "thumbnail": {"url": "https://img.example/123.jpg"}},
        {"id": "abc", "title": "Fallback title", "duration": 999, "created_at": "2024-05"},
        {"id": null, "session_title": 5, "title": "not used", "duration": 1.5, "views": -1,
         "created_at": 20240501, "thumbnail": "https://img.example/x.jpg"},
        7
    ])");
    const json vods = discover("xqc")["vods"];
    // Item URLs use the raw value of the id, not its JSON text: abc rather than quoted abc. A null
    // id gives null, and a missing id gives an empty tail.
    const std::string url = base() + "/xqc/videos/";
    EXPECT_EQ(vods, json::parse(R"([
        {"id": "123", "title": "Long stream", "duration": "01:30:00", "views": 77,
         "date": "2024-05-01", "url": ")" +
                                url + R"(123",
         "thumbnail": "https://img.example/123.jpg"},
        {"id": "\"abc\"", "title": "Fallback title", "duration": "00:00", "views": 0,
         "date": "2024-05", "url": ")" +
                                url + R"(abc", "thumbnail": null},
        {"id": "null", "title": "Yayın Kaydı", "duration": "00:00", "views": 0, "date": "—",
         "url": ")" + url + R"(null", "thumbnail": null},
        {"id": "", "title": "Yayın Kaydı", "duration": "00:00", "views": 0, "date": "—",
         "url": ")" + url + R"(", "thumbnail": null}
    ])"));
}

TEST_F(KickApiTest, ClipFields) {
    // Clip durations are seconds, unlike broadcasts: 75 gives 01:15 and 75000 gives 20:50:00.
    // clip_url is the link when present; otherwise the link is the base plus /xqc/clips/ plus the
    // id. creator must be an object with username, and a null title falls back to the default
    // text.
    answer("/api/v2/channels/xqc/clips", R"({"clips": [
        {"id": "clip_01", "title": "Nice shot", "duration": 75, "views": 12,
         "created_at": "2024-06-02T08:00:00Z", "clip_url": "https://clips.example/clip_01.mp4",
         "thumbnail_url": "https://img.example/c.jpg", "creator": {"username": "fan"}},
        {"id": 42, "title": null, "duration": 75000, "creator": "fan"},
        "junk"
    ]})");
    const json clips = discover("xqc")["clips"];
    const std::string url = base() + "/xqc/clips/";
    EXPECT_EQ(clips, json::parse(R"([
        {"id": "\"clip_01\"", "title": "Nice shot", "duration": "01:15", "views": 12,
         "date": "2024-06-02", "url": "https://clips.example/clip_01.mp4",
         "thumbnail": "https://img.example/c.jpg", "creator": "fan"},
        {"id": "42", "title": "Klip", "duration": "20:50:00", "views": 0, "date": "—",
         "url": ")" + url + R"(42", "thumbnail": null, "creator": null},
        {"id": "", "title": "Klip", "duration": "00:00", "views": 0, "date": "—",
         "url": ")" + url + R"(", "thumbnail": null, "creator": null}
    ])"));
}

TEST_F(KickApiTest, DatesAreCutByCharactersNotBytes) {
    // Twelve two-byte letters come back as ten letters (20 bytes), not as the first 10 bytes,
    // which would be only five letters.
    answer("/api/v2/channels/xqc/videos", R"([{"created_at": "ğğğğğğğğğğğğ"}])");
    EXPECT_EQ(discover("xqc")["vods"][0]["date"], "ğğğğğğğğğğ");
}

TEST_F(KickApiTest, AnswersNestedTooDeepAreRefusedWhole) {
    // The id array sits inside the list and its element: `levels` + 2 levels in all.
    const auto nested_id = [](size_t levels) {
        // levels of [ followed by levels of ]: a valid, empty, nested array.
        return std::string(levels, '[') + std::string(levels, ']');
    };
    struct Case {
        size_t levels;
        size_t vods;
    };
    // A deep answer must neither be written back out level by level nor take the call down.
    const Case cases[] = {{125, 1}, {126, 0}, {200000, 0}};
    for (const auto& c : cases) {
        answer("/api/v2/channels/xqc/videos",
               "[{\"id\":" + nested_id(c.levels) + ",\"title\":\"[{\"}]");
        const json vods = discover("xqc")["vods"];
        ASSERT_EQ(vods.size(), c.vods) << c.levels;
        if (c.vods == 1) {
            // The accepted id is the compact text of the nested array, written back unchanged.
            EXPECT_EQ(vods[0]["id"], nested_id(c.levels));
            EXPECT_EQ(vods[0]["title"], "[{");  // brackets inside text are no nesting
        }
    }
}

TEST_F(KickApiTest, ARequestPastItsTimeOutLeavesOnlyItsPartEmpty) {
    // Only the channel request hangs; with a 300 ms timeout the broadcasts and clips still arrive.
    stall("/api/v1/channels/xqc");
    answer("/api/v2/channels/xqc/videos", R"([{"id":1}])");
    answer("/api/v2/channels/xqc/clips", R"([{"id":2}])");

    const json result = discover("xqc", 300ms);
    EXPECT_TRUE(result["channel"].is_null());
    EXPECT_EQ(result["vods"].size(), 1u);
    EXPECT_EQ(result["clips"].size(), 1u);
    // All three requests were still made, the clips one last, so a timeout does not stop the
    // sequence.
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen()[2].path, "/api/v2/channels/xqc/clips");
}

// Half a megabyte on the wire that inflates to 512 MiB of valid JSON: kept whole it took
// minutes and gigabytes. It fails like any bad answer, at once; a small compressed answer is
// still read.
TEST_F(KickApiTest, ACompressedAnswerIsCutOffAtItsDecodedLimit) {
    // The channel answer decodes to a JSON object padded with 512 MiB of spaces, past the decoded
    // limit. The broadcasts are gzipped too but small, and the clips are plain.
    answer_gzipped("/api/v1/channels/xqc", gzip(R"({"livestream":null,"playback_url":"https://p")",
                                                size_t{512} << 20, ' ', "}"));
    answer_gzipped("/api/v2/channels/xqc/videos", gzip(R"([{"id":1})", 1000, ' ', "]"));
    answer("/api/v2/channels/xqc/clips", R"([{"id":2}])");

    // Both measures start just before the call, so only the discovery's own time and memory growth
    // are counted.
    const long rss_before = peak_rss_kib();
    const auto started = std::chrono::steady_clock::now();
    const json result = discover("xqc", 15s);
    // Within its time limit, give or take a crowded machine's scheduling (unbounded, it took
    // 74 s and more).
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s + testing::patience(10s));
    // 128 * 1024 KiB is 128 MiB, a quarter of the decoded size.
    EXPECT_LT(peak_rss_kib() - rss_before, 128 * 1024) << "KiB more at the peak";

    // Only the oversized part is empty; the small gzipped list still decodes.
    EXPECT_TRUE(result["channel"].is_null());
    EXPECT_EQ(result["vods"].size(), 1u);
    EXPECT_EQ(result["clips"].size(), 1u);
}

TEST_F(KickApiTest, SlugAndIdsStayInsideTheirPathSegment) {
    // Unescaped, "?" would cut the path short and "../" would climb to another endpoint.
    const std::string slug = "../admin?x=1";
    // Answers are keyed by the decoded path, so they match only if the slug reached the server as
    // one encoded segment.
    answer("/api/v1/channels/" + slug, R"({"livestream":null})");
    answer("/api/v2/channels/" + slug + "/videos", R"([{"id":"a/b?c d"}])");
    answer("/api/v2/channels/" + slug + "/clips", R"([{"id":".."}])");

    const json result = discover(slug);
    ASSERT_TRUE(result["channel"].is_object()) << "the channel request missed its endpoint";
    EXPECT_EQ(result["channel"]["channel_name"], slug);
    // Item URLs carry the slug percent-encoded. Its dots stay, because ..%2Fadmin%3Fx%3D1 is not a
    // dot segment, while an id that is exactly .. is written %2E%2E.
    const std::string item_base = base() + "/..%2Fadmin%3Fx%3D1";
    EXPECT_EQ(result["vods"][0]["id"], "\"a/b?c d\"");
    EXPECT_EQ(result["vods"][0]["url"], item_base + "/videos/a%2Fb%3Fc%20d");
    EXPECT_EQ(result["clips"][0]["url"], item_base + "/clips/%2E%2E");

    ASSERT_EQ(seen().size(), 3u);
    // The server logs decoded paths, so the slug appears here exactly as it was typed.
    EXPECT_EQ(seen()[0].path, "/api/v1/channels/" + slug);

    // A slug of two dots is a name, not a step up the path.
    discover("..");
    ASSERT_EQ(seen().size(), 6u);
    // No answers exist for this slug, so the parts come back empty and only the paths matter. The
    // decoded path keeps .. inside the channels segment instead of resolving it to /api/v1.
    EXPECT_EQ(seen()[3].path, "/api/v1/channels/..");
    EXPECT_EQ(seen()[4].path, "/api/v2/channels/../videos");
}

}  // namespace
}  // namespace vantrel
