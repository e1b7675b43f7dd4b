/*
 * Keeps one download's id in the shared registry: reserve inserts it and counts the driver,
 * set_child records the pid, remove erases it, and the destructor also uncounts the driver. Every
 * registry access takes registry_->mutex.
 */
#include "services/download_registry_entry.hpp"

#include <mutex>
#include <utility>

namespace vantrel {

// Clearing held_ and counted_ stops the moved-from destructor from erasing the entry or uncounting
// the driver a second time.
RegistryEntry::RegistryEntry(RegistryEntry&& other) noexcept
    : registry_(std::move(other.registry_)),
      id_(std::move(other.id_)),
      flag_(std::move(other.flag_)),
      held_(std::exchange(other.held_, false)),
      counted_(std::exchange(other.counted_, false)) {}

RegistryEntry::~RegistryEntry() {
    remove();
    if (counted_) {
        std::lock_guard lock(registry_->mutex);
        --registry_->unfinished;
        // Wakes stop_downloads_for_exit, which waits for unfinished to reach zero.
        registry_->finished.notify_all();
    }
}

bool RegistryEntry::reserve() {
    std::lock_guard lock(registry_->mutex);
    // try_emplace leaves an existing entry untouched, so a duplicate id yields false and nothing
    // is counted.
    auto [it, inserted] = registry_->entries.try_emplace(id_);
    if (inserted) {
        flag_ = it->second.cancel_flag;
        held_ = true;
        counted_ = true;
        ++registry_->unfinished;
    }
    return inserted;
}

void RegistryEntry::set_child(const platform::ChildProcess& child) {
    std::lock_guard lock(registry_->mutex);
    if (auto it = registry_->entries.find(id_); it != registry_->entries.end()) {
        it->second.pid = static_cast<uint32_t>(child.pid());
        // A cancellation before the pid was known interrupted nothing, so the child is interrupted
        // here.
        if (flag_->load(std::memory_order_relaxed)) {
            child.interrupt();
        }
    }
}

void RegistryEntry::remove() {
    if (!held_) {
        return;
    }
    // Cleared first, so the destructor's call after an explicit remove does nothing.
    held_ = false;
    std::lock_guard lock(registry_->mutex);
    registry_->entries.erase(id_);
}

}  // namespace vantrel
