#pragma once

#include <string_view>

#include "error.hpp"

namespace vantrel {

// Opens a downloaded file with the desktop's default application when its extension (any case)
// is one of the 22 media, picture and text kinds; anything else is never started: it is logged
// under "SECURITY" and shown in its folder instead.
Result<void> open_file(std::string_view path);

// Shows the file selected in the file manager, or opens its folder when no file manager answers.
Result<void> show_in_folder(std::string_view path);

}  // namespace vantrel
