#include "support/release_signing.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vantrel::testing {

namespace {

bool run(const std::string& args) {
    const std::string command = "minisign " + args + " </dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

bool make_minisign_key(const std::filesystem::path& folder, const std::string& name) {
    const auto base = (folder / name).string();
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

}  // namespace vantrel::testing
