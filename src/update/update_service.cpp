/*
 * Runs the page's update calls on the service's worker pool and turns their results into JSON
 * answers. check stores each offer it finds under a fresh id. download_and_install looks the offer
 * up by that id, marks an installation as running and clears the mark when the worker ends. The
 * map, the id counter and the flag are touched only under the mutex, and replies are sent outside
 * it.
 */
#include "update/update_service.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "util/json_write.hpp"

namespace vantrel::update {

namespace {

using json = nlohmann::ordered_json;

std::string progress_payload(uint64_t id, const DownloadEvent& event) {
    json payload = {{"id", id}};
    switch (event.kind) {
        case DownloadEvent::Kind::Started:
            payload["event"] = "Started";
            // content_length is JSON null when the server gave no length, and ordered_json keeps
            // "id", "event" and "data" in that order.
            payload["data"] = {{"content_length", event.length ? json(*event.length) : json()}};
            break;
        case DownloadEvent::Kind::Progress:
            payload["event"] = "Progress";
            payload["data"] = {{"chunk_length", event.length.value_or(0)}};
            break;
        case DownloadEvent::Kind::Finished:
            payload["event"] = "Finished";
            payload["data"] = json::object();
            break;
    }
    return compact_json_text(payload);
}

}  // namespace

void UpdateService::check(Reply reply) {
    pool_.submit([this, reply = std::move(reply)] {
        auto offer = check_for_update(options_);
        if (!offer) {
            reply(std::unexpected(offer.error().display()));
            return;
        }
        if (!offer->has_value()) {
            reply("null");
            return;
        }
        uint64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            // Ids start at 1 and only increase, so each offer found gets its own id, even when the
            // same version is found twice.
            id = next_id_++;
            offers_[id] = **offer;
        }
        const UpdateOffer& found = **offer;
        reply(compact_json_text(json{{"id", id},
                                     {"version", found.version},
                                     {"current_version", found.current_version},
                                     {"date", found.date},
                                     {"notes", found.notes}}));
    });
}

void UpdateService::download_and_install(uint64_t update_id, Reply reply) {
    UpdateOffer offer;
    std::optional<std::string> refusal;
    {
        std::lock_guard lock(mutex_);
        const auto found = offers_.find(update_id);
        if (found == offers_.end()) {
            refusal = "invalid arguments for updater.download_and_install: unknown update " +
                      std::to_string(update_id);
        } else if (installing_) {
            refusal = "bir güncelleme zaten yükleniyor";
        } else {
            installing_ = true;
            // The offer is copied out, so the worker needs neither the lock nor the map entry.
            offer = found->second;
        }
    }
    // Answered outside the lock: the reply is the caller's code.
    if (refusal) {
        reply(std::unexpected(std::move(*refusal)));
        return;
    }
    pool_.submit([this, update_id, offer = std::move(offer), reply = std::move(reply)] {
        auto installed = update::download_and_install(options_, offer, [&](const DownloadEvent& e) {
            events_.emit("update-download-progress", progress_payload(update_id, e));
        });
        {
            std::lock_guard lock(mutex_);
            // The flag is cleared before the reply, so a reply that starts another installation is
            // not refused as a duplicate.
            installing_ = false;
        }
        if (installed) {
            reply("null");
        } else {
            reply(std::unexpected(installed.error().display()));
        }
    });
}

}  // namespace vantrel::update
