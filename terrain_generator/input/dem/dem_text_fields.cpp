/*
 * Turns a DEM file into padded logical records and parses the numbers in them. Fill keeps a
 * sliding window in the 64 KiB buffer, and Next consumes it from begin_ to end_. Every record it
 * hands out is exactly 1024 characters. ScanInt walks digits by hand and ScanReal uses from_chars,
 * so neither depends on the locale.
 */
#include "terrain_generator/input/dem/dem_text_fields.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace ravok {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SkipSpaces(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

}  // namespace

// Moves the unread tail to the front before reading, so space freed by consumed records is reused;
// eof_ latches after the first empty fread, and later calls read nothing.
bool DemRecordReader::Fill() {
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) eof_ = true;
    end_ += got;
    return got > 0;
}

DemRecordReader::Kind DemRecordReader::Next(std::string& record) {
    // One read: up to 1024 characters, or through the first line feed.
    if (end_ - begin_ < kDemRecordLength + 1) Fill();
    if (begin_ == end_) return Kind::End;
    const std::size_t available = std::min(end_ - begin_, kDemRecordLength);
    const char* start = buffer_.data() + begin_;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t length =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : available;
    begin_ += length;

    // The line end that follows a full-length record arrives as a read of its own.
    if (start[0] == '\n' || (start[0] == '\r' && (length == 1 || start[1] == '\n')))
        return Kind::LineEnd;

    // Example: a read of "ABC\r\n" has length 5; these two steps leave 3, and resize pads it with
    // blanks to 1024.
    if (length > 0 && start[length - 1] == '\n') --length;
    if (length > 0 && start[length - 1] == '\r') --length;
    record.assign(start, length);
    record.resize(kDemRecordLength, ' ');
    return Kind::Record;
}

std::optional<std::int32_t> ScanInt(std::string_view text, std::size_t width) {
    text.remove_prefix(SkipSpaces(text));
    text = text.substr(0, width);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    const std::size_t firstDigit = i;
    // Digits stop accumulating once the value reaches 2^40, so int64 cannot overflow; later digits
    // are still consumed. Example: "-99999999999" gives -99999999999, clamped to the int32
    // minimum.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    // A lone sign, or a first character that is not a digit, yields nullopt.
    if (i == firstDigit) return std::nullopt;
    if (negative) value = -value;
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
}

std::optional<double> ScanReal(std::string_view text) {
    text.remove_prefix(SkipSpaces(text));
    // from_chars takes a minus sign but not a plus sign.
    bool negate = false;
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // "+-5" and "--5" are refused, since from_chars would otherwise take the second sign as
        // the number's own.
        if (!text.empty() && text[0] == '-') return std::nullopt;
    } else if (!text.empty() && text[0] == '-') {
        negate = true;
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end == text.data()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Out of range: as strtod does, a huge value (the caller refuses it) or zero.
        value = std::numeric_limits<double>::infinity();
        // Any "e-" in the parsed text marks underflow, so "1e-400" becomes 0 while "1e400" stays
        // infinite.
        for (const char* p = text.data(); p < end; ++p)
            if ((*p == 'e' || *p == 'E') && p + 1 < end && p[1] == '-') value = 0.0;
    }
    return negate ? -value : value;
}

// An empty field counts as blank.
bool IsBlankField(std::string_view field) {
    for (char c : field)
        if (c != ' ') return false;
    return true;
}

}  // namespace ravok
