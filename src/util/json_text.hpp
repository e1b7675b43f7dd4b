#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

// Parsing JSON text while remembering where each value ends and which object members were
// given more than once, so that the strict readers can name the line and column of a fault.
// The parsing is nlohmann's own (through its SAX interface); only the bookkeeping is ours,
// because nlohmann 3.11 keeps no positions and keeps the last of two equal keys without a word.
// It can go once the library reports both (3.12's JSON_DIAGNOSTIC_POSITIONS gives positions,
// not repeats).
namespace vantrel::json_text {

struct Document {
    nlohmann::json value;
    std::string_view text;  // the parsed text; must outlive the document
    // JSON pointer of a value -> bytes consumed when the value ended. Kept for the root and
    // the two levels below it only, as deep as the record readers name a fault.
    std::unordered_map<std::string, size_t> ends;
    // JSON pointer of a member whose key appeared again -> bytes consumed at the repeated key.
    std::unordered_map<std::string, size_t> repeats;
    // Whether any object held a key twice (known even when positions were not recorded).
    bool any_repeats = false;
};

// Strict: one JSON value, nothing but whitespace after it. The error is the parser's own text,
// with its line and column. Positions of values (`ends`, `repeats`) are recorded only when
// `locate` is set: they cost more than the parse itself, so readers ask for them only to word
// an error.
std::expected<Document, std::string> parse(std::string_view text, bool locate = true);

// " at line L column C" for the last byte of the first `consumed` bytes of `text`.
std::string position_text(std::string_view text, size_t consumed);

// `parent` + "/" + `key`, with "~" and "/" escaped as in a JSON pointer.
std::string child_pointer(const std::string& parent, std::string_view key);

}  // namespace vantrel::json_text
