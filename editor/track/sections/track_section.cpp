/*
 * Implements the section and shape records: allocation helpers that report failure instead of
 * throwing, a path's end found by laying its sections one after another, and range-checked
 * lookups. LookUpTrackSection picks the table a number belongs to and defers to that table's
 * FindSection. Each FindSection returns null for a number outside its array.
 */
#include "editor/track/sections/track_section.h"

#include <cmath>
#include <new>

#include "editor/model/geometry/matrix4.h"

namespace tilvane {

void TrackShapePath::Clear() {
    start = Vec3{};
    heading = 0;
    FreeSections();
}

bool TrackShapePath::AllocSections(int n) {
    FreeSections();
    if (n < 0) return false;
    try {
        // bad_alloc is turned into false, so an oversized count shows up as a false return rather
        // than an exception.
        sections.assign(std::size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TrackShapePath::FreeSections() {
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    std::vector<std::int32_t>().swap(sections);
}

void TrackShapePath::GetEnd(const GlobalTrackTables& tables, Vec3& end, double& endHeading) const {
    constexpr double kPi = 3.14159265358979323846;
    Vec3 p;
    double h = 0;
    for (std::int32_t number : sections) {
        const TrackSection* s = tables.FindSection(number);
        // Numbers without a record are skipped, so the end is built from the sections that exist.
        if (s == nullptr) continue;
        Vec3 local;
        if (s->IsStraight()) {
            local = {0, 0, s->length};
        } else {
            const double r = s->radius;
            const double a = std::fabs(s->angle);
            const double side = s->angle > 0 ? 1.0 : -1.0;
            // This is the same arc end as ArcLocalPoint at theta = |angle|.
            local = {side * (r - r * std::cos(a)), 0, r * std::sin(a)};
        }
        Matrix4 turn;
        // Each local step is turned by the heading reached so far plus pi, then added. The pi
        // makes a local +z step face -z at heading 0.
        turn.RotateY(h + kPi);
        Vec3 step;
        turn.TransformPoint(step, local);
        p.Add(step);
        // Only curves change the heading; straights keep it.
        if (!s->IsStraight()) h += s->angle;
    }
    end = p;
    endHeading = h;
}

void TrackShape::Clear() {
    Free();
    mainRoute = 0;
    mainRoutePathCount = 0;
    roadShape = false;
}

bool TrackShape::SetFileName(std::string_view text) {
    try {
        fileName = std::string(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TrackShape::AllocPaths(int n) {
    // The old paths are released first, so a failed or negative allocation leaves no paths.
    std::vector<TrackShapePath>().swap(paths);
    if (n < 0) return false;
    try {
        paths.resize(std::size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TrackShape::Free() {
    fileName.reset();
    std::vector<TrackShapePath>().swap(paths);
}

const TrackShapePath* TrackShape::MainRoutePath() const {
    // A mainRoutePathCount of 0 means no usable main route was read. The index is also checked
    // against the paths actually stored.
    if (mainRoutePathCount == 0 || mainRoute < 0 || mainRoute >= pathCount()) return nullptr;
    return &paths[std::size_t(mainRoute)];
}

double TrackShape::MainRouteLength(const GlobalTrackTables& tables) const {
    const TrackShapePath* path = MainRoutePath();
    if (path == nullptr || path->sections.empty()) return 0;
    double sum = 0;
    for (std::int32_t number : path->sections) {
        const TrackSection* s = tables.FindSection(number);
        // One curved or unknown section makes the whole result 0, not a partial sum.
        if (s == nullptr || !s->IsStraight()) return 0;
        sum += s->length;
    }
    return sum;
}

const TrackSection* GlobalTrackTables::FindSection(int number) const {
    // Negative numbers are rejected before the size_t cast, which would turn them into huge
    // indices.
    if (number < 0 || std::size_t(number) >= trackSections.size()) return nullptr;
    return &trackSections[std::size_t(number)];
}

const TrackShape* GlobalTrackTables::FindShape(int number) const {
    if (number < 0 || std::size_t(number) >= trackShapes.size()) return nullptr;
    return &trackShapes[std::size_t(number)];
}

void GlobalTrackTables::Free() {
    trackSectionCount = 0;
    trackShapeCount = 0;
    std::vector<TrackSection>().swap(trackSections);
    std::vector<TrackShape>().swap(trackShapes);
}

const TrackSection* RouteTrackSections::FindSection(int number) const {
    // In 64 bits: a number far below the first must not wrap into the table.
    const long long index = (long long)number - firstRouteSectionId;
    // For example, number -2147483648 with a first number of 100 gives index -2147483748, which is
    // rejected as below 0.
    if (index < 0 || index >= (long long)routeSections.size()) return nullptr;
    return &routeSections[std::size_t(index)];
}

void RouteTrackSections::Free() {
    routeSectionCount = 0;
    std::vector<TrackSection>().swap(routeSections);
}

const TrackSection* LookUpTrackSection(const GlobalTrackTables& global,
                                       const RouteTrackSections* route, int number) {
    // With no route, the global declared count splits the numbers, and every number from it up has
    // no record. With a route, the route's first number decides which table is searched.
    const int first = route != nullptr ? route->firstRouteSectionId : global.trackSectionCount;
    if (number < first) return global.FindSection(number);
    return route != nullptr ? route->FindSection(number) : nullptr;
}

}  // namespace tilvane
