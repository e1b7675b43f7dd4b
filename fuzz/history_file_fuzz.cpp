// history.json as the user's disk holds it: any bytes. An accepted history written back reads
// the same.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "models/history.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    auto items = history_from_text(fuzz::text(data, size));
    if (items) {
        auto again = history_from_text(history_pretty_json_text(*items));
        if (!again || *again != *items) {
            std::abort();
        }
    }
    return 0;
}
