/*
 * Implements the Source lookups and the member matcher that read_record uses. Source appends a
 * line-and-column suffix only when it holds a located document that recorded the pointer. Without
 * a document it returns messages unchanged and never reports a repeat. members turns either record
 * form into a vector of Member in keys order, leaving the slots of absent members null.
 */
#include "util/json_record.hpp"

#include <fmt/format.h>

namespace vantrel::json_record {

std::string Source::at(const std::string& pointer, std::string message) const {
    if (doc_ != nullptr) {
        if (auto it = doc_->ends.find(pointer); it != doc_->ends.end()) {
            message += json_text::position_text(doc_->text, it->second);
        }
    }
    return message;
}

std::optional<std::string> Source::repeated(const std::string& pointer) const {
    if (doc_ != nullptr) {
        if (auto it = doc_->repeats.find(pointer); it != doc_->repeats.end()) {
            return json_text::position_text(doc_->text, it->second);
        }
    }
    return std::nullopt;
}

Read<std::vector<Member>> members(const nlohmann::json& value, const std::string& pointer,
                                  std::span<const std::string_view> keys, size_t min_len,
                                  std::string_view record_name, const Source& source) {
    std::vector<Member> found(keys.size());
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& key = it.key();
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] != key) {
                    continue;
                }
                std::string member_pointer = json_text::child_pointer(pointer, key);
                // Repeats are looked up in the located document, not in `value`, because a parsed
                // object keeps only one of two equal keys.
                if (auto again = source.repeated(member_pointer)) {
                    return std::unexpected(json_read::duplicate_field(key) + *again);
                }
                found[i] = {&*it, std::move(member_pointer)};
                break;
            }
        }
        return found;
    }
    if (value.is_array()) {
        const size_t n = value.size();
        // With keys a, b, c and min_len 2, [1] is too short and [1,2,3,4] too long. [1,2] fills a
        // and b with pointers "/0" and "/1" under the parent and leaves c null.
        if (n < min_len) {
            return std::unexpected(source.at(
                pointer, fmt::format("invalid length {}, expected struct {} with {} elements", n,
                                     record_name, keys.size())));
        }
        if (n > keys.size()) {
            return std::unexpected(source.at(
                pointer, fmt::format("invalid length {}, expected fewer elements in array", n)));
        }
        for (size_t i = 0; i < n; ++i) {
            found[i] = {&value[i], pointer + "/" + std::to_string(i)};
        }
        return found;
    }
    return std::unexpected(
        source.at(pointer, json_read::invalid_type(value, fmt::format("struct {}", record_name))));
}

}  // namespace vantrel::json_record
