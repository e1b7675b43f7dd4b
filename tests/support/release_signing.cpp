/*
 * Drives the minisign command line to make a key pair and sign files, and builds the release an
 * update test downloads: a copy of the test program with its version text changed to 3.7.0,
 * signed, plus a JSON manifest pointing at it. Commands run through the shell with single-quoted
 * paths, and an exit status of 0 is success.
 */
#include "support/release_signing.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace vantrel::testing {

namespace {

bool run(const std::string& args) {
    // Standard input comes from /dev/null so a prompt can never wait on the terminal, and output
    // is discarded.
    const std::string command = "minisign " + args + " </dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // Closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

bool make_minisign_key(const std::filesystem::path& folder, const std::string& name) {
    const auto base = (folder / name).string();
    // -W makes a key without a password, which lets signing run without input.
    return run("-G -W -p " + quoted(base + ".pub") + " -s " + quoted(base + ".key"));
}

bool minisign_file(const std::filesystem::path& file, const std::filesystem::path& folder,
                   const std::string& name, const std::string& trusted_comment, bool legacy) {
    return run(std::string("-S ") + (legacy ? "-l " : "") + "-s " +
               quoted((folder / name).string() + ".key") + " -m " + quoted(file.string()) + " -t " +
               quoted(trusted_comment));
}

std::string updater_public_key(const std::filesystem::path& folder, const std::string& name) {
    std::ifstream in(folder / (name + ".pub"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return base64(text.str());
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each three bytes give four characters, and a short last group is padded with '='. Example:
    // "ab" is 0x616200, whose 6-bit groups 24, 22 and 8 give "YWI=".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<uint8_t>(bytes[i + 2]);
        }
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

namespace {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SignedRelease prepare_signed_release(const std::filesystem::path& test_build,
                                     const std::filesystem::path& program,
                                     const std::filesystem::path& folder, const std::string& key) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(program.parent_path(), ec);
    // Any failed step gives an empty SignedRelease; create_directories reports through ec and is
    // not checked itself.
    if (!fs::copy_file(test_build, program, fs::copy_options::overwrite_existing, ec) ||
        ::chmod(program.c_str(), 0755) != 0 || !make_minisign_key(folder, key)) {
        return {};
    }
    std::string bytes = read_bytes(program);
    size_t replaced = 0;
    // Every occurrence is replaced by text of the same length, so offsets in the binary stay
    // valid; the search resumes at the replaced spot, which no longer matches.
    for (size_t at = bytes.find("3.6.0"); at != std::string::npos; at = bytes.find("3.6.0", at)) {
        bytes.replace(at, 5, "3.7.0");
        ++replaced;
    }
    const fs::path release = folder / "release" / "vantrel-3.7.0-linux-x86_64";
    fs::create_directories(release.parent_path(), ec);
    std::ofstream(release, std::ios::binary) << bytes;
    // A build without the old version text could not be told apart, so it counts as a failure.
    if (replaced == 0 || !minisign_file(release, folder, key, "vantrel 3.7.0 linux-x86_64")) {
        return {};
    }
    // The returned bytes are the changed release, not the copy at `program`.
    return {std::move(bytes), read_bytes(release.string() + ".minisig")};
}

std::string release_manifest(const std::string& file_url, const std::string& signature) {
    const nlohmann::json manifest = {
        {"version", "3.7.0"},
        {"notes", "Daha hızlı indirme"},
        {"pub_date", "2026-12-14T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", file_url}, {"signature", signature}}}}}};
    return manifest.dump();
}

}  // namespace vantrel::testing
