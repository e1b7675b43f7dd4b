/*
 * Computes SHA-256 with libsodium and finds an asset's digest in a release checksum file.
 * find_sha256 walks the text line by line and takes the first blank-separated word as the digest,
 * keeping only 64-hex-digit words. It strips a leading "*" and any folders from the name, and
 * returns the lower-cased digest of the first line naming the asset.
 */
#include "services/checksum.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "util/ascii_case.hpp"

namespace vantrel {

namespace {

bool is_blank(char c) {
    // '\n' is not a blank here, because it separates the lines.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool is_sha256_hex(std::string_view s) {
    // The cast to unsigned keeps bytes above 0x7F from reaching isxdigit as negative values.
    return s.size() == 64 &&
           std::ranges::all_of(s, [](char c) { return std::isxdigit(static_cast<uint8_t>(c)); });
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    // Initialisation only picks the fastest code; hashing is correct either way.
    [[maybe_unused]] static const int sodium_ready = sodium_init();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    // sodium_bin2hex writes a terminating NUL, so 32 digest bytes need 65 characters; pop_back
    // then drops the NUL.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::optional<std::string> find_sha256(std::string_view checksum_file, std::string_view asset) {
    std::optional<std::string> bare;
    size_t digests = 0;
    while (!checksum_file.empty()) {
        const size_t end = checksum_file.find('\n');
        std::string_view line = trim_blanks(checksum_file.substr(0, end));
        // A last line with no newline is consumed whole, ending the loop.
        checksum_file.remove_prefix(end == std::string_view::npos ? checksum_file.size() : end + 1);

        const size_t gap = line.find_first_of(" \t");
        const std::string_view digest = line.substr(0, gap);
        // Lines whose first word is not a digest, such as headers or signatures, are skipped and
        // not counted.
        if (!is_sha256_hex(digest)) {
            continue;
        }
        ++digests;
        // For example, "AB12…  *target/release/tool.tar.xz" gives the name "tool.tar.xz", and the
        // digest is returned lower-cased as "ab12…".
        std::string_view name =
            gap == std::string_view::npos ? std::string_view{} : trim_blanks(line.substr(gap));
        if (name.starts_with('*')) {
            name.remove_prefix(1);
        }
        // Some releases hash the file from their build folder ("target/release/<asset>").
        if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        if (name == asset) {
            return ascii_lower(digest);
        }
        if (name.empty()) {
            // A line with only a digest is kept aside; it is returned only if no other digest line
            // exists.
            bare = ascii_lower(digest);
        }
    }
    // A bare digest only stands for the asset when it is the file's one and only entry.
    return digests == 1 ? bare : std::nullopt;
}

}  // namespace vantrel
