/*
 * Turns the update server's JSON manifest into an offer for this platform and decides which
 * addresses the updater may fetch. read_manifest bounds the nesting, parses without exceptions and
 * reads the version first. When that version is not newer it returns no offer before any platform
 * data is looked at. String fields go through one helper that treats absent and null alike but
 * rejects other non-strings. comment_names_version is a separate check, used on a verified
 * signature comment.
 */
#include "update/release_manifest.hpp"

#include <nlohmann/json.hpp>

#include "util/ascii_case.hpp"
#include "util/json_depth.hpp"
#include "util/json_read.hpp"

namespace vantrel::update {

namespace {

using nlohmann::json;

AppError unusable(std::string why) {
    return AppError::invalid_input("güncelleme bildirimi kullanılamıyor: " + std::move(why));
}

bool is_loopback_http(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!starts_with_ignoring_ascii_case(url, kScheme)) {
        return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    if (host.starts_with("[")) {
        // npos + 1 wraps to 0, so a "[" with no "]" leaves an empty host that matches none of the
        // names.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

bool update_address_allowed(std::string_view url, bool allow_loopback_http) {
    if (url.starts_with("https://") && url.size() > 8) {
        return true;
    }
    return allow_loopback_http && is_loopback_http(url);
}

Result<std::optional<UpdateOffer>> read_manifest(std::string_view text,
                                                 const SemanticVersion& current,
                                                 bool allow_loopback_http) {
    // Depth is checked on the raw text before parsing, so a deeply nested document is refused
    // without being parsed at all.
    if (!json_nesting_within(text, 32)) {
        return fail(unusable("iç içe çok derin"));
    }
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail(unusable("bir JSON nesnesi değil"));
    }
    const auto text_member = [&](const json& object,
                                 std::string_view key) -> Result<std::optional<std::string>> {
        const json* value = json_read::member(object, key);
        if (value == nullptr || value->is_null()) {
            return std::optional<std::string>();
        }
        auto read = json_read::read_string(*value);
        if (!read) {
            return fail(unusable("\"" + std::string(key) + "\": " + read.error()));
        }
        return std::optional<std::string>(std::move(*read));
    };

    auto version_text = text_member(doc, "version");
    if (!version_text) {
        return fail(version_text.error());
    }
    if (!*version_text) {
        return fail(unusable("sürüm yok"));
    }
    const auto version = parse_semantic_version(**version_text);
    if (!version) {
        return fail(unusable("sürüm okunamadı: " + **version_text));
    }
    // A version equal to the running one gives no offer either.
    if (*version <= current) {
        return std::optional<UpdateOffer>();
    }

    const json* platforms = json_read::member(doc, "platforms");
    const json* entry = platforms != nullptr ? json_read::member(*platforms, kPlatform) : nullptr;
    if (entry == nullptr || !entry->is_object()) {
        return fail(unusable("bu platform için (" + std::string(kPlatform) + ") dosya yok"));
    }
    auto url = text_member(*entry, "url");
    if (!url) {
        return fail(url.error());
    }
    auto signature = text_member(*entry, "signature");
    if (!signature) {
        return fail(signature.error());
    }
    if (!*url || !*signature) {
        return fail(unusable("platform kaydında adres ya da imza yok"));
    }
    if (!update_address_allowed(**url, allow_loopback_http)) {
        return fail(unusable("indirme adresi HTTPS değil: " + **url));
    }
    auto notes = text_member(doc, "notes");
    if (!notes) {
        return fail(notes.error());
    }
    auto date = text_member(doc, "pub_date");
    if (!date) {
        return fail(date.error());
    }
    return UpdateOffer{
        .version = std::move(**version_text),
        .current_version = to_string(current),
        .notes = notes->value_or(""),
        .date = date->value_or(""),
        .url = std::move(**url),
        .signature = std::move(**signature),
    };
}

bool comment_names_version(std::string_view comment, std::string_view version) {
    if (version.empty()) {
        return false;
    }
    const auto part_of_version = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    // Every occurrence is tried, so a rejected early match does not hide a later whole one. For
    // "3.7.0" in "13.7.0 vantrel 3.7.0", the hit at 1 follows "1" and fails, and the next hit
    // passes.
    for (size_t at = comment.find(version); at != std::string_view::npos;
         at = comment.find(version, at + 1)) {
        const size_t end = at + version.size();
        if ((at == 0 || !part_of_version(comment[at - 1])) &&
            (end == comment.size() || !part_of_version(comment[end]))) {
            return true;
        }
    }
    return false;
}

}  // namespace vantrel::update
