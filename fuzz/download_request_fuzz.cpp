// The "request" argument of "start_download" as the page might send it, then the yt-dlp
// command line built from an accepted request.
#include <nlohmann/json.hpp>

#include "fuzz_input.hpp"
#include "models/config.hpp"
#include "models/download.hpp"
#include "services/ytdlp_args.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    const nlohmann::json value = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    auto request = download_request_from_json(value);
    if (request) {
        const AppConfig config = AppConfig::defaults();
        (void)build_ytdlp_args(*request, config, "/tmp/out", "2026-01-01 00-00-00");
    }
    return 0;
}
