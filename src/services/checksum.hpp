#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Lower-case hex SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// The SHA-256 (lower-case hex) that a release's checksum file lists for `asset`. Reads the
// sha256sum layout, "<hex>  <name>" per line ("*" binary marker allowed; a name with folders is
// matched by its last component), and a file that holds one bare digest for a single asset.
// None when the asset is not listed.
std::optional<std::string> find_sha256(std::string_view checksum_file, std::string_view asset);

}  // namespace vantrel
