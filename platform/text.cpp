// UTF-8 / UTF-16 conversion, UTF-16LE files, numbers in the C locale and typed numbers.
#include "platform/text.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace plat {

std::string AsciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUppered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

// ASCII folding keeps every byte's position, so texts of different lengths can never match and are
// refused before any byte is compared.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    // The size test comes first so the start of the tail, text.size() - tail.size(), cannot wrap
    // around below zero.
    return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A code point above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
// 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// One to four bytes chosen by range, each continuation carrying six bits: U+00E9 gives 0xC0 | 3 =
// 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The C locale, made once; uselocale() switches only the calling thread, so the
// program's own locale (which the GUI toolkit may set) is never disturbed.
locale_t CLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

class CLocaleScope {
public:
    // Switches this thread to the C locale for the scope's lifetime and restores the previous one
    // after; when the C locale could not be made, nothing switches and formatting runs in the
    // current locale.
    CLocaleScope() : old_(CLocale() ? ::uselocale(CLocale()) : locale_t(0)) {}
    ~CLocaleScope() {
        if (old_) ::uselocale(old_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t old_;
};

}  // namespace

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp, bool& valid) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    valid = true;
    cp = c;
    if (c < 0x80) return 1;
    std::size_t n;
    // The lead byte's high bits give the number of continuation bytes n, and its remaining low
    // bits start the code point.
    if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
    } else {
        // A stray continuation byte or a lead byte of 0xF8 and above takes one byte, so decoding
        // resumes at the very next byte.
        valid = false;
        return 1;
    }
    // A sequence cut short by a wrong byte or by the end is broken up to the byte that
    // broke it, so decoding can resume there.
    std::size_t j = 1;
    while (j <= n && at + j < text.size() &&
           (static_cast<unsigned char>(text[at + j]) & 0xC0) == 0x80) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + j]) & 0x3F);
        ++j;
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // j <= n means fewer than n continuation bytes arrived. kMin refuses overlong forms: C0 80
    // decodes to 0, below kMin[1] = 0x80. Surrogates and values beyond U+10FFFF are refused too.
    valid = !(j <= n || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF));
    return j;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Every code point takes no more UTF-16 units than UTF-8 bytes, so this reserve is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        bool valid;
        i += DecodeUtf8(text, i, cp, valid);
        // Each broken sequence yields one U+FFFD.
        AppendUtf16(out, valid ? cp : kReplacement);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // Only a high surrogate directly followed by a low one combines; any other surrogate falls
        // to the next branch as U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::vector<std::uint8_t> EncodeUtf16Le(std::u16string_view text, bool withBom) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2 + 2);
    if (withBom) {
        out.push_back(0xFF);
        out.push_back(0xFE);
    }
    for (char16_t u : text) {
        out.push_back(std::uint8_t(u & 0xFF));
        out.push_back(std::uint8_t(u >> 8));
    }
    return out;
}

bool StartsWithUtf16LeBom(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    return size >= 2 && p[0] == 0xFF && p[1] == 0xFE;
}

std::u16string DecodeUtf16Le(const void* data, std::size_t size, bool skipBom) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t start = (skipBom && StartsWithUtf16LeBom(data, size)) ? 2 : 0;
    std::u16string out;
    out.reserve((size - start) / 2 + 1);
    std::size_t i = start;
    // Each pair of bytes is low byte first; the loop stops before a lone last byte.
    for (; i + 1 < size; i += 2) out += char16_t(p[i] | (p[i + 1] << 8));
    if (i < size) out += char16_t(kReplacement);
    return out;
}

Utf16Writer::Utf16Writer(bool withBom) {
    // The byte-order mark is written once here, and Write encodes without one, so repeated writes
    // never put it into the middle of the file.
    if (withBom) bytes_ = {0xFF, 0xFE};
}

Utf16Writer& Utf16Writer::Write(std::u16string_view text) {
    std::vector<std::uint8_t> encoded = EncodeUtf16Le(text, false);
    bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
    return *this;
}

Utf16Writer& Utf16Writer::Write(std::string_view utf8) {
    return Write(Utf8ToUtf16(utf8));
}

bool Utf16Writer::SaveTo(const std::filesystem::path& file) const {
    return WriteFileAtomic(file, bytes_.data(), bytes_.size());
}

std::string FormatC(const char* format, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    va_list again;
    // vsnprintf consumes the argument list, so a copy is kept for the second pass when the text
    // does not fit the small buffer.
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // n counts the text without its NUL: a result under 256 bytes is done in one pass; a longer
    // one gets room for n plus the NUL, then the NUL is trimmed. A negative n leaves the answer
    // empty.
    if (n >= 0 && std::size_t(n) < sizeof small) {
        out.assign(small, std::size_t(n));
    } else if (n >= 0) {
        out.resize(std::size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(std::size_t(n));
    }
    va_end(again);
    return out;
}

int AtoI(std::string_view text) {
    std::string copy(text);  // strtol needs a terminated string
    locale_t c = CLocale();
    // Falls back to plain strtol, in the current locale, only when the C locale could not be made.
    long v = c ? ::strtol_l(copy.c_str(), nullptr, 10, c) : std::strtol(copy.c_str(), nullptr, 10);
    // long can be wider than int, so the value is clamped instead of truncated.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double AtoF(std::string_view text) {
    std::string copy(text);
    locale_t c = CLocale();
    return c ? ::strtod_l(copy.c_str(), nullptr, c) : std::strtod(copy.c_str(), nullptr);
}

std::optional<double> ParseDouble(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars refuses a leading '+', so it is skipped; a '-' right after it is refused, since
    // from_chars would otherwise read "+-5" as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole text must be read, it must not be empty or a bare "+", and infinities or NaN,
    // which the general format accepts, are refused.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string UserDecimalSeparator() {
    // newlocale reads the environment as setlocale(LC_NUMERIC, "") would, without
    // changing the locale that the program's own formatting runs in.
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (!user) return ".";
    // radix points into the locale's own data, so it is copied into a string before the locale is
    // freed.
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    std::string separator = radix && *radix ? radix : ".";
    ::freelocale(user);
    return separator;
}

namespace {

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (!IsBlankChar(c)) return false;
    return true;
}

std::optional<TypedNumber> ReadTypedNumber(std::string_view text) {
    return ReadTypedNumber(text, UserDecimalSeparator());
}

std::optional<TypedNumber> ReadTypedNumber(std::string_view text, std::string_view separator) {
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i])) ++i;
    // The number in the C library's own spelling, for from_chars.
    std::string plain;
    // A '+' is dropped because from_chars refuses it; a '-' is kept.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    // Answers how many bytes the separator at `at` takes: the point always counts, and so does the
    // user's separator, which is a string and may be longer than one byte.
    const auto separatorAt = [&](std::size_t at) -> std::size_t {
        if (at < text.size() && text[at] == '.') return 1;
        if (!separator.empty() && text.substr(at, separator.size()) == separator)
            return separator.size();
        return 0;
    };
    // Digits are counted on both sides of the separator, so ".5" and "5." are numbers but a lone
    // "." is not.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        plain += text[i++];
        ++digits;
    }
    if (const std::size_t n = separatorAt(i)) {
        plain += '.';
        i += n;
        while (i < text.size() && IsDigit(text[i])) {
            plain += text[i++];
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    // An exponent only when digits follow it: "2e" is 2 and the word "e".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            plain += 'e';
            plain.append(text.substr(i + 1, j - i - 1));
            while (j < text.size() && IsDigit(text[j])) plain += text[j++];
            i = j;
        }
    }
    // A number that runs on into another separator is not the number it starts with.
    if (i < text.size() && (text[i] == '.' || text[i] == ',' || separatorAt(i) != 0))
        return std::nullopt;
    double value = 0;
    // plain holds only '-', digits, '.' and 'e', the spelling from_chars expects; an out-of-range
    // exponent such as "1e999" is refused there.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    // i counts the leading blanks and sign too, so the length is where the caller's remaining text
    // begins.
    return TypedNumber{value, i};
}

std::optional<double> ParseTypedNumber(std::string_view text) {
    const std::optional<TypedNumber> number = ReadTypedNumber(text);
    // Whatever follows the number must be blanks only, so "12 kg" is refused while " 12 " passes.
    if (!number || !IsBlankText(text.substr(number->length))) return std::nullopt;
    return number->value;
}

std::string NotANumberMessage(std::string_view typed) {
    return "\"" + std::string(typed) + "\" is not a number.";
}

}  // namespace plat
