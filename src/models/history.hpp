#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

// One successfully finished download; field order is the JSON key order and the array form's
// element order. Only `id` means anything to the history itself.
struct HistoryItem {
    std::string id;
    std::string date;
    std::string title;
    std::string url;
    std::string format;
    std::string size;
    std::string file_path;
    std::string status;

    bool operator==(const HistoryItem&) const = default;
};

// The record as a JSON object in key order ("download-complete" payload, list elements).
nlohmann::ordered_json history_item_to_json(const HistoryItem& item);

// The file's form: "[]" when empty, elements at two spaces, members at four, no final line feed.
std::string history_pretty_json_text(const std::vector<HistoryItem>& items);
// The "get_history" answer: one compact JSON array.
std::string history_compact_json_text(const std::vector<HistoryItem>& items);

// The file's reading rules: one array of records in object or array form, every value a string,
// one bad element refuses the whole list. Errors name the key, line and column.
std::expected<std::vector<HistoryItem>, std::string> history_from_text(std::string_view text);

}  // namespace vantrel
