// Text encodings, locale-independent numbers and the numbers a person types.
//
// MSTS text files are UTF-16LE; Linux paths and the display are UTF-8. wchar_t is 32
// bits here, so 16-bit text lives in char16_t / std::u16string. Route files always use
// "." for decimals whatever the user's locale, so every number that goes into or comes
// out of a file is formatted and parsed in the C locale. A person types numbers the way
// their own locale writes them, so typed text also takes that locale's decimal comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ASCII case: only A-Z and a-z change, every other byte or unit (UTF-8 and UTF-16 text
// included) stays as it is. MSTS names match this way on Windows; a locale-dependent
// mapping would make the same file read differently on different machines.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
constexpr char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}
std::string AsciiLowered(std::string_view text);
std::string AsciiUppered(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view tail);

// Decodes the UTF-8 sequence starting at text[at] (at < text.size()) into `cp` and
// answers how many bytes it took. A malformed or cut-short sequence sets `valid` false
// and answers the bytes up to the one that broke it (at least 1).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp, bool& valid);

// Conversions never fail: a malformed sequence (bad UTF-8, a lone surrogate) becomes
// U+FFFD and the conversion goes on after it.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16LE bytes, with the byte-order mark FF FE in front when `withBom` is set.
std::vector<std::uint8_t> EncodeUtf16Le(std::u16string_view text, bool withBom);

// Decodes UTF-16LE bytes. With `skipBom`, a leading FF FE is dropped; without it, it
// is kept as U+FEFF. A trailing odd byte becomes U+FFFD.
std::u16string DecodeUtf16Le(const void* data, std::size_t size, bool skipBom);
inline std::u16string DecodeUtf16Le(const std::vector<std::uint8_t>& bytes, bool skipBom) {
    return DecodeUtf16Le(bytes.data(), bytes.size(), skipBom);
}
bool StartsWithUtf16LeBom(const void* data, std::size_t size);

// Collects UTF-16LE text and writes it out as one file. Line ends are written exactly
// as given (CR LF or a lone LF), so files keep the form MSTS expects.
class Utf16Writer {
public:
    explicit Utf16Writer(bool withBom = true);

    Utf16Writer& Write(std::u16string_view text);
    Utf16Writer& Write(std::string_view utf8);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // Replaces `file` atomically (temporary file, flush, rename). False on failure.
    bool SaveTo(const std::filesystem::path& file) const;

private:
    std::vector<std::uint8_t> bytes_;
};

// printf in the C locale: "%f" of 40.5 is "40.500000" whatever LC_NUMERIC says.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// atoi/atof in the C locale: leading blanks skipped, the longest number prefix read,
// anything else ignored ("12.7" -> 12, "junk" -> 0). AtoI clamps to the int range.
int AtoI(std::string_view text);
double AtoF(std::string_view text);

// The whole text as a decimal number (an optional leading '+' or '-'), nothing else.
std::optional<double> ParseDouble(std::string_view text);

// The decimal separator of the user's locale as the environment names it (LC_ALL, then
// LC_NUMERIC, then LANG): "," under de_DE.UTF-8, "." under C or an unknown locale. The
// programs never switch their own C library locale, so this is read from there.
std::string UserDecimalSeparator();

// A number typed at the start of a text, and how many bytes of the text it took
// (leading blanks included).
struct TypedNumber {
    double value = 0;
    std::size_t length = 0;
};

// The number a person typed at the start of `text`: blanks, an optional sign, digits
// with at most one decimal separator (the point, or the user's locale's one), an
// optional exponent. None when the text does not start with a number, when the number
// is not finite, and when it runs on into another separator or digit group ("46,6,2",
// "1.234,5", or "46,62" where the comma is no decimal separator): such text is refused,
// never read as far as it looks like a number.
std::optional<TypedNumber> ReadTypedNumber(std::string_view text);
std::optional<TypedNumber> ReadTypedNumber(std::string_view text, std::string_view separator);

// The whole text as one typed number; blanks around it are allowed.
std::optional<double> ParseTypedNumber(std::string_view text);

// Whether the text holds nothing but blanks.
bool IsBlankText(std::string_view text);

// The words that refuse a typed text that is no number.
std::string NotANumberMessage(std::string_view typed);

}  // namespace plat
