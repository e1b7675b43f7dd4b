// The Kick API's answers: the same bytes as the channel, past broadcasts and clips answers.
#include "fuzz_input.hpp"
#include "models/kick.hpp"
#include "services/kick_service.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    const std::string body(fuzz::text(data, size));
    const KickAnswers answers{body, body, body};
    const KickDiscoveryResponse response =
        read_kick_answers(answers, "channel", "https://kick.com/channel");
    (void)kick_discovery_to_json(response);
    return 0;
}
