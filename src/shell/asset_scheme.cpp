/*
 * Serves the embedded assets to the web view on the application's own scheme.
 * register_asset_scheme passes the asset table to WebKit as callback data and marks the scheme
 * secure and CORS-enabled. serve answers each request from that table: a 200 response with the
 * body, its type and its length, or a not-found error.
 */
#include "shell/asset_scheme.hpp"

#include <string>

#include "shell/origin.hpp"

namespace vantrel::shell {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto& assets = *static_cast<const context::AssetTable*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<context::ServedAsset> asset;
    // Only addresses of the application's own origin are looked up; a request without a path is
    // served as "/".
    if (uri != nullptr && is_app_uri(uri)) {
        const char* path = webkit_uri_scheme_request_get_path(request);
        asset = assets.resolve(path != nullptr ? path : "/");
    }
    if (!asset) {
        g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s",
                                              uri != nullptr ? uri : "");
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    const std::string type(asset->content_type);
    // The size is read before the body is moved out. The heap string lives until the GBytes free
    // function deletes it, so the stream never reads freed memory.
    const gsize size = asset->body.size();
    auto* body = new std::string(std::move(asset->body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        body->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // fetch() reads the type from the headers, not from the response's own content type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web, const context::AssetTable& assets) {
    const std::string scheme(kAssetScheme);
    // No destroy notify is given, so the table is never released here; the cast only fits the
    // gpointer parameter.
    webkit_web_context_register_uri_scheme(web, scheme.c_str(), &serve,
                                           const_cast<context::AssetTable*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace vantrel::shell
