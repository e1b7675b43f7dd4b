#include "commands/registry.hpp"

#include <array>

namespace vantrel {

namespace {

// Each command enters here with the issue that builds it.
const auto kCommands = std::to_array<CommandEntry>({
    {"__placeholder__", nullptr},
});

}  // namespace

std::span<const CommandEntry> command_entries() {
    std::span<const CommandEntry> all(kCommands);
    // The placeholder keeps the array non-empty until the first command lands.
    return all.front().handler == nullptr ? all.subspan(1) : all;
}

}  // namespace vantrel
