/*
 * Builds the fixed wording of type and field errors, and reads single JSON values either strictly
 * into std::expected or leniently into std::optional. describe names a value's kind for
 * invalid_type, which the strict readers use when the kind is wrong. An integer of the right kind
 * but outside the range gets its own "invalid value" wording instead. member returns null for
 * non-objects, so the lenient readers can chain through it without checking the kind first.
 */
#include "util/json_read.hpp"

#include <limits>

#include <fmt/format.h>

#include "util/utf8.hpp"

namespace vantrel::json_read {

using nlohmann::json;

std::string describe(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<int64_t>());
        case json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<uint64_t>());
        case json::value_t::number_float:
            return fmt::format("floating point `{}`", value.get<double>());
        // The prefix is dumped as a JSON string, so quotes and control characters come out escaped
        // and invalid bytes become U+FFFD instead of making dump throw.
        case json::value_t::string:
            // A value of megabytes would be copied whole into error texts, log lines and the
            // diagnostics report: a short prefix shows which value it was.
            return "string " + json(utf8_prefix(value.get_ref<const std::string&>(), 64))
                                   .dump(-1, ' ', false, json::error_handler_t::replace);
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        // Binary and discarded values land here.
        default:
            return "value";
    }
}

std::string invalid_type(const json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

std::string missing_field(std::string_view key) {
    return fmt::format("missing field `{}`", key);
}

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field `{}`", key);
}

Read<std::string> read_string(const json& value) {
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return value.get<std::string>();
}

Read<bool> read_bool(const json& value) {
    if (!value.is_boolean()) {
        return std::unexpected(invalid_type(value, "a boolean"));
    }
    return value.get<bool>();
}

namespace {

// A value built in code holds a non-negative integer as signed; parsed text never does.
bool is_non_negative_integer(const json& value) {
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0);
}

}  // namespace

Read<uint64_t> read_u64(const json& value) {
    // A non-negative integer passes whole. A negative one is named in its own text, e.g. -1 gives
    // "invalid value: integer `-1`, expected u64", while floats and other kinds go to
    // invalid_type.
    if (is_non_negative_integer(value)) {
        return value.get<uint64_t>();
    }
    if (value.is_number_integer()) {
        return std::unexpected(
            fmt::format("invalid value: integer `{}`, expected u64", value.get<int64_t>()));
    }
    return std::unexpected(invalid_type(value, "u64"));
}

Read<uint32_t> read_u32(const json& value) {
    if (is_non_negative_integer(value)) {
        const auto n = value.get<uint64_t>();
        // 5000000000 is above 4294967295, so it is refused with its own value instead of being
        // truncated.
        if (n <= std::numeric_limits<uint32_t>::max()) {
            return static_cast<uint32_t>(n);
        }
        return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", n));
    }
    if (value.is_number_integer()) {
        return std::unexpected(
            fmt::format("invalid value: integer `{}`, expected u32", value.get<int64_t>()));
    }
    return std::unexpected(invalid_type(value, "u32"));
}

const json* member(const json& value, std::string_view key) {
    if (!value.is_object()) {
        return nullptr;
    }
    const auto it = value.find(key);
    // The returned pointer points into `value`, so it stays usable only while `value` is alive and
    // unchanged.
    return it == value.end() ? nullptr : &*it;
}

// A null pointer, JSON null and any non-string all give nullopt; an empty string is still returned
// as a value.
std::optional<std::string> string_value(const json* value) {
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::string> string_member(const json& value, std::string_view key) {
    return string_value(member(value, key));
}

}  // namespace vantrel::json_read
