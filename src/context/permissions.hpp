#pragma once

#include <span>
#include <string_view>

namespace vantrel::context {

// One capability resolved at build time: shell operations the page of a window may call,
// for the application's own content only. Anything absent is refused.
struct Capability {
    std::string_view identifier;
    std::string_view window_label;
    std::span<const std::string_view> operations;  // sorted, "area.operation"
};

class PermissionTable {
  public:
    explicit PermissionTable(std::span<const Capability> capabilities)
        : capabilities_(capabilities) {}

    // True when a capability for `window_label` grants `operation`.
    bool allows(std::string_view window_label, std::string_view operation) const;

    std::span<const Capability> capabilities() const { return capabilities_; }

  private:
    std::span<const Capability> capabilities_;
};

// The application's table: capability "default" for the window "main".
PermissionTable default_permissions();

// The opener's URL scope: "mailto:", "tel:", "http://" and "https://" (scheme case ignored),
// one well-formed address of characters that show as themselves.
bool opener_url_allowed(std::string_view url);

// The text a refused shell operation is rejected with.
std::string refused_operation_text(std::string_view operation);

}  // namespace vantrel::context
