#include "msts/stf_text_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/files.h"
#include "platform/text.h"

namespace msts {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kQuote = u'"';

bool IsWhite(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A double quote opens a quoted string only where a token can start: after white
// space, a parenthesis or the byte-order mark. Real files write inch marks inside
// words ("30\" pipe" in a comment); flipping the quote state there would hide every
// record up to the next quote mark. Inside a string the next quote always closes it.
bool OpensQuote(std::u16string_view t, std::size_t i) {
    if (t[i] != kQuote) return false;
    if (i == 0) return true;
    const char16_t before = t[i - 1];
    return IsWhite(before) || before == u'(' || before == u')' || before == kByteOrderMark;
}

// At the quote that opens a string, moves `i` to the quote that closes it in one search;
// false when none does (an unclosed quote runs to the end of the text).
bool SkipQuotedString(const std::u16string& t, std::size_t& i) {
    i = t.find(kQuote, i + 1);
    return i != std::u16string::npos;
}

// One step of the quote state over the unit at i: true when the unit belongs to a
// quoted string (its quote marks included) and so is neither structure nor keyword.
bool StepQuoted(const std::u16string& t, std::size_t i, bool& quoted) {
    if (quoted) {
        if (t[i] == kQuote) quoted = false;
        return true;
    }
    if (OpensQuote(t, i)) {
        quoted = true;
        return true;
    }
    return false;
}

// The text holds raw little-endian units; check the mark and lower-case outside
// quotes. ASCII only: keywords are ASCII, and a locale-dependent mapping would make
// the same file read differently on different machines.
bool FinishLoad(std::u16string& units) {
    if constexpr (std::endian::native == std::endian::big) {
        for (char16_t& u : units) u = char16_t((u >> 8) | (u << 8));
    }
    if (units.empty() || units[0] != kByteOrderMark) return false;
    bool quoted = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (StepQuoted(units, i, quoted)) continue;
        char16_t& u = units[i];
        u = plat::AsciiLower(u);
    }
    return true;
}

std::size_t SkipWhite(const std::u16string& t, std::size_t i) {
    while (i < t.size() && IsWhite(t[i])) ++i;
    return i;
}

// The "(" that opens the block of a keyword matched at `from`. Stops at a ")" of the
// current level: a match that is a plain value must not enter the next sibling's block.
bool FindBlockOpening(const std::u16string& t, std::size_t from, std::size_t& open) {
    bool quoted = false;
    for (std::size_t i = from; i < t.size(); ++i) {
        if (StepQuoted(t, i, quoted)) continue;
        const char16_t c = t[i];
        if (c == u'(') {
            open = i;
            return true;
        }
        if (c == u')') return false;
    }
    return false;
}

// Where the next token lies: [begin, end) in the text, and where the cursor goes.
struct TokenSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

TokenSpan ScanToken(const StfTextReader& reader) {
    const std::u16string& t = reader.text;
    std::size_t i = SkipWhite(t, std::min(reader.cursor, t.size()));
    TokenSpan span;
    if (i < t.size() && OpensQuote(t, i)) {
        span.begin = i + 1;
        std::size_t j = span.begin;
        while (j < t.size() && t[j] != kQuote) ++j;
        span.end = j;
        span.next = j < t.size() ? j + 1 : j;  // an unclosed quote runs to the end
        return span;
    }
    // A bare token ends before white space or ")"; the ")" stays for the caller.
    span.begin = i;
    std::size_t j = i;
    while (j < t.size() && t[j] != u')' && !IsWhite(t[j])) ++j;
    span.end = j;
    span.next = j;
    return span;
}

// Makes a text of `count` units, lets `fill` put the file's units in (it may shorten
// the text to what there really was), finishes it and hands it to the reader. 0, the
// reader left empty, when the text is not one or memory runs out on a huge file.
template <class Fill>
int TakeText(std::size_t count, const Fill& fill, StfTextReader& reader) {
    try {
        std::u16string units(count, u'\0');
        fill(units);
        if (!FinishLoad(units)) return 0;
        reader.text = std::move(units);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    return 1;
}

}  // namespace

int LoadStfTextFromMemory(const std::uint8_t* bytes, std::size_t size, StfTextReader& reader) {
    FreeStfText(reader);
    if (bytes == nullptr || size < 2 || size > kMaxStfTextBytes) return 0;
    return TakeText(
        size / 2,
        [bytes](std::u16string& units) { std::memcpy(units.data(), bytes, units.size() * 2); },
        reader);
}

int LoadStfText(const std::filesystem::path& fileName, StfTextReader& reader) {
    FreeStfText(reader);
    const auto in = plat::RandomAccessFile::Open(fileName, plat::RandomAccessFile::Mode::Read);
    if (!in) return 0;
    if (in->Size() > kMaxStfTextBytes) {
        reader.loadProblem = fileName.string() + " is larger than " +
                             std::to_string(kMaxStfTextBytes >> 20) +
                             " MB, more than any MSTS text file holds, and was not read.";
        return 0;
    }
    if (in->Size() < 2) return 0;
    // The size is only a first guess: the read says how much there really was.
    return TakeText(
        static_cast<std::size_t>(in->Size()) / 2,
        [&in](std::u16string& units) {
            const std::size_t got = in->ReadUpTo(
                0, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(units.data()),
                                           units.size() * 2));
            units.resize(got / 2);
        },
        reader);
}

int CompareWidePrefix(std::u16string_view keyword, const StfTextReader& reader,
                      std::size_t position) {
    const std::u16string& t = reader.text;
    if (position > t.size() || keyword.size() > t.size() - position) return 0;
    return std::u16string_view(t).substr(position, keyword.size()) == keyword ? 1 : 0;
}

int FindStfKeyword(std::u16string_view keyword, StfTextReader& reader) {
    if (keyword.empty()) return 0;
    // A real global tsection.dat is searched thousands of times, mostly for keywords a
    // block does not hold, so this loop is the reader's hot path: a quoted string is
    // skipped in one search, and only a unit that starts the keyword is compared.
    const std::u16string& t = reader.text;
    const char16_t first = keyword.front();
    int depth = 0;
    for (std::size_t i = reader.cursor; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == kQuote) {
            if (OpensQuote(t, i) && !SkipQuotedString(t, i)) return 0;
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            if (--depth < 0) return 0;  // the current block ended
            continue;
        }
        if (depth != 0 || c != first || !CompareWidePrefix(keyword, reader, i)) continue;
        std::size_t open = 0;
        if (!FindBlockOpening(t, i, open)) return 0;
        reader.blockStack.push_back(reader.cursor);
        reader.cursor = open + 1;
        return 1;
    }
    return 0;
}

std::string ReadStfToken(StfTextReader& reader) {
    const TokenSpan span = ScanToken(reader);
    std::string token;
    token.reserve(span.end - span.begin);
    for (std::size_t i = span.begin; i < span.end; ++i)
        token.push_back(static_cast<char>(reader.text[i] & 0xFF));
    reader.cursor = span.next;
    return token;
}

std::u16string ReadStfTokenWide(StfTextReader& reader) {
    const TokenSpan span = ScanToken(reader);
    std::u16string token = reader.text.substr(span.begin, span.end - span.begin);
    reader.cursor = span.next;
    return token;
}

int SkipStfToken(StfTextReader& reader) {
    const std::u16string& t = reader.text;
    std::size_t i = SkipWhite(t, reader.cursor);
    if (i >= t.size()) {
        reader.cursor = t.size();
        return 1;
    }
    if (OpensQuote(t, i)) {
        ++i;
        while (i < t.size() && t[i] != kQuote) ++i;
    } else {
        while (i < t.size() && t[i] != u')') ++i;
    }
    reader.cursor = i < t.size() ? i + 1 : i;
    return 1;
}

int LeaveStfBlock(StfTextReader& reader) {
    const std::u16string& t = reader.text;
    int depth = 0;
    for (std::size_t i = reader.cursor; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == kQuote) {
            if (OpensQuote(t, i) && !SkipQuotedString(t, i)) return 0;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth < 0) {
            reader.cursor = i + 1;
            if (!reader.blockStack.empty()) reader.blockStack.pop_back();
            return 1;
        }
    }
    return 0;
}

void RewindStfBlock(StfTextReader& reader) {
    reader.cursor = reader.blockStack.empty() ? 0 : reader.blockStack.back();
}

int FreeStfText(StfTextReader& reader) {
    reader.text = std::u16string();
    reader.blockStack = std::vector<std::size_t>();
    reader.cursor = 0;
    reader.loadProblem.clear();
    return 1;
}

std::size_t FindOutsideQuotes(std::u16string_view units, std::u16string_view needle) {
    if (needle.empty() || units.size() < needle.size()) return std::u16string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= units.size(); ++i) {
        if (OpensQuote(units, i)) {
            // The next quote closes the string; an unclosed one runs to the end.
            i = units.find(kQuote, i + 1);
            if (i == std::u16string_view::npos) return i;
            continue;
        }
        if (units.compare(i, needle.size(), needle) == 0) return i;
    }
    return std::u16string_view::npos;
}

}  // namespace msts
