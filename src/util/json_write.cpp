/*
 * Serializes ordered JSON in the program's two text forms; both pass invalid UTF-8 through
 * nlohmann's replace handler instead of throwing.
 */
#include "util/json_write.hpp"

namespace vantrel {

std::string pretty_json_text(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string compact_json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vantrel
