// Compiles a PCRE2 pattern in UTF and UCP mode and keeps one match-data block sized from it;
// search reuses that block on every call and returns the groups of the leftmost match as views
// into the subject, so one Regex serves one thread at a time. compile returns the Regex only when
// both the code and the match data exist. The width must be defined before pcre2.h so that the
// 8-bit function names are the ones declared.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "util/regex.hpp"

#include <pcre2.h>

#include <array>

namespace vantrel {

void Regex::CodeFree::operator()(pcre2_code* code) const {
    pcre2_code_free(code);
}

void Regex::DataFree::operator()(pcre2_match_data* data) const {
    pcre2_match_data_free(data);
}

Result<Regex> Regex::compile(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (code == nullptr) {
        std::array<PCRE2_UCHAR, 256> message{};
        pcre2_get_error_message(error, message.data(), message.size());
        return fail(AppError::internal(reinterpret_cast<const char*>(message.data())));
    }
    Regex regex;
    regex.code_.reset(code);
    // JIT where available: the patterns run on every output line.
    (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    // Data sized from the pattern has an offset pair for group 0 and for each capture group, so
    // search can read every group.
    regex.data_.reset(pcre2_match_data_create_from_pattern(code, nullptr));
    if (!regex.data_) {
        return fail(AppError::internal("PCRE2 match data could not be allocated"));
    }
    return regex;
}

std::optional<std::vector<std::string_view>> Regex::search(std::string_view subject) const {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, data_.get(), nullptr);
    // A negative result means either no match or a match error, and both reach the caller as no
    // match.
    if (rc <= 0) {
        return std::nullopt;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    uint32_t groups = 0;
    // The capture count comes from the pattern, so groups after the last one that was set still
    // get a slot.
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
    std::vector<std::string_view> out;
    out.reserve(groups + 1);
    for (uint32_t i = 0; i <= groups; ++i) {
        const PCRE2_SIZE begin = ovector[2 * i];
        const PCRE2_SIZE end = ovector[2 * i + 1];
        // rc is one more than the highest group that was set. Groups at or past it, and unset
        // groups below it, become empty views; e.g. (a)|(b) on "b" gives rc 3 with group 1 unset.
        if (static_cast<int>(i) >= rc || begin == PCRE2_UNSET) {
            out.emplace_back();
        } else {
            out.push_back(subject.substr(begin, end - begin));
        }
    }
    return out;
}

}  // namespace vantrel
