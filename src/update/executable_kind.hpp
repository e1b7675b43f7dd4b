#pragma once

#include <filesystem>

#include "error.hpp"

namespace vantrel::update {

// Whether `candidate` is a program this machine runs the way it runs `running`: an ELF
// executable (or position-independent executable) of the same class, byte order and machine.
// A release for another architecture, a script or a damaged file fails with a clear text.
Result<void> check_same_executable_kind(const std::filesystem::path& candidate,
                                        const std::filesystem::path& running);

}  // namespace vantrel::update
