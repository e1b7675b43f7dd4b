/*
 * Serves the page's embedded, brotli-compressed files. find binary-searches the table, which is
 * sorted by key. resolve tries a fixed list of fallback keys and decompresses the first one found.
 * content_type_for picks a content type from the key's extension. The table only views the
 * embedded records, and bodies are decompressed again on each resolve.
 */
#include "context/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vantrel::context {

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
    // Relies on records_ being sorted by key. lower_bound finds the first key not less than the
    // query, so only an exact match is returned.
    auto it = std::ranges::lower_bound(records_, key, {}, &EmbeddedAsset::key);
    return it != records_.end() && it->key == key ? &*it : nullptr;
}

std::optional<ServedAsset> AssetTable::resolve(std::string_view path) const {
    std::string base(path);
    // Trailing slashes are dropped, so "/docs/" tries "/docs", "/docs.html", "/docs/index.html"
    // and then "/index.html". A bare "/" becomes empty and falls through to the index.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    const std::array<std::string, 4> candidates = {base, base + ".html", base + "/index.html",
                                                   "/index.html"};
    for (const std::string& key : candidates) {
        const EmbeddedAsset* asset = find(key);
        if (asset == nullptr) {
            continue;
        }
        auto body = brotli_decompress(asset->compressed, asset->size);
        // A damaged match ends the search instead of falling through to the next candidate.
        if (!body) {
            return std::nullopt;
        }
        return ServedAsset{key, content_type_for(key), std::move(*body)};
    }
    return std::nullopt;
}

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed,
                                             std::size_t size) {
    std::string out(size, '\0');
    size_t decoded = size;
    const auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded,
                                                reinterpret_cast<uint8_t*>(out.data()));
    // A stream that decodes to fewer bytes than size, or that would need more room than size,
    // counts as damaged.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) {
        return std::nullopt;
    }
    return out;
}

std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    const auto slash = key.rfind('/');
    const auto dot = key.rfind('.');
    // The dot must come after the last slash, so "/a.b/file" has no extension and gets
    // application/octet-stream. Suffix matching is case-sensitive.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view ext = key.substr(dot);
        for (const auto& [suffix, type] : kTypes) {
            if (suffix == ext) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

}  // namespace vantrel::context
