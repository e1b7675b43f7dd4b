#include "models/download.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/json_read.hpp"
#include "util/json_string.hpp"

namespace vantrel {

namespace jr = json_read;
using nlohmann::json;

namespace {

constexpr std::string_view kExpected = "struct DownloadRequest";
constexpr size_t kFieldCount = 14;
constexpr std::array<std::string_view, kFieldCount> kFields = {
    "id",
    "url",
    "media_type",
    "format",
    "quality",
    "download_dir",
    "clip_start",
    "clip_end",
    "embed_subtitles",
    "embed_thumbnail",
    "concurrent_fragments",
    "sponsorblock",
    "playlist_start",
    "playlist_end",
};
constexpr size_t kRequiredCount = 5;

template <class T, class Reader>
std::expected<void, std::string> read_optional(const json& value, std::optional<T>& out,
                                               Reader reader) {
    if (value.is_null()) {
        out.reset();
        return {};
    }
    auto read = reader(value);
    if (!read) {
        return std::unexpected(read.error());
    }
    out = std::move(*read);
    return {};
}

// Reads field number `index` of the table into `request`.
std::expected<void, std::string> read_field(size_t index, const json& value,
                                            DownloadRequest& request) {
    auto required = [&value](std::string& out) -> std::expected<void, std::string> {
        auto read = jr::read_string(value);
        if (!read) {
            return std::unexpected(read.error());
        }
        out = std::move(*read);
        return {};
    };
    switch (index) {
        case 0:
            return required(request.id);
        case 1:
            return required(request.url);
        case 2:
            return required(request.media_type);
        case 3:
            return required(request.format);
        case 4:
            return required(request.quality);
        case 5:
            return read_optional(value, request.download_dir, jr::read_string);
        case 6:
            return read_optional(value, request.clip_start, jr::read_string);
        case 7:
            return read_optional(value, request.clip_end, jr::read_string);
        case 8:
            return read_optional(value, request.embed_subtitles, jr::read_bool);
        case 9:
            return read_optional(value, request.embed_thumbnail, jr::read_bool);
        case 10:
            return read_optional(value, request.concurrent_fragments, jr::read_u32);
        case 11:
            return read_optional(value, request.sponsorblock, jr::read_bool);
        case 12:
            return read_optional(value, request.playlist_start, jr::read_u32);
        case 13:
            return read_optional(value, request.playlist_end, jr::read_u32);
        default:
            return {};
    }
}

std::expected<DownloadRequest, std::string> from_object(const json& value) {
    DownloadRequest request;
    std::array<bool, kRequiredCount> seen{};
    for (size_t i = 0; i < kFieldCount; ++i) {
        const auto it = value.find(kFields[i]);
        if (it == value.end()) {
            continue;
        }
        if (auto read = read_field(i, *it, request); !read) {
            return std::unexpected(read.error());
        }
        if (i < kRequiredCount) {
            seen[i] = true;
        }
    }
    for (size_t i = 0; i < kRequiredCount; ++i) {
        if (!seen[i]) {
            return std::unexpected(jr::missing_field(kFields[i]));
        }
    }
    return request;
}

std::expected<DownloadRequest, std::string> from_array(const json& value) {
    DownloadRequest request;
    const size_t present = std::min(value.size(), kFieldCount);
    for (size_t i = 0; i < present; ++i) {
        if (auto read = read_field(i, value[i], request); !read) {
            return std::unexpected(read.error());
        }
    }
    if (value.size() < kFieldCount) {
        return std::unexpected(fmt::format("invalid length {}, expected {} with {} elements",
                                           value.size(), kExpected, kFieldCount));
    }
    if (value.size() > kFieldCount) {
        return std::unexpected(
            fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    }
    return request;
}

}  // namespace

std::expected<DownloadRequest, std::string> download_request_from_json(const json& value) {
    if (value.is_object()) {
        return from_object(value);
    }
    if (value.is_array()) {
        return from_array(value);
    }
    return std::unexpected(jr::invalid_type(value, kExpected));
}

std::string float_json_text(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    if (value == 0.0F) {
        return std::signbit(value) ? "-0.0" : "0.0";
    }
    // The shortest round-trip digits come from the scientific form ("-d.ddde+XX"); the fixed
    // form would spell out every digit of a large float's exact value (1e12 as 999999995904).
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::scientific);
    std::string_view sci(buffer.data(), ec == std::errc() ? end : buffer.data());
    std::string out;
    if (sci.starts_with('-')) {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t e = sci.find('e');
    std::string digits(sci.substr(0, 1));
    if (e > 2) {
        digits += sci.substr(2, e - 2);
    }
    std::string_view exponent_text = sci.substr(e + 1);
    if (exponent_text.starts_with('+')) {
        exponent_text.remove_prefix(1);
    }
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // Laid out as single-precision JSON writers do: plain from 1e-6 up to 13 integer digits,
    // else "1e13" / "1.5e-7". kk is the position of the decimal point after the first digit.
    const int length = static_cast<int>(digits.size());
    const int kk = exponent + 1;
    if (kk >= length && kk <= 13) {
        out += digits;
        out.append(static_cast<size_t>(kk - length), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 13) {
        out += digits.substr(0, static_cast<size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<size_t>(kk));
    } else if (kk > -6 && kk <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits.front();
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(exponent);
    }
    return out;
}

// Written by hand rather than through a JSON value: these two payloads go out for every output
// line of a download, and the float must not be widened to a double (45.3 would read
// 45.29999923706055).
std::string download_progress_json_text(const DownloadProgress& p) {
    std::string out;
    out.reserve(160 + p.id.size());
    const auto field = [&out](std::string_view key, std::string_view value) {
        out += ",\"";
        out += key;
        out += "\":";
        append_json_string(out, value);
    };
    out += "{\"id\":";
    append_json_string(out, p.id);
    out += ",\"percent\":";
    out += float_json_text(p.percent);
    field("speed", p.speed);
    field("downloaded_bytes", p.downloaded_bytes);
    field("total_bytes", p.total_bytes);
    field("eta", p.eta);
    field("status", p.status);
    if (p.message) {
        field("message", *p.message);
    } else {
        out += ",\"message\":null";
    }
    out += '}';
    return out;
}

std::string log_message_json_text(const LogMessage& m) {
    std::string out;
    out.reserve(40 + m.id.size() + m.text.size());
    out += "{\"id\":";
    append_json_string(out, m.id);
    out += ",\"level\":";
    append_json_string(out, m.level);
    out += ",\"text\":";
    append_json_string(out, m.text);
    out += '}';
    return out;
}

}  // namespace vantrel
