/*
 * Writes a quoted JSON string, copying each run of plain bytes with a single append and escaping
 * only quotes, backslashes and bytes below 0x20. Text that fails the UTF-8 check is escaped from
 * its sanitize_utf8 copy instead of the original.
 */
#include "util/json_string.hpp"

#include <fmt/format.h>

#include "util/utf8.hpp"

namespace vantrel {

namespace {

void append_escaped(std::string& out, std::string_view text) {
    size_t plain_from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 is kept as is; DEL (0x7F) is not
        // escaped either.
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += fmt::format("\\u{:04x}", c);
        }
    }
    out.append(text, plain_from);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    if (is_valid_utf8(text)) {
        append_escaped(out, text);
    } else {
        append_escaped(out, sanitize_utf8(text));
    }
    out += '"';
}

}  // namespace vantrel
