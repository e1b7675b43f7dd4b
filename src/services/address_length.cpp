/*
 * Refuses an address longer than platform::kMaxArgumentBytes with an invalid-input error that
 * states its size and the limit. The size is counted in bytes, not characters.
 */
#include "services/address_length.hpp"

#include <fmt/format.h>

#include "platform/child_process.hpp"

namespace vantrel {

Result<void> check_address_length(std::string_view address) {
    if (address.size() <= platform::kMaxArgumentBytes) {
        return {};
    }
    return fail(AppError::invalid_input(
        fmt::format("Bağlantı çok uzun ({} bayt): bir bağlantı en fazla {} bayt olabilir",
                    address.size(), platform::kMaxArgumentBytes)));
}

}  // namespace vantrel
