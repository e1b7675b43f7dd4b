#include "models/history.hpp"

#include <array>

#include "util/json_record.hpp"
#include "util/json_write.hpp"

namespace vantrel {

namespace {

struct FieldSpec {
    std::string_view key;
    std::string HistoryItem::*field;
};

const std::array<FieldSpec, 8> kFields = {{
    {"id", &HistoryItem::id},
    {"date", &HistoryItem::date},
    {"title", &HistoryItem::title},
    {"url", &HistoryItem::url},
    {"format", &HistoryItem::format},
    {"size", &HistoryItem::size},
    {"file_path", &HistoryItem::file_path},
    {"status", &HistoryItem::status},
}};

const std::array<std::string_view, 8> kKeys = [] {
    std::array<std::string_view, 8> keys;
    for (size_t i = 0; i < kFields.size(); ++i) {
        keys[i] = kFields[i].key;
    }
    return keys;
}();

nlohmann::ordered_json list_to_json(const std::vector<HistoryItem>& items) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HistoryItem& item : items) {
        list.push_back(history_item_to_json(item));
    }
    return list;
}

json_read::Read<HistoryItem> read_item(const nlohmann::json& value, const std::string& pointer,
                                       const json_record::Source& source) {
    auto members = json_record::members(value, pointer, kKeys, kKeys.size(), "HistoryItem", source);
    if (!members) {
        return std::unexpected(std::move(members.error()));
    }
    HistoryItem item;
    for (size_t i = 0; i < kFields.size(); ++i) {
        const json_record::Member& member = (*members)[i];
        if (member.value == nullptr) {
            continue;
        }
        auto text = json_record::read_member(member, json_read::read_string, source);
        if (!text) {
            return std::unexpected(std::move(text.error()));
        }
        item.*kFields[i].field = std::move(*text);
    }
    // As in a sequential reader, a bad value is reported before a missing key.
    for (size_t i = 0; i < kFields.size(); ++i) {
        if ((*members)[i].value == nullptr) {
            return std::unexpected(source.at(pointer, json_read::missing_field(kFields[i].key)));
        }
    }
    return item;
}

json_read::Read<std::vector<HistoryItem>> read_list(const nlohmann::json& value,
                                                    const json_record::Source& source) {
    if (!value.is_array()) {
        return std::unexpected(source.at("", json_read::invalid_type(value, "a sequence")));
    }
    std::vector<HistoryItem> items;
    items.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        auto item = read_item(value[i], "/" + std::to_string(i), source);
        if (!item) {
            return std::unexpected(std::move(item.error()));
        }
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

nlohmann::ordered_json history_item_to_json(const HistoryItem& item) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const FieldSpec& spec : kFields) {
        out[std::string(spec.key)] = item.*spec.field;
    }
    return out;
}

std::string history_pretty_json_text(const std::vector<HistoryItem>& items) {
    return pretty_json_text(list_to_json(items));
}

std::string history_compact_json_text(const std::vector<HistoryItem>& items) {
    return compact_json_text(list_to_json(items));
}

std::expected<std::vector<HistoryItem>, std::string> history_from_text(std::string_view text) {
    return json_record::read_text(text, read_list);
}

}  // namespace vantrel
