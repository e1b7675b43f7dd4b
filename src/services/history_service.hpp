#pragma once

#include <string_view>
#include <vector>

#include "error.hpp"
#include "models/history.hpp"

namespace vantrel {

inline constexpr size_t kHistoryLimit = 200;

// The history, newest first; empty (and not created) when history.json is missing; a damaged
// file is backed up and replaced by "[]" after a warning.
Result<std::vector<HistoryItem>> load_history();

// Writes history.json through history.tmp and a rename.
Result<void> save_history(const std::vector<HistoryItem>& items);

// Each change holds the history's lock from its load to the end of its save, so changes that
// overlap (two downloads finishing together, a removal during an add) never lose one another.

// Puts `item` first and keeps the newest 200 entries.
Result<void> add_history_item(HistoryItem item);
// Drops every entry with exactly this id; saves even when none matched.
Result<void> remove_history_item(std::string_view id);
// Saves an empty history: the file then holds "[]".
Result<void> clear_history();

}  // namespace vantrel
