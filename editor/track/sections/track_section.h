// The records of MSTS's tsection.dat: numbered track sections (a straight of a given
// length, or an arc of a given radius and angle) and track shapes (plain track,
// switches, crossings) made of paths of such sections.
//
// Two tables exist: the installation's global table (sections and shapes), read once
// at start-up, and a route's own section table, read with the route, which extends the
// global numbering from the route's first section number on. Every lookup is
// range-checked: a number without a place in its table is "no record", which callers
// treat as a section of length 0 that draws nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/geometry/vec3.h"

namespace tilvane {

struct GlobalTrackTables;

struct TrackSection {
    double length = 0;  // metres; greater than 0 for a straight section, 0 for a curve
    double radius = 0;  // metres
    double angle = 0;   // radians; positive turns right

    bool IsStraight() const { return length > 0; }
};

// One path of a shape: its start in the shape's own frame and the global section
// numbers laid from there, in laying order.
struct TrackShapePath {
    Vec3 start;
    double heading = 0;  // radians, relative to the shape
    std::vector<std::int32_t> sections;

    int sectionCount() const { return int(sections.size()); }

    void Clear();
    // n cleared numbers; false, with the old list gone, when they cannot be allocated.
    bool AllocSections(int n);
    void FreeSections();

    // The path's end and end heading relative to its own start, where the path starts
    // at the origin heading 0 (towards -z). Sections are looked up in the global table
    // alone; a number without a record adds nothing.
    void GetEnd(const GlobalTrackTables& tables, Vec3& end, double& endHeading) const;
};

struct TrackShape {
    std::optional<std::string> fileName;  // UTF-8; none when the file gave none
    std::int32_t mainRoute = 0;           // index of the main route's path
    // pathCount when a usable "mainroute" was read, else 0: only shapes with a main
    // route are offered as switches.
    std::int32_t mainRoutePathCount = 0;
    std::vector<TrackShapePath> paths;
    bool roadShape = false;

    int pathCount() const { return int(paths.size()); }

    void Clear();
    bool SetFileName(std::string_view text);
    // n cleared paths; false, with no paths, when they cannot be allocated.
    bool AllocPaths(int n);
    void Free();

    // The path that forms the main route, or null when the shape has none.
    const TrackShapePath* MainRoutePath() const;
    // The sum of the global sections' lengths along the main route when every one of
    // them is straight; 0 when one is curved or has no record, or the route is empty.
    double MainRouteLength(const GlobalTrackTables& tables) const;
};

// The installation's tables, index = section number and shape number. The declared
// counts are what the file's headers say; real files declare the highest number there
// rather than the number of records, and the records come sparse, with gaps. The
// arrays grow to the highest record actually stored: a number beyond it has no record,
// and a gap reads as a record of zeros (length 0, like no record).
struct GlobalTrackTables {
    int trackSectionCount = 0;
    std::vector<TrackSection> trackSections;
    int trackShapeCount = 0;
    std::vector<TrackShape> trackShapes;

    const TrackSection* FindSection(int number) const;
    const TrackShape* FindShape(int number) const;
    void Free();
};

// A route's own sections, index = section number - firstRouteSectionId.
struct RouteTrackSections {
    int routeSectionCount = 0;
    int firstRouteSectionId = 0;
    std::vector<TrackSection> routeSections;

    // The section numbered `number` (not the index), or null.
    const TrackSection* FindSection(int number) const;
    void Free();
};

// The section lookup rule that every user of a section number follows: numbers below
// the route's first section number come from the global table, the others from the
// route table. `route` may be null (no route loaded).
const TrackSection* LookUpTrackSection(const GlobalTrackTables& global,
                                       const RouteTrackSections* route, int number);

}  // namespace tilvane
