#include "services/history_service.hpp"

#include <algorithm>
#include <mutex>

#include "services/json_file.hpp"
#include "services/paths.hpp"

namespace vantrel {

namespace {

std::mutex history_mutex;

Result<void> save_locked(const std::vector<HistoryItem>& items) {
    auto path = json_file::data_file("history.json");
    if (!path) {
        return fail(path.error());
    }
    return json_file::replace(*path, history_to_pretty_json(items));
}

Result<std::vector<HistoryItem>> load_locked() {
    auto path = json_file::data_file("history.json");
    if (!path) {
        return fail(path.error());
    }
    if (!path_exists(*path)) {
        return std::vector<HistoryItem>{};
    }
    auto text = json_file::read_utf8(*path);
    if (!text) {
        return fail(text.error());
    }
    auto items = history_from_text(*text);
    if (items) {
        return std::move(*items);
    }
    json_file::set_aside_damaged(*path, "HISTORY", items.error());
    (void)save_locked({});
    return std::vector<HistoryItem>{};
}

}  // namespace

Result<std::vector<HistoryItem>> load_history() {
    std::lock_guard lock(history_mutex);
    return load_locked();
}

Result<void> save_history(const std::vector<HistoryItem>& items) {
    std::lock_guard lock(history_mutex);
    return save_locked(items);
}

Result<void> add_history_item(HistoryItem item) {
    std::lock_guard lock(history_mutex);
    auto items = load_locked();
    if (!items) {
        return fail(items.error());
    }
    items->insert(items->begin(), std::move(item));
    if (items->size() > kHistoryLimit) {
        items->resize(kHistoryLimit);
    }
    return save_locked(*items);
}

Result<void> remove_history_item(std::string_view id) {
    std::lock_guard lock(history_mutex);
    auto items = load_locked();
    if (!items) {
        return fail(items.error());
    }
    std::erase_if(*items, [id](const HistoryItem& item) { return item.id == id; });
    return save_locked(*items);
}

Result<void> clear_history() {
    std::lock_guard lock(history_mutex);
    return save_locked({});
}

}  // namespace vantrel
