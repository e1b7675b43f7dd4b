/*
 * Keeps a newest-first list of history entries, capped at kHistoryLimit, in history.json in the
 * data folder. One process-wide mutex covers every load and save. Each public function takes the
 * lock and then calls the unlocked helpers load_locked and save_locked. A change loads and saves
 * under one hold of the lock. Bytes that are not valid UTF-8, or do not parse, count as a damaged
 * file, which is set aside and replaced by an empty list.
 */
#include "services/history_service.hpp"

#include <algorithm>
#include <mutex>

#include "services/data_file.hpp"
#include "services/paths.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

// Guards history.json; load_locked and save_locked assume the caller already holds it.
std::mutex history_mutex;

Result<void> save_locked(const std::vector<HistoryItem>& items) {
    auto path = data_file::path_of("history.json");
    if (!path) {
        return fail(path.error());
    }
    return data_file::replace(*path, history_pretty_json_text(items));
}

// Decides how load_locked answers when a damaged file cannot be set aside.
enum class Use { Read, Change };

// A damaged history is set aside and replaced by an empty one. When it cannot be set aside, a
// read gets the empty list and the file stays; a change fails, since saving would destroy it.
Result<std::vector<HistoryItem>> load_locked(Use use) {
    auto path = data_file::path_of("history.json");
    if (!path) {
        return fail(path.error());
    }
    // A missing file gives an empty list without creating the file.
    if (!path_exists(*path)) {
        return std::vector<HistoryItem>{};
    }
    auto bytes = data_file::read(*path);
    if (!bytes) {
        return fail(bytes.error());
    }
    // Non-UTF-8 bytes take the same path as a parse failure, with kNotUtf8 as the reason.
    auto items = is_valid_utf8(*bytes) ? history_from_text(*bytes)
                                       : std::unexpected(std::string(data_file::kNotUtf8));
    if (items) {
        return std::move(*items);
    }
    // The save's outcome is not checked: the caller gets the empty list either way.
    if (data_file::set_aside_damaged(*path, *bytes, "HISTORY", items.error())) {
        (void)save_locked({});
    } else if (use == Use::Change) {
        return fail(AppError::io(
            "history.json bozuk ve yedeklenemedi; dosya korunmak için değiştirilmedi"));
    }
    return std::vector<HistoryItem>{};
}

}  // namespace

Result<std::vector<HistoryItem>> load_history() {
    std::lock_guard lock(history_mutex);
    return load_locked(Use::Read);
}

Result<void> save_history(const std::vector<HistoryItem>& items) {
    std::lock_guard lock(history_mutex);
    return save_locked(items);
}

Result<void> add_history_item(HistoryItem item) {
    std::lock_guard lock(history_mutex);
    auto items = load_locked(Use::Change);
    if (!items) {
        return fail(items.error());
    }
    // Newest goes first, so the cut drops the oldest. With 200 entries stored, the insert makes
    // 201 and resize removes the last one.
    items->insert(items->begin(), std::move(item));
    if (items->size() > kHistoryLimit) {
        items->resize(kHistoryLimit);
    }
    return save_locked(*items);
}

Result<void> remove_history_item(std::string_view id) {
    std::lock_guard lock(history_mutex);
    auto items = load_locked(Use::Change);
    if (!items) {
        return fail(items.error());
    }
    // Removes every matching entry, not just the first.
    std::erase_if(*items, [id](const HistoryItem& item) { return item.id == id; });
    return save_locked(*items);
}

Result<void> clear_history() {
    std::lock_guard lock(history_mutex);
    return save_locked({});
}

}  // namespace vantrel
