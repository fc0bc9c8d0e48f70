// The lines of the marker files the generator writes. Marker files are MSTS Unicode text:
// UTF-16LE behind the byte-order mark, a signature line, then one "Marker ( ... )" record
// a line, each ended by CR LF. Numbers are written with "%f" in the C locale, as MSTS
// reads them whatever the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravok {

inline constexpr std::u16string_view kMarkerFileSignature = u"SIMISA@@@@@@@@@@JINX0I0t______";

// The start of a new marker file: FF FE, the signature and a lone LF (no CR).
std::vector<std::uint8_t> MarkerFileHeader();

// A marker moved by Offset Markers:
//   Marker ( <lon> <lat> "<name>" <fourth>  )  CR LF
// with two blanks before the closing parenthesis. The name is written as the source
// wrote it: in quotes when it was quoted there (`nameQuoted`), else bare. A double quote
// inside a value becomes "'" and a value that holds blanks, quotes or parentheses is
// quoted, so that no value can open or close a block of the file it is written to.
std::u16string OffsetMarkerLine(double longitude, double latitude, std::u16string_view name,
                                bool nameQuoted, std::u16string_view fourth);

// A marker made from a waypoint (the name is unquoted and must already be safe, see
// WaypointMarkerName):
//   Marker ( <lon> <lat> <name> 2 ) <blank> CR LF
std::u16string WaypointMarkerLine(double longitude, double latitude, std::u16string_view name);

// Appends UTF-16LE code units to `bytes`.
void AppendUtf16Le(std::vector<std::uint8_t>& bytes, std::u16string_view text);

}  // namespace ravok
