/*
 * Assembles the start-up context from build-time values. It parses the version text, checks the
 * updater's endpoint and key, and confirms that the embedded page is present, then returns
 * everything bundled together. The first failure stops the build and is returned as it is.
 */
#include "context/app_context.hpp"

#include <glib.h>

#include "context/identity.hpp"
#include "update/release_manifest.hpp"

namespace vantrel::context {

Result<UpdaterSettings> make_updater_settings(std::string endpoint, std::string pubkey,
                                              bool allow_loopback_http) {
    // An empty endpoint means none was set, and it skips the address check.
    if (!endpoint.empty() && !update::update_address_allowed(endpoint, allow_loopback_http)) {
        return fail(AppError::invalid_input("updater endpoint is not HTTPS: " + endpoint));
    }
    if (!pubkey.empty()) {
        gsize length = 0;
        // The decoded text must start with "untrusted comment:", contain a newline, and have at
        // least one character after it. g_autofree releases the decoded buffer.
        g_autofree guchar* decoded = g_base64_decode(pubkey.c_str(), &length);
        const std::string text(reinterpret_cast<const char*>(decoded), length);
        const auto newline = text.find('\n');
        if (newline == std::string::npos || !text.starts_with("untrusted comment:") ||
            newline + 1 >= text.size()) {
            return fail(AppError::invalid_input("updater public key is not a minisign key"));
        }
    }
    return UpdaterSettings{std::move(endpoint), std::move(pubkey), allow_loopback_http};
}

Result<AppContext> build_app_context() {
    auto version = parse_semantic_version(kVersionText);
    if (!version) {
        return fail(version.error());
    }
    auto build = updater_build_settings();
    auto updater =
        make_updater_settings(std::move(build.endpoint), std::move(build.pubkey), build.test_build);
    if (!updater) {
        return fail(updater.error());
    }
    AssetTable assets(embedded_assets());
    // The window's page is looked up under its key with a leading "/", since asset keys begin with
    // "/".
    if (assets.find("/" + std::string(kMainWindow.page)) == nullptr) {
        return fail(
            AppError::not_found("the embedded page has no " + std::string(kMainWindow.page)));
    }
    return AppContext{*version,
                      kMainWindow,
                      default_permissions(),
                      std::move(*updater),
                      ServiceAddresses{kick_base_url_build_setting()},
                      assets};
}

}  // namespace vantrel::context
