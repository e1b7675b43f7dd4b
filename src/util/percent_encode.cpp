/*
 * Percent-encodes text as one address path segment, keeping only unreserved ASCII bytes and
 * encoding every byte of a "." or ".." segment.
 */
#include "util/percent_encode.hpp"

namespace vantrel {

namespace {

bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percent_encode_path_segment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // For a dot segment even the dots are encoded, so ".." becomes "%2E%2E".
    const bool dot_segment = text == "." || text == "..";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (is_unreserved(c) && !dot_segment) {
            out += c;
            continue;
        }
        // The unsigned cast lets bytes at or above 0x80 index the table by high and low nibble; é
        // (C3 A9) becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

}  // namespace vantrel
