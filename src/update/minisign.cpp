/*
 * Reads minisign public keys and signatures and checks a file against them with libsodium's
 * Ed25519. Keys and signatures are parsed from their text lines into fixed-size arrays.
 * verify_file first checks the global signature over the signature and trusted comment. It then
 * checks the signature over the file: over its whole bytes, or over its BLAKE2b-512 digest when
 * prehashed. Failures are invalid-input errors, except read errors and a failed libsodium start.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "platform/fd_io.hpp"
#include "platform/file_system.hpp"

namespace vantrel::update {

namespace {

// Each prefix is matched at a line's start; the trusted one ends with a space, so the comment
// stored is the text after it.
constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

AppError bad_key(std::string_view why) {
    return AppError::invalid_input(fmt::format("güncelleme açık anahtarı okunamadı: {}", why));
}

AppError bad_signature(std::string_view why) {
    return AppError::invalid_input(fmt::format("güncelleme imzası okunamadı: {}", why));
}

// libsodium must not be used when its start failed; then nothing verifies.
Result<void> start_sodium() {
    // The static makes sodium_init run once, on the first verification; later calls reuse its
    // result.
    static const bool started = sodium_init() >= 0;
    if (!started) {
        return fail(AppError::internal("libsodium başlatılamadı"));
    }
    return {};
}

std::string_view trim_line_end(std::string_view line) {
    // Trimming the carriage return lets files with CRLF line ends parse like those with LF.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(trim_line_end(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    // Only trailing empty lines are dropped: "a\nb\n\n" gives two lines, while an empty line in
    // the middle stays and changes the line count the parsers check.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// Base64 (standard alphabet, with padding) of exactly `size` bytes.
bool decode_base64(std::string_view text, uint8_t* out, size_t size) {
    size_t length = 0;
    const char* end = nullptr;
    // No characters are skipped, and the decoded length must equal `size` with all of `text`
    // consumed, so a key line that decodes to 41 or 43 bytes fails.
    if (sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    return length == size && end == text.data() + text.size();
}

std::string key_id_text(const KeyId& id) {
    // minisign prints the id as a little-endian 64-bit number in upper-case hex.
    std::string text;
    // Runs i from the last byte down to 0: bytes 01 02 03 04 05 06 07 08 print as
    // 0807060504030201.
    for (size_t i = id.size(); i-- > 0;) {
        text += fmt::format("{:02X}", id[i]);
    }
    return text;
}

Result<std::string> read_whole(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return fail(AppError::from(ec));
    }
    auto fd = platform::open_for_reading(file);
    if (!fd) {
        return fail(AppError::from(fd.error()));
    }
    std::string bytes;
    bytes.reserve(size);
    if (const std::error_code read = platform::read_all(*fd, bytes, size)) {
        return fail(AppError::from(read));
    }
    if (bytes.size() < size) {
        return fail(AppError::io("dosya okunurken kısaldı: " + file.string()));
    }
    return bytes;
}

Result<std::array<uint8_t, crypto_generichash_BYTES_MAX>> blake2b_512(
    const std::filesystem::path& file) {
    auto fd = platform::open_for_reading(file);
    if (!fd) {
        return fail(AppError::from(fd.error()));
    }
    crypto_generichash_state state;
    // Unkeyed BLAKE2b with the 64-byte output, fed chunk by chunk so the file never sits whole in
    // memory.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    const std::error_code read = platform::read_chunks(*fd, [&](std::string_view chunk) {
        crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(chunk.data()),
                                  chunk.size());
        return std::error_code();
    });
    if (read) {
        return fail(AppError::from(read));
    }
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

}  // namespace

Result<MinisignPublicKey> parse_public_key(std::string_view text) {
    const auto lines = split_lines(text);
    std::string_view key_line;
    // One line is a bare key; two are an untrusted comment and then the key; any other count
    // fails.
    if (lines.size() == 1) {
        key_line = lines[0];
    } else if (lines.size() == 2 && lines[0].starts_with(kUntrusted)) {
        key_line = lines[1];
    } else {
        return fail(bad_key("bir yorum satırı ve bir anahtar satırı bekleniyordu"));
    }
    // 2 bytes of algorithm, 8 of key id and 32 of Ed25519 key: 42 in all.
    std::array<uint8_t, 2 + 8 + 32> raw{};
    if (!decode_base64(key_line, raw.data(), raw.size())) {
        return fail(bad_key("anahtar satırı minisign biçiminde değil"));
    }
    if (raw[0] != 'E' || raw[1] != 'd') {
        return fail(bad_key("Ed25519 anahtarı değil"));
    }
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw.data() + 2, key.key_id.size());
    std::memcpy(key.key.data(), raw.data() + 10, key.key.size());
    return key;
}

Result<MinisignPublicKey> decode_updater_public_key(std::string_view base64_text) {
    std::string text(base64_text.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Newlines, carriage returns and spaces inside the text are skipped; the output buffer, as
    // long as the input, always fits the shorter decoded bytes.
    if (sodium_base642bin(reinterpret_cast<uint8_t*>(text.data()), text.size(), base64_text.data(),
                          base64_text.size(), "\n\r ", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != base64_text.data() + base64_text.size()) {
        return fail(bad_key("Base64 değil"));
    }
    text.resize(length);
    return parse_public_key(text);
}

Result<MinisignSignature> parse_signature(std::string_view text) {
    const auto lines = split_lines(text);
    // The four lines are the untrusted comment, the signature, the trusted comment and the global
    // signature.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
        return fail(bad_signature("dört satırlık bir minisign imzası bekleniyordu"));
    }
    // 74 bytes: 2 of algorithm, 8 of key id and 64 of signature.
    std::array<uint8_t, 2 + 8 + 64> raw{};
    if (!decode_base64(lines[1], raw.data(), raw.size())) {
        return fail(bad_signature("imza satırı minisign biçiminde değil"));
    }
    MinisignSignature sig;
    // ED marks a signature over the file's BLAKE2b-512 digest, Ed one over its whole bytes.
    if (raw[0] == 'E' && raw[1] == 'D') {
        sig.prehashed = true;
    } else if (raw[0] == 'E' && raw[1] == 'd') {
        sig.prehashed = false;
    } else {
        return fail(bad_signature("bilinmeyen imza türü"));
    }
    std::memcpy(sig.key_id.data(), raw.data() + 2, sig.key_id.size());
    std::memcpy(sig.signature.data(), raw.data() + 10, sig.signature.size());
    sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    if (!decode_base64(lines[3], sig.global_signature.data(), sig.global_signature.size())) {
        return fail(bad_signature("genel imza satırı minisign biçiminde değil"));
    }
    return sig;
}

Result<void> verify_trusted_comment(const MinisignPublicKey& key,
                                    const MinisignSignature& signature) {
    if (auto started = start_sodium(); !started) {
        return fail(started.error());
    }
    // Comparing ids first gives a message naming both keys instead of a bare verification failure.
    if (signature.key_id != key.key_id) {
        return fail(AppError::invalid_input(
            fmt::format("güncelleme imzası başka bir anahtarla atılmış (anahtar {}, beklenen {})",
                        key_id_text(signature.key_id), key_id_text(key.key_id))));
    }
    // The global signature covers the file signature followed by the trusted comment, which ties
    // the comment to this signature.
    std::vector<uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                    key.key.data()) != 0) {
        return fail(AppError::invalid_input("güncelleme imzasının güvenilir yorumu doğrulanamadı"));
    }
    return {};
}

Result<std::string> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                                const std::filesystem::path& file) {
    // The comment is checked before the file is read, so a key mismatch fails without hashing the
    // file.
    if (auto trusted = verify_trusted_comment(key, signature); !trusted) {
        return fail(trusted.error());
    }
    int verified = -1;
    if (signature.prehashed) {
        auto digest = blake2b_512(file);
        if (!digest) {
            return fail(digest.error());
        }
        verified = crypto_sign_verify_detached(signature.signature.data(), digest->data(),
                                               digest->size(), key.key.data());
    } else {
        // Without prehashing, the whole file is held in memory for the one verification call.
        auto bytes = read_whole(file);
        if (!bytes) {
            return fail(bytes.error());
        }
        verified = crypto_sign_verify_detached(signature.signature.data(),
                                               reinterpret_cast<const uint8_t*>(bytes->data()),
                                               bytes->size(), key.key.data());
    }
    if (verified != 0) {
        return fail(AppError::invalid_input("güncelleme dosyasının imzası doğrulanamadı"));
    }
    return signature.trusted_comment;
}

}  // namespace vantrel::update
