#include "models/download.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "util/json_record.hpp"
#include "util/json_string.hpp"

namespace vantrel {

using nlohmann::json;

namespace {

// Table order is the array form's element order. The std::optional fields may be absent or null.
constexpr json_record::Field<DownloadRequest> kFields[] = {
    {"id", &DownloadRequest::id},
    {"url", &DownloadRequest::url},
    {"media_type", &DownloadRequest::media_type},
    {"format", &DownloadRequest::format},
    {"quality", &DownloadRequest::quality},
    {"download_dir", &DownloadRequest::download_dir},
    {"clip_start", &DownloadRequest::clip_start},
    {"clip_end", &DownloadRequest::clip_end},
    {"embed_subtitles", &DownloadRequest::embed_subtitles},
    {"embed_thumbnail", &DownloadRequest::embed_thumbnail},
    {"concurrent_fragments", &DownloadRequest::concurrent_fragments},
    {"sponsorblock", &DownloadRequest::sponsorblock},
    {"playlist_start", &DownloadRequest::playlist_start},
    {"playlist_end", &DownloadRequest::playlist_end},
};
constexpr auto kRecord = json_record::record_fields("DownloadRequest", kFields);

}  // namespace

std::expected<DownloadRequest, std::string> download_request_from_json(const json& value) {
    return json_record::read_record(value, "", kRecord, json_record::Source());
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
