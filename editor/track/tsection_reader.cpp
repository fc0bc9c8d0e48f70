#include "editor/track/tsection_reader.h"

#include <algorithm>
#include <new>
#include <string>

#include "editor/track/stf_numbers.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tilvane {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Real files declare the highest record number as a table's size ("TrackSections (
// 40000"), so the declared number itself is a valid place. The arrays grow to the
// highest record stored, keeping memory in step with what the file holds.
int DeclaredCount(msts::StfTextReader& r) {
    const int declared = ReadStfInt(r);
    if (declared < 0) return 0;
    return std::min(declared, kMaxTrackTableCount);
}

// The tables are arrays indexed by record number, so a number costs memory up to its
// place whatever the file holds: a few bytes naming record 999,999 would cost a million
// records and most of a second. Numbers up to kAlwaysPlaced serve every real file (they
// number below 40,000 and declare that); beyond it a table grows only as far as the
// records read so far fill it, at least one in kPlacesPerRecord places, so its size
// follows what the file holds rather than the largest number in it.
constexpr std::size_t kAlwaysPlaced = 65536;
constexpr std::size_t kPlacesPerRecord = 4;

template <class T>
struct Table {
    std::vector<T>& records;
    std::size_t stored = 0;

    void StoreAt(std::size_t index, T&& record) {
        if (index >= std::max(kAlwaysPlaced, kPlacesPerRecord * (stored + 1))) return;
        if (index >= records.size()) records.resize(index + 1);
        records[index] = std::move(record);
        ++stored;
    }
};

// A count read inside a block, bounded by the tokens the rest of the block can hold.
int BoundedCount(msts::StfTextReader& r, int count) {
    if (count <= 0) return 0;
    const std::size_t most = StfBlockUnitsLeft(r) / 2 + 1;
    return int(std::min<std::size_t>(std::size_t(count), most));
}

// One "tracksection" record of the global file, its block entered. False when the
// record never closes: the rest of the text lies inside it, so nothing after it can be
// read, and searching on from inside would go one record deeper at every step.
bool ReadGlobalSection(msts::StfTextReader& r, GlobalTrackTables& t, Table<TrackSection>& table) {
    const std::size_t recordStart = r.cursor;
    const int number = ReadStfInt(r);
    TrackSection section;
    // Each field is searched from the record's start, so their order does not matter,
    // and a block is left only when its find succeeded: leaving after a failed find
    // would leave the record, and with it the rest of the table.
    r.cursor = recordStart;
    if (FindStfKeyword(u"sectionsize", r)) {
        ReadStfToken(r);  // the gauge
        section.length = ReadStfReal(r);
        LeaveStfBlock(r);
    }
    r.cursor = recordStart;
    if (FindStfKeyword(u"sectioncurve", r)) {
        section.radius = ReadStfReal(r);
        section.angle = ReadStfReal(r) * kRadiansPerDegree;
        LeaveStfBlock(r);
    }
    r.cursor = recordStart;
    const bool closed = LeaveStfBlock(r) != 0;
    if (number >= 0 && number <= t.trackSectionCount)
        table.StoreAt(std::size_t(number), std::move(section));
    return closed;
}

// One path of a shape, its "sectionidx" block entered: a count, the start point, the
// heading in degrees, then the section numbers. Values stop at the block's end. False
// when the block never closes.
bool ReadShapePath(msts::StfTextReader& r, TrackShapePath& path) {
    const int count = BoundedCount(r, ReadStfInt(r));
    double* const start[] = {&path.start.x, &path.start.y, &path.start.z};
    for (double* v : start)
        if (!AtStfBlockEnd(r)) *v = ReadStfReal(r);
    if (!AtStfBlockEnd(r)) path.heading = ReadStfReal(r) * kRadiansPerDegree;
    path.AllocSections(0);
    path.sections.reserve(std::size_t(count));
    for (int i = 0; i < count && !AtStfBlockEnd(r); ++i) path.sections.push_back(ReadStfInt(r));
    return LeaveStfBlock(r) != 0;
}

enum class ShapeRead { Closed, Unclosed, OutOfMemory };

// One "trackshape" record, its block entered. Unclosed, as for a section, when the
// record runs to the end of the text.
ShapeRead ReadGlobalShape(msts::StfTextReader& r, GlobalTrackTables& t, Table<TrackShape>& table) {
    // Every field is searched from the shape block's own start, remembered here: a
    // rewind to the innermost search start would land before the block when a field is
    // missing, and leaving from there would skip every later shape.
    const std::size_t blockStart = r.cursor;
    const int number = ReadStfInt(r);
    TrackShape shape;
    if (FindStfKeyword(u"filename", r)) {
        if (!shape.SetFileName(plat::Utf16ToUtf8(ReadStfTokenWide(r))))
            return ShapeRead::OutOfMemory;
        LeaveStfBlock(r);
    }
    r.cursor = blockStart;
    if (FindStfKeyword(u"numpaths", r)) {
        // Each path needs a block of its own, so the shape's block bounds the count.
        const int declared = ReadStfInt(r);
        LeaveStfBlock(r);
        r.cursor = blockStart;
        if (!shape.AllocPaths(BoundedCount(r, declared))) return ShapeRead::OutOfMemory;
    }
    r.cursor = blockStart;
    if (FindStfKeyword(u"roadshape", r)) {
        shape.roadShape = true;
        LeaveStfBlock(r);
    }
    r.cursor = blockStart;
    if (FindStfKeyword(u"mainroute", r)) {
        const int mainRoute = ReadStfInt(r);
        // A main route that names no path is no main route: the shape is then not
        // offered as a switch and measures nothing.
        if (mainRoute >= 0 && mainRoute < shape.pathCount()) {
            shape.mainRoute = mainRoute;
            shape.mainRoutePathCount = shape.pathCount();
        }
        LeaveStfBlock(r);
    }
    r.cursor = blockStart;
    for (TrackShapePath& path : shape.paths) {
        // The remaining paths stay empty; after a path that never closes there is no
        // other path to find.
        if (!FindStfKeyword(u"sectionidx", r) || !ReadShapePath(r, path)) break;
    }
    r.cursor = blockStart;
    const bool closed = LeaveStfBlock(r) != 0;
    if (number >= 0 && number <= t.trackShapeCount)
        table.StoreAt(std::size_t(number), std::move(shape));
    return closed ? ShapeRead::Closed : ShapeRead::Unclosed;
}

}  // namespace

int ReadGlobalTrackSections(msts::StfTextReader& r, GlobalTrackTables& t) {
    t.Free();
    try {
        r.cursor = 0;
        r.blockStack.clear();
        if (FindStfKeyword(u"tracksections", r)) {
            t.trackSectionCount = DeclaredCount(r);
            Table<TrackSection> sections{t.trackSections};
            while (FindStfKeyword(u"tracksection", r))
                if (!ReadGlobalSection(r, t, sections)) break;
            LeaveStfBlock(r);
        }
        // The shapes are searched from the top, so a damaged section table cannot hide
        // them.
        r.cursor = 0;
        r.blockStack.clear();
        if (FindStfKeyword(u"trackshapes", r)) {
            t.trackShapeCount = DeclaredCount(r);
            Table<TrackShape> shapes{t.trackShapes};
            while (FindStfKeyword(u"trackshape", r)) {
                const ShapeRead read = ReadGlobalShape(r, t, shapes);
                if (read == ShapeRead::OutOfMemory) return 0;
                if (read == ShapeRead::Unclosed) break;
            }
            LeaveStfBlock(r);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int LoadGlobalTrackSections(const std::filesystem::path& mstsFolder, GlobalTrackTables& tables,
                            std::string* problem) {
    msts::StfTextReader text;
    if (!LoadStfText(plat::ResolvePath(mstsFolder, "global/tsection.dat"), text)) {
        if (problem) *problem = text.loadProblem;
        return 0;
    }
    const int result = ReadGlobalTrackSections(text, tables);
    FreeStfText(text);
    return result;
}

int ReadRouteTrackSections(msts::StfTextReader& r, int globalSectionCount,
                           RouteTrackSections& route) {
    route.Free();
    route.firstRouteSectionId = globalSectionCount;
    try {
        r.cursor = 0;
        r.blockStack.clear();
        if (!FindStfKeyword(u"tracksections", r)) return 1;
        route.routeSectionCount = DeclaredCount(r);
        Table<TrackSection> sections{route.routeSections};
        bool firstRead = false;
        while (FindStfKeyword(u"tracksection", r)) {
            const std::size_t blockStart = r.cursor;
            // A section without its curve flag carries no number to store it under;
            // only its own block is left.
            if (FindStfKeyword(u"sectioncurve", r)) {
                const int curved = ReadStfInt(r);
                LeaveStfBlock(r);
                const int number = ReadStfInt(r);
                if (!firstRead) {
                    route.firstRouteSectionId = number;
                    firstRead = true;
                }
                TrackSection section;
                if (curved != 0) {
                    section.angle = ReadStfReal(r);  // radians, as stored
                    section.radius = ReadStfReal(r);
                } else {
                    section.length = ReadStfReal(r);
                }
                const long long index = (long long)number - route.firstRouteSectionId;
                if (index >= 0 && index < route.routeSectionCount)
                    sections.StoreAt(std::size_t(index), std::move(section));
            }
            // A section that never closes holds the rest of the text: nothing follows.
            r.cursor = blockStart;
            if (!LeaveStfBlock(r)) break;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int LoadRouteTrackSections(const std::filesystem::path& routeFolder, int globalSectionCount,
                           RouteTrackSections& route) {
    msts::StfTextReader text;
    if (!LoadStfText(plat::ResolvePath(routeFolder, "tsection.dat"), text)) {
        route.Free();
        route.firstRouteSectionId = globalSectionCount;
        return 1;
    }
    const int result = ReadRouteTrackSections(text, globalSectionCount, route);
    FreeStfText(text);
    return result;
}

}  // namespace tilvane
