#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"

// Detached minisign signatures, checked with libsodium (Ed25519, and BLAKE2b-512 for the
// prehashed form). Only verification: signing is the release maker's job (the minisign tool).
namespace vantrel::update {

using KeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": signs BLAKE2b-512 of the file; "Ed" (legacy): the file itself
    KeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;                 // the text after "trusted comment: "
    std::array<uint8_t, 64> global_signature{};  // over signature || trusted comment
};

// The text of a `.pub` file (an "untrusted comment:" line, then the key line), or the key line
// alone.
Result<MinisignPublicKey> parse_public_key(std::string_view text);

// The updater's form of the key: Base64 of the `.pub` file's text.
Result<MinisignPublicKey> decode_updater_public_key(std::string_view base64_text);

// The text of a `.minisig` file: four lines (untrusted comment, signature, trusted comment,
// global signature).
Result<MinisignSignature> parse_signature(std::string_view text);

// Checks that `signature` was made with `key` (matching key ids) and that its trusted comment
// verifies, without the signed file. The comment may be believed only after this.
Result<void> verify_trusted_comment(const MinisignPublicKey& key,
                                    const MinisignSignature& signature);

// Checks `file` against `signature` made with `key`: the key ids match, the file's signature
// verifies, and the trusted comment's global signature verifies. Gives the trusted comment,
// which only now may be believed.
Result<std::string> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                                const std::filesystem::path& file);

}  // namespace vantrel::update
