// config.json as the user's disk holds it: any bytes. The reader accepts or refuses them
// with a text; accepted settings written back read the same.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "models/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    auto config = config_from_text(fuzz::text(data, size));
    if (config) {
        auto again = config_from_text(config_pretty_json_text(*config));
        if (!again || !(*again == *config)) {
            std::abort();
        }
    }
    return 0;
}
