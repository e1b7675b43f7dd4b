#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/child_process.hpp"
#include "state.hpp"

namespace vantrel {

// The registry entry of one download, from before its start until an end has seen yt-dlp exit.
// Reserving before the start makes a second request with a running id fail instead of taking
// over the first's entry (which could then no longer be cancelled or ended at quit). Held by
// one driver thread; moving hands the entry on, and destroying it removes the entry (unless
// keep() was called) and counts the driver as finished (ActiveProcesses::unfinished).
class RegistryEntry {
  public:
    RegistryEntry(std::shared_ptr<ActiveProcesses> registry, std::string id)
        : registry_(std::move(registry)), id_(std::move(id)) {}
    RegistryEntry(RegistryEntry&& other) noexcept;
    RegistryEntry& operator=(RegistryEntry&&) = delete;
    ~RegistryEntry();

    // False when the id is already registered.
    bool reserve();

    // Records the pid; a cancellation that came before it had no process to interrupt.
    void set_child(const platform::ChildProcess& child);

    bool cancelled() const { return flag_->load(std::memory_order_relaxed); }

    void remove();

    // The entry stays: yt-dlp's end could not be seen. The ChildProcess still reaps it when it
    // goes, so from then on the entry's pid may name another process. A known gap, on a path
    // that only a failing waitid takes.
    void keep() { held_ = false; }

  private:
    std::shared_ptr<ActiveProcesses> registry_;
    std::string id_;
    std::shared_ptr<std::atomic<bool>> flag_;
    bool held_ = false;
    bool counted_ = false;
};

}  // namespace vantrel
