#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Strict readers for single JSON values. Their error texts are the reader's own words, shown
// to the page inside "invalid args ..." rejections and in log warnings, so keep them stable.
// nlohmann's get<T>() would not do: it converts 4.0 to 4 and -1 to a huge unsigned number, and
// its exceptions speak its own words.
namespace vantrel::json_read {

template <class T>
using Read = std::expected<T, std::string>;

// "integer `5`", "string \"a\"", "floating point `1.5`", "boolean `true`", "null", "map",
// "sequence"
std::string describe(const nlohmann::json& value);

// "invalid type: <describe>, expected <expected>"
std::string invalid_type(const nlohmann::json& value, std::string_view expected);
std::string missing_field(std::string_view key);    // "missing field `key`"
std::string duplicate_field(std::string_view key);  // "duplicate field `key`"

Read<std::string> read_string(const nlohmann::json& value);
Read<bool> read_bool(const nlohmann::json& value);
// Only integers in range: no floats (not even 4.0), no negatives, no strings.
Read<uint32_t> read_u32(const nlohmann::json& value);
Read<uint64_t> read_u64(const nlohmann::json& value);

// The member `key` of `value` when `value` is an object that has it, else null.
const nlohmann::json* member(const nlohmann::json& value, std::string_view key);

// Lenient readers for outside answers, where a value of the wrong type counts as absent:
// the string `value` points to, else nothing (also for null)...
std::optional<std::string> string_value(const nlohmann::json* value);
// ...and the member `key` of `value` when it is a string, else nothing.
std::optional<std::string> string_member(const nlohmann::json& value, std::string_view key);

}  // namespace vantrel::json_read
