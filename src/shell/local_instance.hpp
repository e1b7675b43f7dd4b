#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "platform/unique_fd.hpp"

namespace vantrel::shell {

// The single-instance guard for a system without a session bus: a lock file and a unix
// socket in the user's runtime folder. The holder of the lock listens on the socket; a later
// start sends it its argument list and working folder and then leaves.
class LocalInstance {
  public:
    // Runs on the main loop of the instance that holds the lock, once per later start.
    using OnSecondStart = std::function<void(std::vector<std::string> args, std::string cwd)>;

    enum class Role { Primary, HandedOver };

    // `folder` is normally the user's runtime folder; `id` names the lock and the socket.
    static Role acquire(const std::string& folder, const std::string& id,
                        const std::vector<std::string>& args, OnSecondStart on_second_start,
                        std::unique_ptr<LocalInstance>& primary);

    ~LocalInstance();
    LocalInstance(const LocalInstance&) = delete;
    LocalInstance& operator=(const LocalInstance&) = delete;

  private:
    struct Reader;

    LocalInstance(platform::UniqueFd lock, GSocketService* service, OnSecondStart on_second_start)
        : lock_(std::move(lock)), service_(service), on_second_start_(std::move(on_second_start)) {}

    static gboolean on_incoming(GSocketService* service, GSocketConnection* connection,
                                GObject* source, gpointer self);
    static void read_more(Reader* reader);
    static void on_read(GObject* stream, GAsyncResult* result, gpointer reader);
    void finish(Reader* reader, bool complete);

    platform::UniqueFd lock_;  // held until the instance ends
    GSocketService* service_;
    OnSecondStart on_second_start_;
    std::set<Reader*> readers_;  // connections whose message is still being read
};

}  // namespace vantrel::shell
