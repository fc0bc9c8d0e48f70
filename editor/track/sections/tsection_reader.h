// The readers of MSTS's two tsection.dat files: the installation's global file (track
// sections and track shapes) and a route's own file (route sections that extend the
// global numbering).
//
// Both walk the file with the text reader, keyword by keyword. Every count and number
// read is bounded: a negative count is refused, an absurd one capped, values are taken
// only up to the end of their block, and a record goes only to a place its table has.
// Beyond the first 65,536 places a table grows only as far as its records fill it, so
// it is sized by what the file holds, not by the largest number in it. A record that
// never closes ends its table: the rest of the text lies inside it.
// A block without an optional field (a straight without a curve, a shape without a
// file name, a route section without its curve flag) leaves only that field unread,
// never the rest of the table.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "editor/track/sections/track_section.h"
#include "msts/stf_text_reader.h"

namespace tilvane {

// The most records a table may declare; larger counts are capped to it.
inline constexpr int kMaxTrackTableCount = 1000000;

// Reads "global/tsection.dat" below the MSTS folder, found without regard to case, into
// `tables` (emptied first). 1 on success; 0 when the file cannot be read, leaving the
// tables as they were, or when memory runs out, leaving what was read so far. When the
// file is there but refused (too large to be one), `problem` gets the message that says
// so, naming the file.
int LoadGlobalTrackSections(const std::filesystem::path& mstsFolder, GlobalTrackTables& tables,
                            std::string* problem = nullptr);
// The same on a loaded text (its cursor and blocks are reset first). A table that a ")"
// too many closes before its last record ends there, as the file says; the log then
// names `fileName` and the line where it ended, with the records declared and read.
int ReadGlobalTrackSections(msts::StfTextReader& text, GlobalTrackTables& tables,
                            std::string_view fileName = "tsection.dat");

// Reads "tsection.dat" in the route folder, found without regard to case, into `route`
// (emptied first). The first section number starts as `globalSectionCount` and becomes
// the number of the first section in the file. A missing or unreadable file leaves the
// route without sections and is not a failure: 0 only when memory runs out.
int LoadRouteTrackSections(const std::filesystem::path& routeFolder, int globalSectionCount,
                           RouteTrackSections& route);
int ReadRouteTrackSections(msts::StfTextReader& text, int globalSectionCount,
                           RouteTrackSections& route);

}  // namespace tilvane
