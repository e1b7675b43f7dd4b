#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Signing a release the way its maker does, with Debian's minisign (keys without a password).
namespace vantrel::testing {

// Makes `<folder>/<name>.pub` and `<folder>/<name>.key`; false when minisign failed.
bool make_minisign_key(const std::filesystem::path& folder, const std::string& name);

// Writes `<file>.minisig` with the secret key `<folder>/<name>.key` and `trusted_comment`;
// `legacy` signs the file itself (-l) instead of its BLAKE2b-512 hash.
bool minisign_file(const std::filesystem::path& file, const std::filesystem::path& folder,
                   const std::string& name, const std::string& trusted_comment,
                   bool legacy = false);

// The updater's form of a public key: Base64 of the `.pub` file's text.
std::string updater_public_key(const std::filesystem::path& folder, const std::string& name);

std::string base64(std::string_view bytes);

// What the update window tests offer: `test_build` copied to `program` (runnable), and the same
// build with its version text made "3.7.0" (same length, so it still runs and its start line
// tells it apart), signed with a key `<folder>/<key>` made here, trusted comment
// "vantrel 3.7.0 linux-x86_64". Empty bytes when a step failed.
struct SignedRelease {
    std::string bytes;
    std::string signature;  // the .minisig text
};
SignedRelease prepare_signed_release(const std::filesystem::path& test_build,
                                     const std::filesystem::path& program,
                                     const std::filesystem::path& folder, const std::string& key);

// The update manifest offering that release for linux-x86_64 at `file_url`.
std::string release_manifest(const std::string& file_url, const std::string& signature);

}  // namespace vantrel::testing
