// yt-dlp's standard output of a metadata probe: any bytes, read as its JSON document.
#include "fuzz_input.hpp"
#include "models/metadata.hpp"
#include "services/metadata_service.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    if (auto metadata = metadata_from_output(fuzz::text(data, size), "https://example.com/v")) {
        (void)media_metadata_json_text(*metadata);
    }
    return 0;
}
