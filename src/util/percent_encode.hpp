#pragma once

// Putting outside text (a Kick channel name, an id from an answer) into one path segment of an
// address. curl_easy_escape encodes the same bytes but leaves "." and ".." as they are, and
// those would climb out of the segment.

#include <string>
#include <string_view>

namespace vantrel {

// `text` as exactly one path segment of an address: every byte outside the unreserved set
// (letters, digits, "-", ".", "_", "~") becomes %XX, and "." or ".." become %2E forms so
// that they cannot climb out of their place in the path.
std::string percent_encode_path_segment(std::string_view text);

}  // namespace vantrel
