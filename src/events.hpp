#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Broadcasts a named event with a JSON payload to every window. Emitting never fails as far
// as the caller can tell: a lost event is ignored everywhere.
class EventEmitter {
  public:
    virtual ~EventEmitter() = default;
    virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace vantrel
