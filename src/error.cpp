/*
 * Turns an AppError into the text the page sees: display() joins a per-kind prefix with the
 * message, and to_json_text() wraps that one text as a JSON string. The from helpers keep only an
 * error's text, under the Io or Json kind.
 */
#include "error.hpp"

#include <cstring>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Cancelled gets an empty prefix because display() returns its fixed sentence before asking for
// one; the final return covers values outside the enum.
std::string_view prefix_of(AppError::Kind kind) {
    switch (kind) {
        case AppError::Kind::Io:
            return "G/Ç Hatası";
        case AppError::Kind::Network:
            return "Ağ Hatası";
        case AppError::Kind::Process:
            return "Süreç Hatası";
        case AppError::Kind::NotFound:
            return "Bulunamadı";
        case AppError::Kind::InvalidInput:
            return "Geçersiz Girdi";
        case AppError::Kind::Json:
            return "JSON Serileştirme Hatası";
        case AppError::Kind::Download:
            return "İndirme Hatası";
        case AppError::Kind::Cancelled:
            return {};
        case AppError::Kind::Internal:
            return "Dahili Sistem Hatası";
    }
    return {};
}

}  // namespace

AppError AppError::from(const std::error_code& ec) {
    return io(ec.message());
}

AppError AppError::from_errno(int err) {
    return io(std::strerror(err));
}

AppError AppError::from_json_error(const std::exception& e) {
    return json(e.what());
}

std::string AppError::display() const {
    if (kind_ == Kind::Cancelled) {
        return "İşlem kullanıcı tarafından iptal edildi";
    }
    std::string text(prefix_of(kind_));
    text += ": ";
    text += message_;
    return text;
}

std::string AppError::to_json_text() const {
    // Compact, non-ASCII left unescaped, and invalid UTF-8 replaced with U+FFFD rather than making
    // dump throw.
    return nlohmann::json(display()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vantrel
