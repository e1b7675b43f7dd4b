#pragma once

#include <span>

#include "commands/command.hpp"

namespace vantrel {

// The page's commands, in the order the page's bridge declares them.
std::span<const CommandEntry> command_entries();

}  // namespace vantrel
