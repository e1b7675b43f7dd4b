#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_read.hpp"
#include "util/json_text.hpp"

// Reading records (settings, history entries) in their object or array form with one set of
// rules, whether they come from a file's text or from an already parsed value. The library's
// from_json would take the last of two equal keys, know only the object form and word errors
// its own way; these readers refuse a repeated key, take the array form too, and name the line
// and column of a fault in the texts the log and the page show.
namespace vantrel::json_record {

using json_read::Read;

// Where the values came from: text (positions known, repeated keys seen) or a parsed value.
class Source {
  public:
    Source() = default;
    explicit Source(const json_text::Document& doc) : doc_(&doc) {}

    // `message`, followed by " at line L column C" when the value came from text.
    std::string at(const std::string& pointer, std::string message) const;
    // When the member's key appeared a second time: " at line L column C" of the repeat.
    std::optional<std::string> repeated(const std::string& pointer) const;

  private:
    const json_text::Document* doc_ = nullptr;
};

struct Member {
    const nlohmann::json* value = nullptr;  // null when the member is absent
    std::string pointer;
};

// The record's members in `keys` order. Object form: keys matched byte for byte, other keys
// skipped, a key given twice refused. Array form: `min_len` to keys.size() values by position.
Read<std::vector<Member>> members(const nlohmann::json& value, const std::string& pointer,
                                  std::span<const std::string_view> keys, size_t min_len,
                                  std::string_view record_name, const Source& source);

// Reads a present member with one of the json_read readers, placing its error in the text.
template <class Reader>
auto read_member(const Member& member, Reader&& reader, const Source& source)
    -> decltype(reader(*member.value)) {
    auto value = reader(*member.value);
    if (!value) {
        return std::unexpected(source.at(member.pointer, std::move(value.error())));
    }
    return value;
}

// Reads a record (or list) from text with `read(value, source)`: first without positions, which
// is fast; only when that refuses, or the text repeats a key somewhere, the text is parsed again
// with positions so that the same rules decide and the error can name the line and column.
template <class Reader>
auto read_text(std::string_view text, Reader&& read)
    -> decltype(read(std::declval<const nlohmann::json&>(), std::declval<const Source&>())) {
    auto quick = json_text::parse(text, false);
    if (!quick) {
        return std::unexpected(std::move(quick.error()));
    }
    if (!quick->any_repeats) {
        if (auto record = read(quick->value, Source())) {
            return record;
        }
    }
    auto located = json_text::parse(text, true);
    if (!located) {
        return std::unexpected(std::move(located.error()));
    }
    return read(located->value, Source(*located));
}

}  // namespace vantrel::json_record
