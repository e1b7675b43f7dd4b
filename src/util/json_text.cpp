#include "util/json_text.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/format.h>

namespace vantrel::json_text {

using nlohmann::json;

namespace {

// Positions are kept for the root, its members and their members: as deep as the record readers
// name a fault. Below that nothing is recorded, so a deeply nested value that a reader skips
// costs time and memory in proportion to its size, not to the square of its depth.
constexpr size_t kLocatedDepth = 2;

// Hands the text to the parser byte by byte and remembers how far it has read.
class CountingIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        if (at_ > *furthest_) {
            *furthest_ = at_;
        }
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_ = nullptr;
    const char** furthest_ = nullptr;
};

// Builds the value like nlohmann's own DOM parser, plus the positions the readers report.
class LocatingHandler {
  public:
    LocatingHandler(Document& doc, const char* begin, const char** furthest, bool locate)
        : doc_(doc), begin_(begin), furthest_(furthest), locate_(locate) {}

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(json::number_integer_t value) { return number(value); }
    bool number_unsigned(json::number_unsigned_t value) { return number(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return number(value); }
    bool string(json::string_t& value) { return scalar(std::move(value)); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& key) {
        Frame& top = stack_.back();
        if (top.node->contains(key)) {
            doc_.any_repeats = true;
            if (locating_at(stack_.size())) {
                doc_.repeats.try_emplace(child_pointer(top.pointer, key), consumed());
            }
        }
        top.key = std::move(key);
        return true;
    }

    // nlohmann says "[json.exception.parse_error.101] parse error at line L, column C: what";
    // the readers' own errors read "what at line L column C", so this one is put the same way.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string_view what = e.what();
        if (what.starts_with("[json.exception.")) {
            if (auto close = what.find("] "); close != std::string_view::npos) {
                what.remove_prefix(close + 2);
            }
        }
        constexpr std::string_view lead = "parse error at line ";
        const size_t comma = what.find(", column ");
        const size_t colon = what.find(": ");
        if (what.starts_with(lead) && comma != std::string_view::npos &&
            colon != std::string_view::npos && comma < colon) {
            const std::string_view line = what.substr(lead.size(), comma - lead.size());
            const std::string_view column = what.substr(comma + 9, colon - comma - 9);
            error_ = fmt::format("{} at line {} column {}", what.substr(colon + 2), line, column);
        } else {
            error_ = std::string(what);
        }
        return false;
    }

    std::string take_error() { return std::move(error_); }

  private:
    struct Frame {
        json* node;
        std::string pointer;
        std::string key;  // the member being read, in an object
    };

    size_t consumed() const { return static_cast<size_t>(*furthest_ - begin_); }

    // Whether a value `depth` levels below the root gets its position recorded.
    bool locating_at(size_t depth) const { return locate_ && depth <= kLocatedDepth; }

    struct Placed {
        json* node;
        std::string pointer;  // empty unless `located`
        bool located;
    };

    // Puts a value into its parent (or makes it the root) and returns where it lives.
    Placed place(json value) {
        const bool located = locating_at(stack_.size());
        if (stack_.empty()) {
            doc_.value = std::move(value);
            return {&doc_.value, std::string(), located};
        }
        Frame& top = stack_.back();
        if (top.node->is_array()) {
            std::string pointer =
                located ? top.pointer + "/" + std::to_string(top.node->size()) : std::string();
            top.node->push_back(std::move(value));
            return {&top.node->back(), std::move(pointer), located};
        }
        json& slot = (*top.node)[top.key];
        slot = std::move(value);
        return {&slot, located ? child_pointer(top.pointer, top.key) : std::string(), located};
    }

    bool scalar(json value) {
        Placed placed = place(std::move(value));
        if (placed.located) {
            doc_.ends[std::move(placed.pointer)] = consumed();
        }
        return true;
    }

    // The lexer reads one byte past a number before it knows the number has ended.
    bool number(json value) {
        Placed placed = place(std::move(value));
        if (!placed.located) {
            return true;
        }
        size_t end = consumed();
        if (end > 0 && end <= doc_.text.size()) {
            const char last = doc_.text[end - 1];
            if (!(last >= '0' && last <= '9') && last != '.' && last != 'e' && last != 'E' &&
                last != '+' && last != '-') {
                --end;
            }
        }
        doc_.ends[std::move(placed.pointer)] = end;
        return true;
    }

    bool open(json container) {
        Placed placed = place(std::move(container));
        stack_.push_back({placed.node, std::move(placed.pointer), {}});
        return true;
    }

    bool close() {
        if (locating_at(stack_.size() - 1)) {
            doc_.ends[std::move(stack_.back().pointer)] = consumed();
        }
        stack_.pop_back();
        return true;
    }

    Document& doc_;
    const char* begin_;
    const char** furthest_;
    bool locate_;
    std::vector<Frame> stack_;
    std::string error_;
};

}  // namespace

std::expected<Document, std::string> parse(std::string_view text, bool locate) {
    // The parser takes a NUL byte for the end of the text and would silently drop whatever
    // follows it; JSON has no place for a raw NUL, so the text is damaged.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return std::unexpected("NUL byte in the text" + position_text(text, nul + 1));
    }
    Document doc;
    doc.text = text;
    const char* begin = text.data();
    const char* furthest = begin;
    LocatingHandler handler(doc, begin, &furthest, locate);
    const bool ok = json::sax_parse(CountingIterator(begin, &furthest),
                                    CountingIterator(begin + text.size(), &furthest), &handler,
                                    json::input_format_t::json, true);
    if (!ok) {
        return std::unexpected(handler.take_error());
    }
    return doc;
}

std::string position_text(std::string_view text, size_t consumed) {
    consumed = std::min(consumed, text.size());
    if (consumed == 0) {
        return " at line 1 column 0";
    }
    const size_t last = consumed - 1;
    const std::string_view before = text.substr(0, last);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t newline = before.rfind('\n');
    const size_t column = newline == std::string_view::npos ? last + 1 : last - newline;
    return fmt::format(" at line {} column {}", line, column);
}

std::string child_pointer(const std::string& parent, std::string_view key) {
    std::string pointer = parent;
    pointer += '/';
    for (char c : key) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
    return pointer;
}

}  // namespace vantrel::json_text
