#include "editor/track/sections/tsection_reader.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/log/log_file.h"
#include "editor/track/sections/stf_numbers.h"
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
bool ReadGlobalSection(msts::StfTextReader& r, GlobalTrackTables& t, Table<TrackSection>& table,
                       int& number) {
    const std::size_t recordStart = r.cursor;
    number = ReadStfInt(r);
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

// The fields of a shape record, in the order of ShapeFieldKeywords.
enum ShapeField : std::size_t { kFileName, kNumPaths, kRoadShape, kMainRoute, kSectionIdx };
constexpr std::u16string_view kShapeFieldKeywords[] = {u"filename", u"numpaths", u"roadshape",
                                                       u"mainroute", u"sectionidx"};

// One "trackshape" record, its block entered. Unclosed, as for a section, when the
// record runs to the end of the text. `matches` is scratch space kept from record to
// record.
ShapeRead ReadGlobalShape(msts::StfTextReader& r, GlobalTrackTables& t, Table<TrackShape>& table,
                          std::vector<msts::StfMatch>& matches, int& number) {
    // Every field is searched from the shape block's own start, remembered here: a
    // rewind to the innermost search start would land before the block when a field is
    // missing, and leaving from there would skip every later shape. The block is walked
    // once for all its fields: each search then starts where its keyword first stands
    // (the same place a search from the block's start would stop at), its size bounds
    // the path count, and leaving it is a jump to its end.
    const std::size_t blockStart = r.cursor;
    const std::size_t end = msts::ScanStfBlock(kShapeFieldKeywords, r, matches);
    const bool closed = end < r.text.size();
    const std::size_t blockUnits = end - blockStart;
    // The walk's places hold for a search that starts where the walk passed at the
    // block's level outside strings: the block's start, behind a ")" that closed a field,
    // or behind a number token without a "(" (a token can hold one: "12(" is a token).
    // From anywhere else the field is searched as ever.
    const auto onLevel = [&](std::size_t from) {
        if (from == blockStart) return true;
        for (const msts::StfMatch& m : matches)
            if (m.keyword == std::size(kShapeFieldKeywords) && m.position + 1 == from) return true;
        return false;
    };
    const auto find = [&](ShapeField field, std::size_t from, bool known) {
        r.cursor = from;
        if (!known) return FindStfKeyword(kShapeFieldKeywords[field], r) != 0;
        for (const msts::StfMatch& m : matches) {
            if (m.keyword != field || m.position < from) continue;
            r.cursor = m.position;
            return FindStfKeyword(kShapeFieldKeywords[field], r) != 0;
        }
        return false;
    };
    number = ReadStfInt(r);
    const bool plainNumber =
        std::find(r.text.begin() + std::ptrdiff_t(blockStart),
                  r.text.begin() + std::ptrdiff_t(std::min(r.cursor, r.text.size())),
                  u'(') == r.text.begin() + std::ptrdiff_t(std::min(r.cursor, r.text.size()));
    TrackShape shape;
    if (find(kFileName, r.cursor, plainNumber)) {
        if (!shape.SetFileName(plat::Utf16ToUtf8(ReadStfTokenWide(r))))
            return ShapeRead::OutOfMemory;
        LeaveStfBlock(r);
    }
    if (find(kNumPaths, blockStart, true)) {
        // Each path needs a block of its own, so the shape's block bounds the count.
        const int declared = ReadStfInt(r);
        LeaveStfBlock(r);
        const int paths =
            declared <= 0 ? 0
                          : int(std::min<std::size_t>(std::size_t(declared), blockUnits / 2 + 1));
        if (!shape.AllocPaths(paths)) return ShapeRead::OutOfMemory;
    }
    if (find(kRoadShape, blockStart, true)) {
        shape.roadShape = true;
        LeaveStfBlock(r);
    }
    if (find(kMainRoute, blockStart, true)) {
        const int mainRoute = ReadStfInt(r);
        // A main route that names no path is no main route: the shape is then not
        // offered as a switch and measures nothing.
        if (mainRoute >= 0 && mainRoute < shape.pathCount()) {
            shape.mainRoute = mainRoute;
            shape.mainRoutePathCount = shape.pathCount();
        }
        LeaveStfBlock(r);
    }
    std::size_t from = blockStart;
    for (TrackShapePath& path : shape.paths) {
        // The remaining paths stay empty; after a path that never closes there is no
        // other path to find.
        if (!find(kSectionIdx, from, onLevel(from)) || !ReadShapePath(r, path)) break;
        from = r.cursor;
    }
    if (closed) {
        r.cursor = end + 1;
        if (!r.blockStack.empty()) r.blockStack.pop_back();
    } else {
        r.cursor = blockStart;
    }
    if (number >= 0 && number <= t.trackShapeCount)
        table.StoreAt(std::size_t(number), std::move(shape));
    return closed ? ShapeRead::Closed : ShapeRead::Unclosed;
}

// How a table's loop ended: the last record read, and how many were read.
struct TableEnd {
    int records = 0;
    int lastNumber = 0;
};

// The cursor stands behind the ")" that closed a table. When a record of the table
// follows (past white space and blocks such as comments, before the next table), a ")"
// too many inside a record closed the table early and every later record is lost; the
// log says where, as reading on past it would not be what the file says.
void NoteEarlyEnd(msts::StfTextReader& r, std::u16string_view record, std::u16string_view nextTable,
                  const char* tableName, const char* recordName, int declared, const TableEnd& end,
                  std::string_view fileName) {
    const std::u16string& text = r.text;
    const std::size_t cursor = r.cursor;
    std::vector<std::size_t> blocks = r.blockStack;
    const std::size_t closing = cursor - 1;
    std::size_t at = cursor;
    bool follows = false;
    // A few blocks are looked past: enough for comments, and never the whole file.
    for (int passed = 0; passed < 16 && at < text.size(); ++passed) {
        while (at < text.size() &&
               (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
            ++at;
        const auto startsWith = [&](std::u16string_view word) {
            return text.compare(at, word.size(), word) == 0 &&
                   (at + word.size() >= text.size() || text[at + word.size()] != u's');
        };
        if (at >= text.size() || (!nextTable.empty() && startsWith(nextTable))) break;
        if (startsWith(record)) {
            follows = true;
            break;
        }
        const std::size_t open = text.find_first_of(u"()", at);
        if (open == std::u16string::npos || text[open] == u')') break;
        r.cursor = open + 1;
        r.blockStack.push_back(open + 1);
        const bool left = LeaveStfBlock(r) != 0;
        at = r.cursor;
        if (!left) break;
    }
    r.cursor = cursor;
    r.blockStack = std::move(blocks);
    if (!follows) return;
    const long line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(closing), u'\n');
    WriteLogMessage(std::string(fileName) + ": " + tableName + " ends early at line " +
                    std::to_string(line) + ", after " + recordName + " " +
                    std::to_string(end.lastNumber) +
                    " (a \")\" too many?): " + std::to_string(declared) + " declared, " +
                    std::to_string(end.records) + " read\n");
}

}  // namespace

int ReadGlobalTrackSections(msts::StfTextReader& r, GlobalTrackTables& t,
                            std::string_view fileName) {
    t.Free();
    try {
        r.cursor = 0;
        r.blockStack.clear();
        if (FindStfKeyword(u"tracksections", r)) {
            t.trackSectionCount = DeclaredCount(r);
            Table<TrackSection> sections{t.trackSections};
            TableEnd end;
            bool closed = true;
            while (closed && FindStfKeyword(u"tracksection", r)) {
                closed = ReadGlobalSection(r, t, sections, end.lastNumber);
                ++end.records;
            }
            if (closed && LeaveStfBlock(r))
                NoteEarlyEnd(r, u"tracksection", u"trackshapes", "TrackSections", "section",
                             t.trackSectionCount, end, fileName);
        }
        // The shapes are searched from the top, so a damaged section table cannot hide
        // them.
        r.cursor = 0;
        r.blockStack.clear();
        if (FindStfKeyword(u"trackshapes", r)) {
            t.trackShapeCount = DeclaredCount(r);
            Table<TrackShape> shapes{t.trackShapes};
            std::vector<msts::StfMatch> matches;
            TableEnd end;
            bool closed = true;
            while (closed && FindStfKeyword(u"trackshape", r)) {
                const ShapeRead read = ReadGlobalShape(r, t, shapes, matches, end.lastNumber);
                if (read == ShapeRead::OutOfMemory) return 0;
                closed = read == ShapeRead::Closed;
                ++end.records;
            }
            if (closed && LeaveStfBlock(r))
                NoteEarlyEnd(r, u"trackshape", u"", "TrackShapes", "shape", t.trackShapeCount, end,
                             fileName);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int LoadGlobalTrackSections(const std::filesystem::path& mstsFolder, GlobalTrackTables& tables,
                            std::string* problem) {
    msts::StfTextReader text;
    const std::filesystem::path file = plat::ResolvePath(mstsFolder, "global/tsection.dat");
    if (!LoadStfText(file, text)) {
        if (problem) *problem = text.loadProblem;
        return 0;
    }
    const int result = ReadGlobalTrackSections(text, tables, file.string());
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
