// The route's marker file (".mkr") as the editor reads it: UTF-16LE text whose first
// white-space-delimited token (the byte-order mark with the signature) is skipped, then
// records of the form
//
//   Marker ( -122.400000 37.800000 "Name" 2 )
//
// read as: any text up to the first "(" (the keyword and the line break before it), one
// or more "(", the longitude and the latitude as decimal numbers, and three
// white-space-delimited tokens. The first token is the marker's name exactly as written,
// quotes included; the other two are not used. Whatever follows the third token up to
// the next "(" belongs to the next record's keyword. The first record that cannot be read
// completely ends the file; the records before it stay.
//
// Tokens may have any length: the scanner works on the text's code units and never
// copies into fixed buffers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilvane {

struct MarkerFileRecord {
    double longitude = 0;  // degrees, as written
    double latitude = 0;
    std::u16string name;  // the whole first token
};

// The records of the text (code units of the whole file, byte-order mark included).
std::vector<MarkerFileRecord> ParseMarkerText(std::u16string_view text);

// The file's text as UTF-16 code units (an odd last byte is dropped); nullopt when it
// cannot be read or is larger than any marker file (64 MiB).
std::optional<std::u16string> ReadMarkerFileText(const std::filesystem::path& path);

}  // namespace tilvane
