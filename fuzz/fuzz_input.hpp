#pragma once

// libFuzzer hands each target raw bytes; the readers take text.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vantrel::fuzz
