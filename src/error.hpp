#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include <exception>

namespace vantrel {

// The one error type of the core. The page only ever sees `display()`.
class AppError {
  public:
    enum class Kind {
        Io,
        Network,
        Process,
        NotFound,
        InvalidInput,
        Json,
        Download,
        Cancelled,
        Internal,
    };

    static AppError io(std::string message) { return {Kind::Io, std::move(message)}; }
    static AppError network(std::string message) { return {Kind::Network, std::move(message)}; }
    static AppError process(std::string message) { return {Kind::Process, std::move(message)}; }
    static AppError not_found(std::string message) { return {Kind::NotFound, std::move(message)}; }
    static AppError invalid_input(std::string message) {
        return {Kind::InvalidInput, std::move(message)};
    }
    static AppError json(std::string message) { return {Kind::Json, std::move(message)}; }
    static AppError download(std::string message) { return {Kind::Download, std::move(message)}; }
    static AppError cancelled() { return {Kind::Cancelled, {}}; }
    static AppError internal(std::string message) { return {Kind::Internal, std::move(message)}; }

    // Conversions from the errors of the components the core builds on; only the text is kept.
    static AppError from(const std::error_code& ec);
    static AppError from_errno(int err);
    // A JSON reader or writer failure (nlohmann throws std::exception subclasses).
    static AppError from_json_error(const std::exception& e);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

    // "Prefix: message", or the fixed cancellation text.
    std::string display() const;
    // The JSON form is one string holding the display text, never an object.
    std::string to_json_text() const;

    bool operator==(const AppError&) const = default;

  private:
    AppError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

template <class T>
using Result = std::expected<T, AppError>;

// Shorthand for returning an error from a function whose result is `Result<T>`.
inline std::unexpected<AppError> fail(AppError e) {
    return std::unexpected(std::move(e));
}

}  // namespace vantrel
