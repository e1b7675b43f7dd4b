/*
 * Passes the page's updater calls to the update service and turns each of its answers into the
 * settlement of the page's promise.
 */
#include "shell/updater.hpp"

#include <nlohmann/json.hpp>

#include "util/json_write.hpp"

namespace vantrel::shell {

namespace {

// Settles the page's promise with the service's answer.
update::UpdateService::Reply settle(ReplyPtr reply) {
    // An answer holding text resolves the promise with it, and an error rejects it with the
    // error's text; the reply moves into the callback and lives until the service answers.
    return [reply = std::move(reply)](update::UpdateAnswer answer) {
        if (answer) {
            reply->resolve(std::move(*answer));
        } else {
            reply->reject(std::move(answer.error()));
        }
    };
}

}  // namespace

void Updater::check(ReplyPtr reply) {
    service_.check(settle(std::move(reply)));
}

void Updater::download_and_install(uint64_t update_id, ReplyPtr reply) {
    service_.download_and_install(update_id, settle(std::move(reply)));
}

std::string updater_page_script(const std::string& folder_address) {
    return "window.__vantrel_updater = Object.freeze(" +
           compact_json_text(nlohmann::ordered_json{{"server", folder_address}}) + ");";
}

}  // namespace vantrel::shell
