#include "context/app_context.hpp"

#include <charconv>

#include <glib.h>

#include "context/identity.hpp"

namespace vantrel::context {

namespace {

bool read_number(std::string_view text, unsigned& out) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    const auto first = text.find('.');
    const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos || !read_number(text.substr(0, first), version.major) ||
        !read_number(text.substr(first + 1, second - first - 1), version.minor) ||
        !read_number(text.substr(second + 1), version.patch)) {
        return fail(AppError::invalid_input("not a semantic version: " + std::string(text)));
    }
    return version;
}

Result<UpdaterSettings> make_updater_settings(std::string endpoint, std::string pubkey) {
    if (!endpoint.starts_with("https://")) {
        return fail(AppError::invalid_input("updater endpoint is not HTTPS: " + endpoint));
    }
    if (!pubkey.empty()) {
        gsize length = 0;
        guchar* decoded = g_base64_decode(pubkey.c_str(), &length);
        const std::string text(reinterpret_cast<const char*>(decoded), length);
        g_free(decoded);
        const auto newline = text.find('\n');
        if (newline == std::string::npos || !text.starts_with("untrusted comment:") ||
            newline + 1 >= text.size()) {
            return fail(AppError::invalid_input("updater public key is not a minisign key"));
        }
    }
    return UpdaterSettings{{std::move(endpoint)}, std::move(pubkey)};
}

Result<AppContext> build_app_context() {
    auto version = parse_semantic_version(kVersionText);
    if (!version) {
        return fail(version.error());
    }
    auto updater = make_updater_settings(VANTREL_UPDATER_ENDPOINT, VANTREL_UPDATER_PUBKEY);
    if (!updater) {
        return fail(updater.error());
    }
    AssetTable assets(embedded_assets());
    if (assets.find("/" + std::string(kMainWindow.page)) == nullptr) {
        return fail(
            AppError::not_found("the embedded page has no " + std::string(kMainWindow.page)));
    }
    return AppContext{*version, kMainWindow, default_permissions(), std::move(*updater), assets};
}

}  // namespace vantrel::context
