#include "shell/updater.hpp"

#include <nlohmann/json.hpp>

#include "util/json_write.hpp"

namespace vantrel::shell {

namespace {

using json = nlohmann::ordered_json;

std::string progress_payload(uint64_t id, const update::DownloadEvent& event) {
    json payload = {{"id", id}};
    switch (event.kind) {
        case update::DownloadEvent::Kind::Started:
            payload["event"] = "Started";
            payload["data"] = {{"content_length", event.length ? json(*event.length) : json()}};
            break;
        case update::DownloadEvent::Kind::Progress:
            payload["event"] = "Progress";
            payload["data"] = {{"chunk_length", event.length.value_or(0)}};
            break;
        case update::DownloadEvent::Kind::Finished:
            payload["event"] = "Finished";
            payload["data"] = json::object();
            break;
    }
    return compact_json_text(payload);
}

}  // namespace

void Updater::check(ReplyPtr reply) {
    pool_.submit([this, reply = std::move(reply)] {
        auto offer = update::check_for_update(options_);
        if (!offer) {
            reply->reject(offer.error().display());
            return;
        }
        if (!offer->has_value()) {
            reply->resolve("null");
            return;
        }
        uint64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            id = next_id_++;
            offers_[id] = **offer;
        }
        const update::UpdateOffer& found = **offer;
        reply->resolve(compact_json_text(json{{"id", id},
                                              {"version", found.version},
                                              {"current_version", found.current_version},
                                              {"date", found.date},
                                              {"notes", found.notes}}));
    });
}

void Updater::download_and_install(uint64_t update_id, ReplyPtr reply) {
    update::UpdateOffer offer;
    {
        std::lock_guard lock(mutex_);
        const auto found = offers_.find(update_id);
        if (found == offers_.end()) {
            reply->reject("invalid arguments for updater.download_and_install: unknown update " +
                          std::to_string(update_id));
            return;
        }
        if (installing_) {
            reply->reject("bir güncelleme zaten yükleniyor");
            return;
        }
        installing_ = true;
        offer = found->second;
    }
    pool_.submit([this, update_id, offer = std::move(offer), reply = std::move(reply)] {
        auto installed =
            update::download_and_install(options_, offer, [&](const update::DownloadEvent& e) {
                events_.emit("update-download-progress", progress_payload(update_id, e));
            });
        {
            std::lock_guard lock(mutex_);
            installing_ = false;
        }
        if (installed) {
            reply->resolve("null");
        } else {
            reply->reject(installed.error().display());
        }
    });
}

std::string updater_page_script(const std::string& folder_address) {
    return "window.__vantrel_updater = Object.freeze(" +
           compact_json_text(json{{"server", folder_address}}) + ");";
}

}  // namespace vantrel::shell
