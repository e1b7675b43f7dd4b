/*
 * Keeps one running instance per lock. `acquire` creates the folder and opens the lock file, then
 * tries an exclusive lock. If another process holds it, `hand_over` sends that process this
 * start's arguments and working folder as one JSON line over the unix socket, waits for its reply,
 * and the caller gets `HandedOver`. If this process gets the lock, it becomes the holder: it
 * replaces any old socket file, listens, and puts the new instance in `primary`. Each incoming
 * connection gets a `Reader`, kept in `readers_` until `finish` parses its line, calls
 * `on_second_start_` and answers "ok\n".
 */
#include "shell/local_instance.hpp"

#include <cstdio>

#include <gio/gunixsocketaddress.h>
#include <nlohmann/json.hpp>

#include "platform/file_system.hpp"
#include "util/json_write.hpp"

namespace vantrel::shell {

namespace {

constexpr int kConnectAttempts = 50;  // the holder may still be setting up its socket
constexpr gulong kConnectPauseUs = 100'000;
constexpr guint kIoTimeoutSeconds = 5;
// 1 << 20 = 1 MiB caps one message, both while reading and when the line is accepted.
constexpr gsize kMaxMessageBytes = 1 << 20;

std::string current_folder() {
    g_autofree gchar* cwd = g_get_current_dir();
    return cwd;
}

void hand_over(const std::string& socket_path, const std::vector<std::string>& args) {
    // The trailing newline matters: the holder's reader stops at the first '\n' and treats it as
    // the end of the message.
    const std::string message =
        compact_json_text({{"args", args}, {"cwd", current_folder()}}) + "\n";
    g_autoptr(GSocketClient) client = g_socket_client_new();
    g_socket_client_set_timeout(client, kIoTimeoutSeconds);
    g_autoptr(GSocketAddress) address = g_unix_socket_address_new(socket_path.c_str());
    g_autoptr(GSocketConnection) connection = nullptr;
    for (int attempt = 0; attempt < kConnectAttempts && connection == nullptr; ++attempt) {
        if (attempt > 0) {
            g_usleep(kConnectPauseUs);
        }
        connection =
            g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
    }
    if (connection != nullptr) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        // The holder answers with the three bytes "ok\n". The result of the read is ignored, so an
        // end of stream, an error or the 5 s timeout also lets this start leave.
        char ack[8];
        if (g_output_stream_write_all(out, message.data(), message.size(), nullptr, nullptr,
                                      nullptr)) {
            // Wait for the running instance to have brought its window forward.
            (void)g_input_stream_read(in, ack, sizeof ack, nullptr, nullptr);
        }
    } else {
        std::fprintf(stderr, "Vantrel: the running instance did not answer on %s\n",
                     socket_path.c_str());
    }
}

}  // namespace

LocalInstance::Role LocalInstance::acquire(const std::string& folder, const std::string& id,
                                           const std::vector<std::string>& args,
                                           OnSecondStart on_second_start,
                                           std::unique_ptr<LocalInstance>& primary) {
    // 0700 keeps the lock and the socket in a folder only this user can enter. If the folder
    // already exists, it is left as it is.
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string lock_path = folder + "/" + id + ".lock";
    const std::string socket_path = folder + "/" + id + ".sock";

    auto fd = platform::open_lock_file(lock_path);
    // If the lock file cannot be opened, this start runs as primary without a socket, and
    // `primary` is left untouched.
    if (!fd) {
        std::fprintf(stderr, "Vantrel: no single-instance lock at %s: %s\n", lock_path.c_str(),
                     fd.error().message().c_str());
        return Role::Primary;
    }
    if (const std::error_code locked = platform::try_lock_exclusively(*fd)) {
        // Only "would block" means another process holds the lock. Any other lock error also makes
        // this start primary, but with no socket and no instance.
        if (locked == std::errc::operation_would_block) {
            hand_over(socket_path, args);
            return Role::HandedOver;
        }
        return Role::Primary;
    }

    // We hold the lock, so a socket file left behind is stale.
    (void)platform::remove_file(socket_path);
    GSocketService* service = g_socket_service_new();
    g_autoptr(GSocketAddress) address = g_unix_socket_address_new(socket_path.c_str());
    g_autoptr(GError) error = nullptr;
    // If listening fails, the message is printed and the instance is still created. It keeps
    // holding the lock, so later starts wait on a socket that never answers.
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "Vantrel: cannot listen on %s: %s\n", socket_path.c_str(),
                     error->message);
    }
    primary.reset(new LocalInstance(std::move(*fd), service, std::move(on_second_start)));
    // The instance pointer is the handler's data, so the service must stop before the instance
    // ends. The destructor does this.
    g_signal_connect(service, "incoming", G_CALLBACK(&LocalInstance::on_incoming), primary.get());
    g_socket_service_start(service);
    return Role::Primary;
}

// One later start's connection, read on the main loop without ever waiting for it.
struct LocalInstance::Reader {
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        g_clear_object(&connection);
        g_clear_object(&cancel);
    }

    LocalInstance* owner = nullptr;  // null once the owner is gone
    GSocketConnection* connection = nullptr;
    GCancellable* cancel = g_cancellable_new();
    guint timer = 0;
    std::string text;
    char buffer[4096] = {};
};

LocalInstance::~LocalInstance() {
    // A reader is not deleted here, because its read is still pending. Removing the timer stops it
    // from touching the reader. Clearing `owner` and cancelling make `on_read` run, see the null
    // owner and free the reader.
    for (Reader* reader : readers_) {
        if (reader->timer != 0) {
            g_source_remove(reader->timer);
        }
        reader->owner = nullptr;  // the pending read ends cancelled and frees it
        g_cancellable_cancel(reader->cancel);
    }
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
}

gboolean LocalInstance::on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                    gpointer self) {
    auto* owner = static_cast<LocalInstance*>(self);
    g_socket_set_timeout(g_socket_connection_get_socket(connection), kIoTimeoutSeconds);
    auto* reader = new Reader;
    reader->owner = owner;
    reader->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
    owner->readers_.insert(reader);
    // A client that connects and says nothing is dropped after a while.
    reader->timer = g_timeout_add_seconds(
        kIoTimeoutSeconds,
        +[](gpointer data) {
            auto* r = static_cast<Reader*>(data);
            r->timer = 0;
            g_cancellable_cancel(r->cancel);
            return G_SOURCE_REMOVE;
        },
        reader);
    read_more(reader);
    // TRUE tells GIO this handler has taken the connection.
    return TRUE;
}

void LocalInstance::read_more(Reader* reader) {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(reader->connection)),
                              reader->buffer, sizeof reader->buffer, G_PRIORITY_DEFAULT,
                              reader->cancel, &LocalInstance::on_read, reader);
}

void LocalInstance::on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* reader = static_cast<Reader*>(data);
    // The value is -1 on an error or cancellation, 0 at the end of the stream, and otherwise the
    // number of bytes read.
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    // This check must come before any use of `owner`, since a cancelled read can finish after the
    // instance is gone.
    if (reader->owner == nullptr) {
        delete reader;
        return;
    }
    if (got > 0) {
        const std::string_view chunk(reader->buffer, static_cast<size_t>(got));
        reader->text.append(chunk);
        const bool line_ended = chunk.find('\n') != std::string_view::npos;
        // The reader keeps going until a newline arrives or the text passes the cap. For example,
        // with 4096-byte chunks and no newline, the 257th chunk takes the text past 1 MiB.
        // `finish` then rejects the line as too long.
        if (!line_ended && reader->text.size() <= kMaxMessageBytes) {
            read_more(reader);
            return;
        }
    }
    // A line, or the end of what the client sends, counts; a failed or timed-out read does not.
    reader->owner->finish(reader, got >= 0);
}

void LocalInstance::finish(Reader* reader, bool complete) {
    readers_.erase(reader);
    if (reader->timer != 0) {
        g_source_remove(reader->timer);
    }
    // Without a newline, `find` returns npos and the whole text counts as the line. This happens
    // when the client closes the connection after sending.
    const std::string line = reader->text.substr(0, reader->text.find('\n'));
    if (complete && line.size() <= kMaxMessageBytes) {
        std::vector<std::string> args;
        std::string cwd;
        // Text that is not a JSON object still calls `on_second_start_`, with no arguments and an
        // empty folder. Entries of "args" that are not strings are skipped.
        const auto message = nlohmann::json::parse(line, nullptr, false);
        if (message.is_object()) {
            for (const auto& arg : message.value("args", nlohmann::json::array())) {
                if (arg.is_string()) {
                    args.push_back(arg.get<std::string>());
                }
            }
            if (message.contains("cwd") && message["cwd"].is_string()) {
                cwd = message["cwd"].get<std::string>();
            }
        }
        on_second_start_(std::move(args), std::move(cwd));
        // The later start waits for this before it leaves. Three bytes into a socket nothing
        // else was written to: the system takes them at once.
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(reader->connection));
        (void)g_output_stream_write_all(out, "ok\n", 3, nullptr, nullptr, nullptr);
    }
    // Deleting the reader releases its reference to the connection. A rejected or timed-out client
    // gets no "ok" and sees the connection end.
    delete reader;
}

}  // namespace vantrel::shell
