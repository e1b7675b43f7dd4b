#include "context/assets.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::context {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
    size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// A small table shaped like the generated one: keys sorted, bytes compressed.
class AssetTableTest : public ::testing::Test {
  protected:
    void add(std::string key, std::string body) {
        keys_.push_back(std::move(key));
        bodies_.push_back(std::move(body));
    }
    AssetTable build() {
        for (size_t i = 0; i < keys_.size(); ++i) {
            data_.push_back(compress(bodies_[i]));
        }
        for (size_t i = 0; i < keys_.size(); ++i) {
            records_.push_back({keys_[i], data_[i], bodies_[i].size()});
        }
        std::ranges::sort(records_, {}, &EmbeddedAsset::key);
        return AssetTable(records_);
    }

    std::vector<std::string> keys_;
    std::vector<std::string> bodies_;
    std::vector<std::vector<unsigned char>> data_;
    std::vector<EmbeddedAsset> records_;
};

TEST_F(AssetTableTest, ResolvesByExactKeyThenTheFallbacks) {
    add("/index.html", "<main>");
    add("/about.html", "<about>");
    add("/docs/index.html", "<docs>");
    add("/assets/app-1a2b.js", "console.log(1)");
    add("/logo.png", std::string("\x89PNG\0\1", 6));
    const AssetTable table = build();

    struct Case {
        std::string path;
        std::string key;
        std::string type;
    };
    const std::vector<Case> cases = {
        {"/index.html", "/index.html", "text/html; charset=utf-8"},
        {"/assets/app-1a2b.js", "/assets/app-1a2b.js", "text/javascript; charset=utf-8"},
        {"/logo.png", "/logo.png", "image/png"},
        {"/about", "/about.html", "text/html; charset=utf-8"},
        {"/docs", "/docs/index.html", "text/html; charset=utf-8"},
        {"/docs/", "/docs/index.html", "text/html; charset=utf-8"},
        {"/", "/index.html", "text/html; charset=utf-8"},
        {"", "/index.html", "text/html; charset=utf-8"},
        {"/missing/deep/path.js", "/index.html", "text/html; charset=utf-8"},
        {"/INDEX.HTML", "/index.html", "text/html; charset=utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto served = table.resolve(c.path);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->key, c.key);
        EXPECT_EQ(served->content_type, c.type);
    }
    EXPECT_EQ(table.resolve("/logo.png")->body, std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(table.resolve("/about")->body, "<about>");
}

TEST_F(AssetTableTest, DamagedOrMissingDocumentServesNothing) {
    add("/index.html", "<main>");
    AssetTable table = build();
    records_[0].size = 3;  // the stream holds more than the record says
    EXPECT_FALSE(table.resolve("/index.html"));

    std::vector<EmbeddedAsset> none;
    EXPECT_FALSE(AssetTable(none).resolve("/"));
}

TEST(EmbeddedAssets, TableIsSortedAndHoldsThePage) {
    const auto records = embedded_assets();
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(std::ranges::is_sorted(records, {}, &EmbeddedAsset::key));
    EXPECT_EQ(std::ranges::adjacent_find(records, {}, &EmbeddedAsset::key), records.end());
    for (const EmbeddedAsset& asset : records) {
        SCOPED_TRACE(std::string(asset.key));
        EXPECT_TRUE(asset.key.starts_with("/"));
        EXPECT_TRUE(brotli_decompress(asset.compressed, asset.size));
    }
    const AssetTable table(records);
    auto page = table.resolve("/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
    // The logo: 512 x 512 for the document's icon and the window icons, 56 x 56 for the title
    // bar; 8 bits per channel, RGBA (colour type 6).
    for (const auto& [key, size] : {std::pair{"/logo.png", 512u}, std::pair{"/logo-56.png", 56u}}) {
        SCOPED_TRACE(key);
        auto logo = table.resolve(key);
        ASSERT_TRUE(logo);
        ASSERT_EQ(logo->key, key);
        ASSERT_GT(logo->body.size(), 26u);
        EXPECT_EQ(logo->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        const auto be32 = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) {
                v = (v << 8) | static_cast<unsigned char>(logo->body[at + i]);
            }
            return v;
        };
        EXPECT_EQ(logo->body.substr(12, 4), "IHDR");
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
        EXPECT_EQ(logo->body[24], 8);
        EXPECT_EQ(logo->body[25], 6);
    }
}

TEST(EmbeddedAssets, HoldsThePageItsScriptItsStylesheetAndTheLogo) {
    const auto records = embedded_assets();
    ASSERT_EQ(records.size(), 5u);
    std::string script;
    std::string stylesheet;
    for (const EmbeddedAsset& asset : records) {
        if (asset.key.starts_with("/assets/") && asset.key.ends_with(".js")) {
            script = asset.key;
        } else if (asset.key.starts_with("/assets/") && asset.key.ends_with(".css")) {
            stylesheet = asset.key;
        }
    }
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(stylesheet.empty());
    EXPECT_EQ(records[0].key, script < stylesheet ? script : stylesheet);
    EXPECT_EQ(records[2].key, "/index.html");
    EXPECT_EQ(records[3].key, "/logo-56.png");  // the title bar's, drawn at 28 pixels
    EXPECT_EQ(records[4].key, "/logo.png");

    // The document names both by their built names; each is served with its own type.
    const AssetTable table(records);
    const std::string page = table.resolve("/index.html")->body;
    EXPECT_NE(page.find("<html lang=\"tr\" class=\"dark\">"), std::string::npos);
    EXPECT_NE(page.find("type=\"module\" crossorigin src=\"" + script + "\""), std::string::npos);
    EXPECT_NE(page.find("href=\"" + stylesheet + "\""), std::string::npos);
    EXPECT_NE(page.find("<div id=\"root\""), std::string::npos);
    EXPECT_EQ(table.resolve(script)->content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(table.resolve(stylesheet)->content_type, "text/css; charset=utf-8");
}

}  // namespace
}  // namespace vantrel::context
