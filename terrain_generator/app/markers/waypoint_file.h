// USAPhotoMaps waypoint files: XML whose waypoints carry lat="..." and lon="..."
// attributes and a <cmt> comment that names them. The file is scanned for these marks
// rather than parsed as XML, as the program has always read it, so waypoint files from
// any version of USAPhotoMaps read alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravok {

struct Waypoint {
    double latitude = 0.0;  // degrees, as in the file
    double longitude = 0.0;
    std::u16string name;  // safe to write unquoted into a marker file
};

// Every waypoint of the file, in file order, handed to `take` one at a time (the
// reference is good for the call only). At each lat=" mark: the latitude (an optional
// sign, then digits and points), then the first lon=" mark and the first <cmt> before
// the next lat=" mark. A waypoint without a longitude or without a comment takes it from
// the waypoint before it; one that has no latitude, or nothing to take a missing value
// from, is left out. Every scan stays inside `text`, and a name taken from the waypoint
// before is not copied: the cost follows the file's size, however many waypoints share
// one long name.
void ForEachUsaPhotoMapsWaypoint(std::string_view text,
                                 const std::function<void(const Waypoint&)>& take);

// The same waypoints collected, each with its own copy of its name.
std::vector<Waypoint> ReadUsaPhotoMapsWaypoints(std::string_view text);

// The marker name of a comment's raw text: XML character references decoded, then UTF-8
// decoded (malformed bytes become U+FFFD); every blank except the last character
// becomes "_", as do control characters anywhere; "(" and ")" become "[" and "]" and a
// double quote "'", so no name can open or close a block of the marker file. A name
// left with nothing but blanks becomes "_", so the record keeps its fields.
std::u16string WaypointMarkerName(std::string_view comment);

}  // namespace ravok
