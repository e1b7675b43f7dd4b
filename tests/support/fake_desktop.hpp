#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/eventually.hpp"

namespace vantrel::testing {

// Fake `xdg-open` and `gdbus` placed first on PATH: each call records its arguments, then waits
// until the file named by FAKE_<NAME>_WAIT_FOR exists (when set), and exits with the code in
// FAKE_<NAME>_EXIT (0 when unset); NAME is upper-case with "_" for "-". Lets tests check what the
// desktop would have been asked without opening windows.
class FakeDesktop {
  public:
    // Installs the fakes named in `programs` into `folder` (created) and puts it first on PATH.
    explicit FakeDesktop(std::filesystem::path folder,
                         const std::vector<std::string>& programs = {"xdg-open", "gdbus"});

    // The argument lists of every finished call of `program`, oldest first.
    std::vector<std::vector<std::string>> calls(const std::string& program) const;
    // Waits until `program` has been called `count` times (its children are not waited for by
    // the code under test); gives the calls seen when the wait ends.
    std::vector<std::vector<std::string>> wait_for_calls(
        const std::string& program, size_t count,
        std::chrono::milliseconds limit = patience()) const;

  private:
    std::filesystem::path folder_;
};

}  // namespace vantrel::testing
