#include "util/unicode_case.hpp"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "util/ascii_case.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

// The case tables come from glibc's built-in C.UTF-8 locale, set for the calling thread only,
// so the process locale stays untouched.
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

class ThreadLocale {
  public:
    explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(previous_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t previous_;
};

// One decoded character, or bytes that are not UTF-8 (`valid` false).
struct Unit {
    wint_t code_point;
    std::string_view bytes;
    bool valid;
};

std::vector<Unit> decode(std::string_view text) {
    std::vector<Unit> units;
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = decode_utf8_at(text, i);
        units.push_back(
            {c.valid ? static_cast<wint_t>(c.code_point) : 0, text.substr(i, c.length), c.valid});
        i += c.length;
    }
    return units;
}

bool is_cased(wint_t c) {
    return iswupper(c) || iswlower(c);
}

// The characters that the word-final test looks through: apostrophes, the full stop and
// colon, soft hyphen, middle dot and combining marks (the common part of Case_Ignorable).
bool is_case_ignorable(wint_t c) {
    switch (c) {
        case 0x27:
        case 0x2E:
        case 0x3A:
        case 0xAD:
        case 0xB7:
        case 0x2019:
            return true;
        default:
            return c >= 0x300 && c <= 0x36F;
    }
}

bool cased_next_to(const std::vector<Unit>& units, size_t at, bool forward) {
    size_t i = at;
    while (forward ? i + 1 < units.size() : i > 0) {
        i = forward ? i + 1 : i - 1;
        if (!units[i].valid) {
            return false;
        }
        if (!is_case_ignorable(units[i].code_point)) {
            return is_cased(units[i].code_point);
        }
    }
    return false;
}

void append_encoded(std::string& out, wint_t c) {
    char buffer[MB_LEN_MAX];
    mbstate_t state{};
    const size_t length = wcrtomb(buffer, static_cast<wchar_t>(c), &state);
    if (length != static_cast<size_t>(-1)) {
        out.append(buffer, length);
    }
}

}  // namespace

std::string to_lower_unicode(std::string_view text) {
    const locale_t locale = utf8_locale();
    if (locale == locale_t{}) {
        return ascii_lower(text);  // no UTF-8 tables: the ASCII letters are the safe part
    }
    ThreadLocale scoped(locale);
    const std::vector<Unit> units = decode(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        if (!unit.valid) {
            out += unit.bytes;
        } else if (unit.code_point == 0x130) {
            out += "i\xCC\x87";
        } else if (unit.code_point == 0x3A3) {
            const bool final_sigma =
                cased_next_to(units, i, false) && !cased_next_to(units, i, true);
            append_encoded(out, final_sigma ? 0x3C2 : 0x3C3);
        } else {
            append_encoded(out, towlower(unit.code_point));
        }
    }
    return out;
}

}  // namespace vantrel
