#include "editor/model/markers/marker_file_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/byte_reader.h"
#include "platform/files.h"

namespace tilvane {

namespace {

constexpr std::uintmax_t kMaxMarkerFileBytes = std::uintmax_t(64) << 20;

// The white space of a C-locale wide scan.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsNumberChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' ||
           c == u'E';
}

class MarkerScanner {
public:
    explicit MarkerScanner(std::u16string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    // A white-space-delimited token; empty at the end of the text.
    std::u16string_view Token() {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // The keyword text up to the first "(", then the run of "(": false when no "("
    // follows.
    bool KeywordAndParentheses() {
        while (pos_ < text_.size() && text_[pos_] != u'(') ++pos_;
        if (pos_ >= text_.size()) return false;
        while (pos_ < text_.size() && text_[pos_] == u'(') ++pos_;
        return true;
    }

    // A decimal number after white space, read as far as it forms one (so "37.8)"
    // gives 37.8 and leaves ")"). A number too large for a double reads as infinity, as
    // the C library's scan gives it.
    bool Number(double& value) {
        SkipBlanks();
        std::string run;
        for (std::size_t i = pos_; i < text_.size() && IsNumberChar(text_[i]); ++i)
            run.push_back(char(text_[i]));
        std::size_t skip = 0;
        if (!run.empty() && run[0] == '+') skip = 1;
        // A sign after a leading '+' is no number ("+-1").
        if (skip == 1 && run.size() > 1 && (run[1] == '+' || run[1] == '-')) return false;
        const char* first = run.data() + skip;
        const char* last = run.data() + run.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (end == first) return false;
        if (error == std::errc::result_out_of_range) {
            // from_chars leaves the value alone; keep the sign and the magnitude's side.
            value = std::strtod(std::string(first, end).c_str(), nullptr);
        } else if (error != std::errc()) {
            return false;
        }
        pos_ += std::size_t(end - run.data());
        return true;
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<MarkerFileRecord> ParseMarkerText(std::u16string_view text) {
    std::vector<MarkerFileRecord> records;
    MarkerScanner scan(text);
    scan.Token();  // byte-order mark and signature
    for (;;) {
        MarkerFileRecord record;
        if (!scan.KeywordAndParentheses()) break;
        if (!scan.Number(record.longitude) || !scan.Number(record.latitude)) break;
        const std::u16string_view name = scan.Token();
        if (name.empty() || scan.Token().empty() || scan.Token().empty()) break;
        record.name.assign(name);
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<std::u16string> ReadMarkerFileText(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxMarkerFileBytes) return std::nullopt;
    // ReadWholeFile reads what is there, however the file changed since its size was taken.
    const plat::FileBytes file = plat::ReadWholeFile(path, kMaxMarkerFileBytes);
    if (file.status != plat::ReadStatus::Ok) return std::nullopt;
    plat::ByteReader reader(file.bytes);
    std::u16string units;
    reader.ReadUtf16(file.bytes.size() / 2, units);
    return units;
}

}  // namespace tilvane
