/*
 * Builds the system description from uname(): the kernel name, the same name lower-cased, and the
 * machine architecture, or a fixed Linux text when uname fails.
 */
#include "platform/system_info.hpp"

#include <sys/utsname.h>

#include "util/unicode_case.hpp"

namespace vantrel::platform {

std::string system_description() {
    struct utsname names {};
    if (::uname(&names) != 0) {
        return "Linux linux (unknown)";
    }
    const std::string system = names.sysname;
    return system + " " + to_lower_unicode(system) + " (" + names.machine + ")";
}

}  // namespace vantrel::platform
