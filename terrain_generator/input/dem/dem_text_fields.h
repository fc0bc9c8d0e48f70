// Fixed-position text of the DEM formats: the logical records of a USGS DEM and the
// numbers at fixed character positions in them.
//
// Numbers are parsed in the C locale whatever the program's locale, as the files were
// written: a decimal comma in the user's locale must not change what a DEM says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravok {

inline constexpr std::size_t kDemRecordLength = 1024;

// Reads a DEM as logical records of up to 1024 characters, the way a line read of that
// size sees them: a read ends after 1024 characters or after a line feed. Files come
// with and without line breaks after their records, and with LF or CR LF, so each
// record is handed out without its line end and padded with blanks to 1024 characters;
// fields at fixed positions then never read beyond what the file held.
class DemRecordReader {
public:
    explicit DemRecordReader(std::FILE* file) : file_(file) {}

    enum class Kind {
        End,      // nothing more could be read
        LineEnd,  // only the end of the previous line (LF, or CR LF)
        Record,
    };
    // The next read; for Record, `record` holds the padded 1024 characters.
    Kind Next(std::string& record);

private:
    bool Fill();

    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
};

// A whole number as "%Nd" reads it: blanks skipped, then an optional sign and digits
// within `width` characters (the blanks do not count). Values beyond the 32-bit range
// are clamped. nullopt when no digit follows.
std::optional<std::int32_t> ScanInt(std::string_view text, std::size_t width);

// A real number as "%le" reads it from `text`: blanks skipped, the longest number
// prefix taken (decimal, with an optional exponent). nullopt when none is there.
std::optional<double> ScanReal(std::string_view text);

// True when every character of the field is a blank.
bool IsBlankField(std::string_view field);

}  // namespace ravok
