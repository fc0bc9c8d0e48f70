#include "msts/stf_text_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What a walk over the text stops at: the units that change the depth or the quote
// state, and, where a keyword may match, the keyword's first two units side by side. A
// real global tsection.dat is walked many times over while it is read, and almost every
// unit of it is one the walks pass over: these find the few that matter eight units at a
// time. Each answers the first such unit at or after `i`, or `n` when there is none.
struct Stops {
    char16_t a, b, c, d;             // single units
    char16_t first = 0, second = 0;  // the pair, when `pair` is set
    bool pair = false;
};

std::size_t FindStop(const char16_t* t, std::size_t n, std::size_t i, const Stops& s) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(s.a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(s.b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(s.c));
    const __m128i vd = _mm_set1_epi16(static_cast<short>(s.d));
    const __m128i v1 = _mm_set1_epi16(static_cast<short>(s.first));
    const __m128i v2 = _mm_set1_epi16(static_cast<short>(s.second));
    // The pair looks one unit ahead, so the wide loop stops one unit earlier.
    for (; i + 9 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                                   _mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)));
        if (s.pair) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
            hit =
                _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi16(v, v1), _mm_cmpeq_epi16(next, v2)));
        }
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask) / 2);
    }
#endif
    for (; i < n; ++i) {
        const char16_t u = t[i];
        if (u == s.a || u == s.b || u == s.c || u == s.d) return i;
        if (s.pair && u == s.first && i + 1 < n && t[i + 1] == s.second) return i;
    }
    return n;
}

// The stops among the units from `i` on, as bits (bit k for unit i + k) over `span`
// units: eight at a time where the text allows, else what is left of it one by one.
// `pairs` has the bits where the pair starts, `units` those of the single units.
struct StopBits {
    unsigned units = 0;
    unsigned pairs = 0;
    std::size_t span = 0;
};

[[gnu::always_inline]] inline StopBits ScanChunk(const char16_t* t, std::size_t n, std::size_t i,
                                                 const Stops& s) {
    StopBits bits;
#if defined(__SSE2__)
    if (i + 9 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const auto eq = [&v](char16_t u) {
            return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(u)));
        };
        const __m128i single =
            _mm_or_si128(_mm_or_si128(eq(s.a), eq(s.b)), _mm_or_si128(eq(s.c), eq(s.d)));
        bits.units =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(single, _mm_setzero_si128())));
        if (s.pair) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
            const __m128i pair = _mm_and_si128(
                eq(s.first), _mm_cmpeq_epi16(next, _mm_set1_epi16(static_cast<short>(s.second))));
            bits.pairs = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(pair, _mm_setzero_si128())));
        }
        bits.span = 8;
        return bits;
    }
#endif
    bits.span = std::min<std::size_t>(n - i, 8);
    for (std::size_t k = 0; k < bits.span; ++k) {
        const char16_t u = t[i + k];
        if (u == s.a || u == s.b || u == s.c || u == s.d) bits.units |= 1u << k;
        if (s.pair && u == s.first && i + k + 1 < n && t[i + k + 1] == s.second)
            bits.pairs |= 1u << k;
    }
    return bits;
}

constexpr Stops kStructure{kQuote, u'(', u')', kQuote};
constexpr Stops kQuoteOnly{kQuote, kQuote, kQuote, kQuote};

std::size_t FindStructure(const std::u16string& t, std::size_t i) {
    return FindStop(t.data(), t.size(), i, kStructure);
}

// At the quote that opens a string, moves `i` to the quote that closes it in one search;
// false when none does (an unclosed quote runs to the end of the text).
bool SkipQuotedString(const std::u16string& t, std::size_t& i) {
    i = FindStop(t.data(), t.size(), i + 1, kQuoteOnly);
    return i < t.size();
}

// A-Z to a-z in [from, to), eight units at a time.
void LowerRun(char16_t* t, std::size_t from, std::size_t to) {
    std::size_t i = from;
#if defined(__SSE2__)
    // (u - 'A') < 26 unsigned, as a signed compare with the sign bit flipped.
    const __m128i base = _mm_set1_epi16(static_cast<short>(u'A'));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i limit = _mm_set1_epi16(static_cast<short>(0x8000 + 26));
    const __m128i gap = _mm_set1_epi16(static_cast<short>(u'a' - u'A'));
    for (; i + 8 <= to; i += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(t + i);
        const __m128i v = _mm_loadu_si128(at);
        const __m128i upper = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, base), flip), limit);
        _mm_storeu_si128(at, _mm_add_epi16(v, _mm_and_si128(upper, gap)));
    }
#endif
    for (; i < to; ++i) t[i] = plat::AsciiLower(t[i]);
}

// The text holds raw little-endian units; check the mark and lower-case outside
// quotes. ASCII only: keywords are ASCII, and a locale-dependent mapping would make
// the same file read differently on different machines.
bool FinishLoad(std::u16string& units) {
    if constexpr (std::endian::native == std::endian::big) {
        for (char16_t& u : units) u = char16_t((u >> 8) | (u << 8));
    }
    if (units.empty() || units[0] != kByteOrderMark) return false;
    // Runs between quote marks are lowered whole; a quote mark inside a word is an
    // ordinary unit of its run, and a string keeps its text up to its closing quote.
    const std::size_t n = units.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t q = i;
        do {
            q = FindStop(units.data(), n, q, kQuoteOnly);
        } while (q < n && !OpensQuote(units, q) && ++q < n);
        LowerRun(units.data(), i, std::min(q, n));
        if (q >= n || !SkipQuotedString(units, q)) break;
        i = q + 1;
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
    for (std::size_t i = FindStructure(t, from); i < t.size(); i = FindStructure(t, i + 1)) {
        const char16_t c = t[i];
        if (c == kQuote) {
            if (OpensQuote(t, i) && !SkipQuotedString(t, i)) return false;
        } else if (c == u'(') {
            open = i;
            return true;
        } else {
            return false;  // the ")" of the current level
        }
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
    return std::char_traits<char16_t>::compare(t.data() + position, keyword.data(),
                                               keyword.size()) == 0
               ? 1
               : 0;
}

int FindStfKeyword(std::u16string_view keyword, StfTextReader& reader) {
    if (keyword.empty()) return 0;
    // A real global tsection.dat is searched thousands of times, mostly for keywords a
    // block does not hold, so this loop is the reader's hot path: a quoted string is
    // skipped in one search, and only the units that change the depth, and at the
    // block's own level those that start the keyword, are looked at one by one.
    const std::u16string& t = reader.text;
    const char16_t first = keyword.front();
    // A keyword of one unit stops at that unit; a longer one at its first two together.
    Stops atLevel = kStructure;
    if (keyword.size() == 1) {
        atLevel.d = first;
    } else {
        atLevel.pair = true;
        atLevel.first = first;
        atLevel.second = keyword[1];
    }
    // Eight units at a time; the stops of each eight are taken in order, a keyword's
    // start only at the block's own level.
    const char16_t* units = t.data();
    const std::size_t n = t.size();
    int depth = 0;
    std::size_t i = reader.cursor;
    while (i < n) {
        const StopBits bits = ScanChunk(units, n, i, atLevel);
        std::size_t next = i + bits.span;
        for (unsigned stops = bits.units | bits.pairs; stops != 0; stops &= stops - 1) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(stops));
            std::size_t j = i + k;
            const char16_t c = units[j];
            if (c == kQuote) {
                if (!OpensQuote(t, j)) continue;
                if (!SkipQuotedString(t, j)) return 0;
                next = j + 1;  // the rest of these eight lay inside the string
                break;
            }
            if (c == u'(') {
                ++depth;
                continue;
            }
            if (c == u')') {
                if (--depth < 0) return 0;  // the current block ended
                continue;
            }
            if (depth != 0 || c != first || !CompareWidePrefix(keyword, reader, j)) continue;
            std::size_t open = 0;
            if (!FindBlockOpening(t, j, open)) return 0;
            reader.blockStack.push_back(reader.cursor);
            reader.cursor = open + 1;
            return 1;
        }
        i = next;
    }
    return 0;
}

std::size_t ScanStfBlock(std::span<const std::u16string_view> keywords, const StfTextReader& reader,
                         std::vector<StfMatch>& matches) {
    matches.clear();
    const std::u16string& t = reader.text;
    const char16_t* units = t.data();
    const std::size_t n = t.size();
    // The keywords' first two units, checked side by side for up to six keywords at a
    // time; more keywords are checked wherever one of their first units stands.
    std::array<Stops, 6> pairs{};
    std::size_t pairCount = 0;
    bool anyShort = false;
    for (const std::u16string_view k : keywords) {
        if (k.size() < 2 || pairCount == pairs.size()) {
            anyShort = anyShort || !k.empty();
            continue;
        }
        pairs[pairCount] = kStructure;
        pairs[pairCount].pair = true;
        pairs[pairCount].first = k[0];
        pairs[pairCount].second = k[1];
        ++pairCount;
    }
    int depth = 0;
    std::size_t i = reader.cursor;
#if defined(__SSE2__)
    __m128i firsts[6], seconds[6];
    for (std::size_t p = 0; p < pairCount; ++p) {
        firsts[p] = _mm_set1_epi16(static_cast<short>(pairs[p].first));
        seconds[p] = _mm_set1_epi16(static_cast<short>(pairs[p].second));
    }
    const __m128i quote = _mm_set1_epi16(static_cast<short>(kQuote));
    const __m128i open = _mm_set1_epi16(static_cast<short>(u'('));
    const __m128i close = _mm_set1_epi16(static_cast<short>(u')'));
#endif
    while (i < n) {
        StopBits bits;
#if defined(__SSE2__)
        if (i + 9 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 1));
            const __m128i single =
                _mm_or_si128(_mm_cmpeq_epi16(v, quote),
                             _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close)));
            __m128i pair = _mm_setzero_si128();
            for (std::size_t p = 0; p < pairCount; ++p)
                pair = _mm_or_si128(pair, _mm_and_si128(_mm_cmpeq_epi16(v, firsts[p]),
                                                        _mm_cmpeq_epi16(after, seconds[p])));
            bits.units = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(single, _mm_setzero_si128())));
            bits.pairs = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(pair, _mm_setzero_si128())));
            bits.span = 8;
        } else
#endif
        {
            bits = ScanChunk(units, n, i, kStructure);
            for (std::size_t p = 0; p < pairCount; ++p)
                bits.pairs |= ScanChunk(units, n, i, pairs[p]).pairs;
        }
        if (anyShort) {
            for (std::size_t k = 0; k < bits.span; ++k)
                for (const std::u16string_view kw : keywords)
                    if (!kw.empty() && units[i + k] == kw[0]) bits.pairs |= 1u << k;
        }
        std::size_t next = i + bits.span;
        for (unsigned stops = bits.units | bits.pairs; stops != 0; stops &= stops - 1) {
            const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(stops));
            const char16_t c = units[j];
            if (c == kQuote) {
                if (!OpensQuote(t, j)) continue;
                std::size_t close = j;
                if (!SkipQuotedString(t, close)) return n;
                next = close + 1;
                break;
            }
            if (c == u'(') {
                ++depth;
                continue;
            }
            if (c == u')') {
                if (--depth < 0) return j;
                if (depth == 0) matches.push_back({j, keywords.size()});
                continue;
            }
            if (depth != 0) continue;
            for (std::size_t k = 0; k < keywords.size(); ++k) {
                const std::u16string_view kw = keywords[k];
                if (!kw.empty() && c == kw[0] &&
                    (kw.size() < 2 || (j + 1 < n && units[j + 1] == kw[1])) &&
                    CompareWidePrefix(kw, reader, j))
                    matches.push_back({j, k});
            }
        }
        i = next;
    }
    return n;
}

std::string ReadStfToken(StfTextReader& reader) {
    const TokenSpan span = ScanToken(reader);
    std::string token(span.end - span.begin, '\0');
    const char16_t* from = reader.text.data() + span.begin;
    for (char& c : token) c = static_cast<char>(*from++ & 0xFF);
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
    for (std::size_t i = FindStructure(t, reader.cursor); i < t.size();
         i = FindStructure(t, i + 1)) {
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
