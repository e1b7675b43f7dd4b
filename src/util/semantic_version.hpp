#pragma once

// Release numbers of the program, compared for the updater. Three numbers and nothing else:
// the update manifest carries no pre-release or build parts, so no library is needed.

#include <compare>
#include <string>
#include <string_view>

#include "error.hpp"

namespace vantrel {

// A release number, compared field by field as numbers ("3.10.0" is newer than "3.9.0").
struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;

    auto operator<=>(const SemanticVersion&) const = default;
};

// "MAJOR.MINOR.PATCH" with decimal numbers and nothing else.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

std::string to_string(const SemanticVersion& version);

}  // namespace vantrel
