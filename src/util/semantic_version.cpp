/*
 * Parses and prints three-part release numbers. Parsing splits the text at its first two dots, and
 * each part must be a canonical decimal that fits an unsigned.
 */
#include "util/semantic_version.hpp"

#include <charconv>

#include <fmt/format.h>

namespace vantrel {

namespace {

bool read_number(std::string_view text, unsigned& out) {
    // An empty part or a leading zero is refused, so "1..2" and "01.2.3" fail, while "0" alone is
    // allowed.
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

std::string to_string(const SemanticVersion& version) {
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

}  // namespace vantrel
