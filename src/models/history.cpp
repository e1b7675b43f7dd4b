/*
 * Converts the download history between its vector form and JSON through one field table. The
 * writers turn each item into an ordered object and wrap them in an array. history_from_text
 * parses the file and reads every element against the same table.
 */
#include "models/history.hpp"

#include "util/json_record.hpp"
#include "util/json_write.hpp"

namespace vantrel {

namespace {

constexpr json_record::Field<HistoryItem> kFields[] = {
    {"id", &HistoryItem::id},
    {"date", &HistoryItem::date},
    {"title", &HistoryItem::title},
    {"url", &HistoryItem::url},
    {"format", &HistoryItem::format},
    {"size", &HistoryItem::size},
    {"file_path", &HistoryItem::file_path},
    {"status", &HistoryItem::status},
};
constexpr auto kRecord = json_record::record_fields("HistoryItem", kFields);

nlohmann::ordered_json list_to_json(const std::vector<HistoryItem>& items) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HistoryItem& item : items) {
        // Elements have the same form as the "download-complete" payload, because both come from
        // history_item_to_json.
        list.push_back(history_item_to_json(item));
    }
    return list;
}

json_read::Read<std::vector<HistoryItem>> read_list(const nlohmann::json& value,
                                                    const json_record::Source& source) {
    // Anything other than an array is refused at the root path before any element is read.
    if (!value.is_array()) {
        return std::unexpected(source.at("", json_read::invalid_type(value, "a sequence")));
    }
    std::vector<HistoryItem> items;
    items.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Each element is read at its own pointer, so a bad title in the third entry is reported
        // under "/2". The first failure returns at once, and no partial list is kept.
        auto item = json_record::read_record(value[i], "/" + std::to_string(i), kRecord, source);
        if (!item) {
            return std::unexpected(std::move(item.error()));
        }
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

nlohmann::ordered_json history_item_to_json(const HistoryItem& item) {
    return json_record::record_to_json(item, kRecord);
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
