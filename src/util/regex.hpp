#pragma once

// PCRE2, because the download patterns need Unicode \d, \s and \S and run on every output line:
// std::regex has neither Unicode classes nor the speed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace vantrel {

// One PCRE2 pattern with UTF and UCP (Unicode \d, \s, \S), compiled once and matched many
// times. Not for use by two threads at once: it keeps its match data.
class Regex {
  public:
    // A pattern that does not compile gives an Internal error with PCRE2's message.
    static Result<Regex> compile(std::string_view pattern);

    // The leftmost match in `subject` (valid UTF-8): group 0 and every capture group, a group
    // that did not take part as an empty view. Views point into `subject`.
    std::optional<std::vector<std::string_view>> search(std::string_view subject) const;

  private:
    struct CodeFree {
        void operator()(pcre2_real_code_8* code) const;
    };
    struct DataFree {
        void operator()(pcre2_real_match_data_8* data) const;
    };
    std::unique_ptr<pcre2_real_code_8, CodeFree> code_;
    std::unique_ptr<pcre2_real_match_data_8, DataFree> data_;
};

}  // namespace vantrel
