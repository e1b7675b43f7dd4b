/*
 * Checks the reader that turns JSON into a DownloadRequest and the writers that turn progress, log
 * and float values into JSON text. The reader takes either an object keyed by field name or a
 * fixed-length array in field order. It treats a null optional as absent, skips unknown keys, and
 * reports a failure as an error string whose exact wording the tests pin down. The writer tests
 * compare whole output strings, so key order, compact spacing and float formatting are all part of
 * what is checked.
 */
#include "models/download.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using nlohmann::json;

// Holds only the five members the reader requires, and every object-form case builds on it, so a
// new required field must be added both here and in required_request.
json required_object() {
    return {{"id", "dl-1"},
            {"url", "https://x"},
            {"media_type", "video"},
            {"format", "mp4"},
            {"quality", "best"}};
}

// Same five values as required_object with every optional left at its default, which is what a
// request read with absent or null optionals must equal.
DownloadRequest required_request() {
    DownloadRequest r;
    r.id = "dl-1";
    r.url = "https://x";
    r.media_type = "video";
    r.format = "mp4";
    r.quality = "best";
    return r;
}

TEST(DownloadRequestReader, ObjectFormWithNullsUnknownKeysAndEveryOptional) {
    // Each optional set to null must read the same as if it were left out.
    json nulls = required_object();
    for (const char* key :
         {"download_dir", "clip_start", "clip_end", "embed_subtitles", "embed_thumbnail",
          "concurrent_fragments", "sponsorblock", "playlist_start", "playlist_end"}) {
        nulls[key] = nullptr;
    }
    // An unknown key, even one holding an array, is skipped rather than refused.
    nulls["extra"] = {1, 2};
    EXPECT_EQ(download_request_from_json(nulls), required_request());

    // Parsed from text, as the bridge delivers it.
    const json full = json::parse(R"({"id":"dl-1","url":"https://x","media_type":"video",
        "format":"mp4","quality":"best","download_dir":"","clip_start":"1","clip_end":"2",
        "embed_subtitles":true,"embed_thumbnail":false,"concurrent_fragments":4294967295,
        "sponsorblock":true,"playlist_start":0,"playlist_end":7})");
    DownloadRequest expected = required_request();
    expected.download_dir = "";  // present and empty, not absent
    expected.clip_start = "1";
    expected.clip_end = "2";
    expected.embed_subtitles = true;
    expected.embed_thumbnail = false;
    // 4294967295 is the largest u32, the upper edge that must still be accepted; one more is
    // refused in Rejections.
    expected.concurrent_fragments = 4294967295u;
    expected.sponsorblock = true;
    expected.playlist_start = 0;
    expected.playlist_end = 7;
    auto read = download_request_from_json(full);
    // ASSERT stops before the dereference below when reading failed, and the streamed error text
    // says why.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, expected);
}

TEST(DownloadRequestReader, ArrayForm) {
    // The array form is the five required values in field order followed by nine nulls for the
    // optionals, fourteen elements in all.
    json array = {"dl-1", "https://x", "video", "mp4", "best"};
    for (int i = 0; i < 9; ++i) {
        array.push_back(nullptr);
    }
    EXPECT_EQ(download_request_from_json(array), required_request());

    json short_array = array;
    // Dropping one element leaves 13, and the message names both counts.
    short_array.erase(short_array.end() - 1);
    EXPECT_EQ(download_request_from_json(short_array).error(),
              "invalid length 13, expected struct DownloadRequest with 14 elements");
    json long_array = array;
    // With 15 elements the message names the count found but not the limit.
    long_array.push_back(1);
    EXPECT_EQ(download_request_from_json(long_array).error(),
              "invalid length 15, expected fewer elements in array");
    // Index 10 is a u32 slot, so a negative integer there is refused with the same wording as in
    // the object form.
    array[10] = -1;
    EXPECT_EQ(download_request_from_json(array).error(),
              "invalid value: integer `-1`, expected u32");
}

TEST(DownloadRequestReader, Rejections) {
    struct Case {
        json value;
        std::string error;
    };
    // Builds a valid object with one member replaced, so each case holds exactly one bad value.
    auto with = [](const char* key, json v) {
        json o = required_object();
        o[key] = std::move(v);
        return o;
    };
    // With two required fields missing, only the first in field order, url, is reported.
    json no_url_no_quality = required_object();
    no_url_no_quality.erase("url");
    no_url_no_quality.erase("quality");
    // Integer fields refuse any float, even 3.0, which the message quotes as `3`, and any integer
    // outside 0 to 4294967295; the string, boolean and u32 readers each name the type they
    // expected.
    const std::vector<Case> cases = {
        {json::parse("2.5"), "invalid type: floating point `2.5`, expected struct DownloadRequest"},
        {"text", "invalid type: string \"text\", expected struct DownloadRequest"},
        {nullptr, "invalid type: null, expected struct DownloadRequest"},
        {no_url_no_quality, "missing field `url`"},
        {json::object(), "missing field `id`"},
        {with("concurrent_fragments", 2.5), "invalid type: floating point `2.5`, expected u32"},
        {with("concurrent_fragments", json::parse("3.0")),
         "invalid type: floating point `3`, expected u32"},
        {with("concurrent_fragments", -1), "invalid value: integer `-1`, expected u32"},
        {with("concurrent_fragments", 4294967296u),
         "invalid value: integer `4294967296`, expected u32"},
        {with("playlist_end", "3"), "invalid type: string \"3\", expected u32"},
        {with("id", nullptr), "invalid type: null, expected a string"},
        {with("download_dir", 5), "invalid type: integer `5`, expected a string"},
        {with("sponsorblock", "yes"), "invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& c : cases) {
        auto read = download_request_from_json(c.value);
        // The dumped input labels which case failed.
        ASSERT_FALSE(read) << c.value.dump();
        EXPECT_EQ(read.error(), c.error) << c.value.dump();
    }
}

// Payloads are written without spaces and with keys in a fixed order; an empty message is written
// as null and non-ASCII text as raw UTF-8, not escaped.
TEST(DownloadPayloads, WrittenCompactInKeyOrder) {
    DownloadProgress p{"dl-1",      45.3F,   "2.10MiB/s",   "45.3%",
                       "120.50MiB", "00:40", "downloading", std::nullopt};
    EXPECT_EQ(download_progress_json_text(p),
              R"({"id":"dl-1","percent":45.3,"speed":"2.10MiB/s","downloaded_bytes":"45.3%",)"
              R"("total_bytes":"120.50MiB","eta":"00:40","status":"downloading","message":null})");
    // A whole float still keeps one fractional digit: -1.0, not -1.
    p.percent = -1.0F;
    p.message = "🔴 CANLI YAYIN KAYDEDİLİYOR";
    EXPECT_EQ(download_progress_json_text(p),
              R"({"id":"dl-1","percent":-1.0,"speed":"2.10MiB/s","downloaded_bytes":"45.3%",)"
              R"("total_bytes":"120.50MiB","eta":"00:40","status":"downloading",)"
              R"("message":"🔴 CANLI YAYIN KAYDEDİLİYOR"})");
    // Inner quotes are escaped, while the leading non-ASCII letter passes through unchanged.
    EXPECT_EQ(log_message_json_text({"dl-1", "warn", "ş \"q\""}),
              R"({"id":"dl-1","level":"warn","text":"ş \"q\""})");
}

TEST(DownloadPayloads, FloatTextIsShortestRoundTrip) {
    // Each float prints with the fewest digits that parse back to the same float, so 123456792.0F
    // prints as 123456790.0. Outside the plain range it uses exponent form without padding, and
    // infinity becomes null.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0F, "0.0"},
        {100.0F, "100.0"},
        {-1.0F, "-1.0"},
        {45.3F, "45.3"},
        {0.1F, "0.1"},
        {99.9F, "99.9"},
        {1e20F, "1e20"},
        {1.5e-7F, "1.5e-7"},
        {12345.678F, "12345.678"},
        {INFINITY, "null"},
        // Shortest digits also where the float's exact value has more of them; the plain form
        // runs from 1e-6 up to 13 integer digits, as single-precision JSON writers print it.
        {1e12F, "1000000000000.0"},
        {123456792.0F, "123456790.0"},
        {1e13F, "1e13"},
        {1.5e13F, "1.5e13"},
        {1e-6F, "0.000001"},
        {1e-5F, "0.00001"},
        {1e-7F, "1e-7"},
        {-0.0F, "-0.0"},
        {0.001234F, "0.001234"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(float_json_text(value), text) << value;
        // Every text except null must parse back to exactly the input, which shows the digits are
        // enough.
        if (text != "null") {
            EXPECT_EQ(std::stof(text), value);
        }
    }
}

}  // namespace
}  // namespace vantrel
