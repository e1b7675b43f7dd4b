#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace vantrel {

// Serialises every append (with its rotation check) and every read of the log's tail.
extern std::mutex LOG_LOCK;

inline constexpr std::uintmax_t kLogRotateBytes = 3'145'728;

// How much of one outside text (an address, an id, a title) a log line quotes. Ordinary
// addresses fit whole; one of megabytes must not make a line of megabytes, which would rotate
// older lines out of the log and fill the diagnostics report.
inline constexpr size_t kLogQuoteBytes = 512;

// `text` as a log line quotes it: whole up to kLogQuoteBytes bytes, else cut there before a
// character and followed by "…".
std::string log_quote(std::string_view text);

// Appends "[time] [LEVEL] [category] message\n" to vantrel.log, rotating first at 3 MiB.
// Each field is written on the one line: control characters, line separators and bidirectional
// controls escaped ("\n", "\x1B", "\u0085", "\u2028", "\u202E"), bytes that are not UTF-8 as
// U+FFFD. Never fails: a line that cannot be written is lost.
void log(std::string_view level, std::string_view category, std::string_view message);

// At most the last `count` lines of vantrel.log; empty on any failure.
std::vector<std::string> get_recent_logs(size_t count);

}  // namespace vantrel
