// Small track-section and shape tables for tests of the MSTS pieces, filled in code so
// each test states the records it relies on. Curved sections come in mirror pairs, as
// in MSTS's table: a left-hand curve n is followed by its right-hand image n + 1.
#pragma once

#include <string>
#include <vector>

#include "editor/track/sections/track_section.h"

namespace test_support {

inline constexpr double kFiveDegrees = 0.0872664626;

// Global sections:
//   0  right curve, radius 200, 0.1 rad (its mirror would be -1: none)
//   1  straight 10 m
//   2  left curve, radius 300, 5 degrees     3  its mirror, the right curve
//   4  straight 5 m
//   5  left curve, radius 500, 0.05 rad (its mirror would be 6: beyond the table)
inline tilvane::GlobalTrackTables SectionTables() {
    tilvane::GlobalTrackTables t;
    t.trackSections = {{0, 200, 0.1},          {10, 0, 0}, {0, 300, -kFiveDegrees},
                       {0, 300, kFiveDegrees}, {5, 0, 0},  {0, 500, -0.05}};
    t.trackSectionCount = int(t.trackSections.size());
    return t;
}

inline tilvane::TrackShapePath ShapePath(std::vector<std::int32_t> sections,
                                         tilvane::Vec3 start = {}, double heading = 0) {
    tilvane::TrackShapePath p;
    p.start = start;
    p.heading = heading;
    p.sections = std::move(sections);
    return p;
}

inline tilvane::TrackShape Shape(std::string name, std::vector<tilvane::TrackShapePath> paths,
                                 int mainRoute) {
    tilvane::TrackShape s;
    s.fileName = std::move(name);
    s.paths = std::move(paths);
    s.mainRoute = mainRoute;
    s.mainRoutePathCount = s.pathCount();
    return s;
}

// Shapes:
//   0  a right-hand switch: path 0 two straights, path 1 the right curve and a
//      straight, both from the shape's origin
//   1  a three-way switch with main route 2: straight, left, right
//   2  a switch whose main route is path 2 (of three)
//   3  a shape whose only path has no sections
//   4  curves at both ends of the table: reversed, neither has a mirror to take
//   5  two parallel straights, the second starting 2 m to the right
inline void AddShapes(tilvane::GlobalTrackTables& t) {
    t.trackShapes.push_back(Shape("switch.s", {ShapePath({1, 1}), ShapePath({3, 1})}, 0));
    t.trackShapes.push_back(
        Shape("threeway.s", {ShapePath({1}), ShapePath({2}), ShapePath({3})}, 2));
    t.trackShapes.push_back(
        Shape("mainroute2.s", {ShapePath({1}), ShapePath({3}), ShapePath({2})}, 2));
    t.trackShapes.push_back(Shape("empty.s", {ShapePath({})}, 0));
    t.trackShapes.push_back(Shape("edges.s", {ShapePath({0, 5})}, 0));
    t.trackShapes.push_back(Shape("double.s", {ShapePath({1}), ShapePath({1}, {2, 0, 0})}, 0));
    t.trackShapeCount = int(t.trackShapes.size());
}

}  // namespace test_support
