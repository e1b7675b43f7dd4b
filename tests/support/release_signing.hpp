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

}  // namespace vantrel::testing
