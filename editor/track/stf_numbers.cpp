/*
 * Turns STF tokens into numbers and measures what is left of a block. Integers saturate at the int
 * range; a malformed token, or a real that is not finite, gives 0. StfBlockUnitsLeft finds the
 * block's end by leaving it, then restores the cursor and block stack.
 */
#include "editor/track/stf_numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace tilvane {

int ParseStfInt(std::string_view token) {
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars accepts a leading '-' but not '+', so "+12" is read as "12".
    if (first != last && *first == '+') ++first;
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Overflow keeps its sign: "-99999999999999999999" gives INT_MIN.
    if (error == std::errc::result_out_of_range) return first != last && *first == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc()) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

double ParseStfReal(std::string_view token) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // "inf" and "nan" parse, but are refused as 0.
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

int ReadStfInt(StfTextReader& reader) { return ParseStfInt(ReadStfToken(reader)); }

double ReadStfReal(StfTextReader& reader) { return ParseStfReal(ReadStfToken(reader)); }

bool AtStfBlockEnd(const StfTextReader& reader) {
    const std::u16string& t = reader.text;
    std::size_t i = reader.cursor;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n')) ++i;
    return i >= t.size() || t[i] == u')';
}

std::size_t StfBlockUnitsLeft(StfTextReader& reader) {
    const std::size_t cursor = reader.cursor;
    const bool entered = !reader.blockStack.empty();
    const std::size_t top = entered ? reader.blockStack.back() : 0;
    std::size_t end = reader.text.size();
    // A failed leave keeps the text's end. After a successful one, the end is the unit before the
    // new cursor, and the popped entry is pushed back.
    if (LeaveStfBlock(reader)) {
        end = reader.cursor - 1;
        if (entered) reader.blockStack.push_back(top);
    }
    reader.cursor = cursor;
    return end > cursor ? end - cursor : 0;
}

}  // namespace tilvane
