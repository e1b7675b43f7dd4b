#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::context {

// One page file embedded at build time: its key ("/" + path under the page's build output),
// its bytes compressed with brotli, and its size once decompressed.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const unsigned char> compressed;
    std::size_t size;
};

// The generated table, sorted by key.
std::span<const EmbeddedAsset> embedded_assets();

// A served asset: the key that matched, its content type and its decompressed bytes.
struct ServedAsset {
    std::string key;
    std::string_view content_type;
    std::string body;
};

class AssetTable {
  public:
    explicit AssetTable(std::span<const EmbeddedAsset> records) : records_(records) {}

    // Exact key, then path + ".html", then path + "/index.html", then "/index.html".
    // Empty only when even the document is missing or cannot be decompressed.
    std::optional<ServedAsset> resolve(std::string_view path) const;

    const EmbeddedAsset* find(std::string_view key) const;
    std::span<const EmbeddedAsset> records() const { return records_; }

  private:
    std::span<const EmbeddedAsset> records_;
};

// The bytes of a brotli stream that decompresses to exactly `size` bytes; empty on damage.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed,
                                             std::size_t size);

// The content type served for a key, by its extension.
std::string_view content_type_for(std::string_view key);

}  // namespace vantrel::context
