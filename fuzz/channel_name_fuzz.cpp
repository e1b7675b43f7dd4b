// What the user types into the Kick tab: a channel address or a bare name.
#include "fuzz_input.hpp"
#include "services/kick_service.hpp"
#include "util/percent_encode.hpp"
#include "util/unicode_space.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    if (auto slug = extract_channel_slug(trim_unicode_space(fuzz::text(data, size)))) {
        (void)percent_encode_path_segment(*slug);
    }
    return 0;
}
