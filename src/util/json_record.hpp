#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_read.hpp"
#include "util/json_text.hpp"

// Reading records (settings, history entries, download orders) in their object or array form
// with one set of rules, whether they come from a file's text or from an already parsed value.
// The library's from_json would take the last of two equal keys, know only the object form and
// word errors its own way; these readers refuse a repeated key, take the array form too, and
// name the line and column of a fault in the texts the log and the page show. A record describes
// its fields once, in a table (record_fields), from which both reading and writing follow.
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

// Whether a field's key must be there when a record is read.
enum class Presence {
    required,
    // May be absent from the object form and left off the end of the array form; the record
    // then keeps its own default for the field.
    may_be_absent,
};

// The kinds of field a record holds. An std::optional field reads null as absent and may be
// absent from the object form; the array form still gives it an element.
template <class Record>
using FieldRef = std::variant<std::string Record::*, bool Record::*, uint32_t Record::*,
                              std::optional<std::string> Record::*, std::optional<bool> Record::*,
                              std::optional<uint32_t> Record::*>;

template <class Record>
struct Field {
    std::string_view key;
    FieldRef<Record> field;
    Presence presence = Presence::required;
};

// A record's fields in declaration order, which is the writers' key order and the array form's
// element order, together with what the reader derives from them.
template <class Record, size_t N>
struct RecordFields {
    std::string_view name;  // errors say "struct <name>"
    std::array<Field<Record>, N> fields;
    std::array<std::string_view, N> keys;
    size_t min_len = N;  // the shortest array form: all but the trailing fields that may be absent
};

template <class Record, size_t N>
constexpr RecordFields<Record, N> record_fields(std::string_view name,
                                                const Field<Record> (&fields)[N]) {
    RecordFields<Record, N> record{name, {}, {}, N};
    for (size_t i = 0; i < N; ++i) {
        record.fields[i] = fields[i];
        record.keys[i] = fields[i].key;
    }
    while (record.min_len > 0 &&
           record.fields[record.min_len - 1].presence == Presence::may_be_absent) {
        --record.min_len;
    }
    return record;
}

namespace detail {

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
constexpr auto value_reader() {
    if constexpr (std::is_same_v<T, std::string>) {
        return &json_read::read_string;
    } else if constexpr (std::is_same_v<T, bool>) {
        return &json_read::read_bool;
    } else {
        static_assert(std::is_same_v<T, uint32_t>);
        return &json_read::read_u32;
    }
}

// Reads a present member into `target`.
template <class T>
Read<void> read_field(T& target, const Member& member, const Source& source) {
    if constexpr (kIsOptional<T>) {
        if (member.value->is_null()) {
            target.reset();
            return {};
        }
        auto value = read_member(member, value_reader<typename T::value_type>(), source);
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        target = std::move(*value);
    } else {
        auto value = read_member(member, value_reader<T>(), source);
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        target = std::move(*value);
    }
    return {};
}

template <class Record>
bool must_be_present(const Field<Record>& field) {
    if (field.presence == Presence::may_be_absent) {
        return false;
    }
    return std::visit(
        [](auto member) {
            using T = std::remove_cvref_t<decltype(std::declval<Record&>().*member)>;
            return !kIsOptional<T>;
        },
        field.field);
}

template <class T>
nlohmann::ordered_json field_json(const T& value) {
    if constexpr (kIsOptional<T>) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    } else {
        return nlohmann::ordered_json(value);
    }
}

}  // namespace detail

// Reads `value` (at `pointer` in its document) as the record that `record` describes.
template <class Record, size_t N>
Read<Record> read_record(const nlohmann::json& value, const std::string& pointer,
                         const RecordFields<Record, N>& record, const Source& source) {
    auto found = members(value, pointer, record.keys, record.min_len, record.name, source);
    if (!found) {
        return std::unexpected(std::move(found.error()));
    }
    Record out{};
    for (size_t i = 0; i < N; ++i) {
        const Member& member = (*found)[i];
        if (member.value == nullptr) {
            continue;
        }
        auto read =
            std::visit([&](auto field) { return detail::read_field(out.*field, member, source); },
                       record.fields[i].field);
        if (!read) {
            return std::unexpected(std::move(read.error()));
        }
    }
    // As in a sequential reader, a bad value is reported before a missing key.
    for (size_t i = 0; i < N; ++i) {
        if ((*found)[i].value == nullptr && detail::must_be_present(record.fields[i])) {
            return std::unexpected(source.at(pointer, json_read::missing_field(record.keys[i])));
        }
    }
    return out;
}

// The record as an object with every key, in table order; an absent optional field as null.
template <class Record, size_t N>
nlohmann::ordered_json record_to_json(const Record& value, const RecordFields<Record, N>& record) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Field<Record>& field : record.fields) {
        std::visit(
            [&](auto member) { out[std::string(field.key)] = detail::field_json(value.*member); },
            field.field);
    }
    return out;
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
