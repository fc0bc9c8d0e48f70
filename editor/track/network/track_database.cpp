#include "editor/track/network/track_database.h"

#include <algorithm>
#include <new>

#include "editor/track/sections/stf_numbers.h"
#include "platform/files.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTileSize = 2048.0;
constexpr double kTileHalf = 1024.0;

// The values of one database section after its number: seven not kept, then tile x,
// tile z, x, y, z, ax, ay, az.
constexpr int kSectionSkipped = 7;
constexpr int kSectionValues = 16;

// Reads and throws away `count` tokens; false when the block ends first.
bool SkipValues(msts::StfTextReader& r, int count) {
    for (int i = 0; i < count; ++i) {
        if (AtStfBlockEnd(r)) return false;
        ReadStfToken(r);
    }
    return true;
}

bool ReadInt(msts::StfTextReader& r, std::int32_t& out) {
    if (AtStfBlockEnd(r)) return false;
    out = ReadStfInt(r);
    return true;
}

bool ReadReal(msts::StfTextReader& r, double& out) {
    if (AtStfBlockEnd(r)) return false;
    out = ReadStfReal(r);
    return true;
}

// A count read inside a block: never negative.
int ReadCount(msts::StfTextReader& r) {
    return std::max(0, ReadStfInt(r));
}

// One section of "TrVectorSections"; false when the block ends inside it, so a section
// cut short is not laid at made-up values.
bool ReadSection(msts::StfTextReader& r, TrackDatabaseSection& s) {
    return ReadInt(r, s.sectionIndex) && SkipValues(r, kSectionSkipped) && ReadInt(r, s.tileX) &&
           ReadInt(r, s.tileZ) && ReadReal(r, s.x) && ReadReal(r, s.y) && ReadReal(r, s.z) &&
           ReadReal(r, s.ax) && ReadReal(r, s.ay) && ReadReal(r, s.az);
}

// The "TrVectorNode" block, entered: its sections, if it has any.
void ReadVectorSections(msts::StfTextReader& r, TrackDatabaseVectorNode& node) {
    if (!FindStfKeyword(u"trvectorsections", r)) return;
    const int declared = ReadCount(r);
    // A section takes 16 tokens, and a block of n code units holds at most n / 2 + 1.
    const std::size_t room = (StfBlockUnitsLeft(r) / 2 + 1) / kSectionValues + 1;
    node.sections.reserve(std::min<std::size_t>(std::size_t(declared), room));
    for (int i = 0; i < declared; ++i) {
        TrackDatabaseSection s;
        if (!ReadSection(r, s)) break;
        node.sections.push_back(s);
    }
    LeaveStfBlock(r);
}

// The "UiD" block, entered: four values not kept, then tile x, tile z, x, y, z.
void ReadPosition(msts::StfTextReader& r, TrackDatabaseConnectNode& node) {
    std::int32_t tileX = 0, tileZ = 0;
    double x = 0, y = 0, z = 0;
    if (SkipValues(r, 4) && ReadInt(r, tileX) && ReadInt(r, tileZ) && ReadReal(r, x) &&
        ReadReal(r, y) && ReadReal(r, z)) {
        node.hasPosition = true;
        node.position =
            Vec3{tileX * kTileSize + x + kTileHalf, y, tileZ * kTileSize + z + kTileHalf};
    }
}

// The "TrPins" block, entered: the in-pin and out-pin counts, then one "TrPin" block
// per pin. The counts only say how the pin blocks divide between the sides; a count
// larger than the blocks there are ends with the last block. A pin block that never
// closes ends the pins, as it ends the database: the pins after it could only be blocks
// nested inside it, and searching on would walk the rest of the text once for each.
void ReadPins(msts::StfTextReader& r, TrackDatabaseConnectNode& node) {
    const int inCount = ReadCount(r);
    const int outCount = ReadCount(r);
    const long long total = (long long)inCount + outCount;
    for (long long i = 0; i < total; ++i) {
        if (!FindStfKeyword(u"trpin", r)) break;
        TrackDatabasePin pin;
        pin.vectorNodeId = ReadStfInt(r);
        if (pin.vectorNodeId != 0) {
            pin.direction = ReadStfInt(r);
            (i < inCount ? node.inPins : node.outPins).push_back(pin);
        }
        if (!LeaveStfBlock(r)) break;
    }
}

// One "TrackNode" block, entered. Each part is searched from the block's own start, so
// their order does not matter and a missing one hides nothing.
void ReadTrackNode(msts::StfTextReader& r, TrackDatabase& db) {
    const std::int32_t id = ReadStfInt(r);
    const std::size_t nodeStart = r.cursor;
    if (FindStfKeyword(u"trvectornode", r)) {
        TrackDatabaseVectorNode node;
        node.id = id;
        ReadVectorSections(r, node);
        LeaveStfBlock(r);
        db.vectorNodes.push_back(std::move(node));
        return;
    }
    TrackDatabaseConnectNode node;
    node.id = id;
    r.cursor = nodeStart;
    if (FindStfKeyword(u"trjunctionnode", r)) {
        node.junction = true;
        ReadStfToken(r);
        node.shapeIndex = ReadStfInt(r);
        LeaveStfBlock(r);
    } else if (FindStfKeyword(u"trendnode", r)) {
        LeaveStfBlock(r);
    } else {
        return;  // neither: nothing for the network
    }
    r.cursor = nodeStart;
    if (FindStfKeyword(u"uid", r)) {
        ReadPosition(r, node);
        LeaveStfBlock(r);
    }
    r.cursor = nodeStart;
    if (FindStfKeyword(u"trpins", r)) {
        ReadPins(r, node);
        LeaveStfBlock(r);
    }
    db.connectNodes.push_back(std::move(node));
}

}  // namespace

Vec3 TrackDatabaseSection::WorldStart() const {
    return Vec3{tileX * kTileSize + x + kTileHalf, y, tileZ * kTileSize + z + kTileHalf};
}

Vec3 TrackDatabaseSection::Orientation() const {
    return Vec3{-ax, ay + kPi, -az};
}

int ReadTrackDatabase(msts::StfTextReader& r, TrackDatabase& db) {
    db.Clear();
    r.cursor = 0;
    r.blockStack.clear();
    try {
        if (!FindStfKeyword(u"trackdb", r) || !FindStfKeyword(u"tracknodes", r)) return 1;
        while (FindStfKeyword(u"tracknode", r)) {
            const std::size_t depth = r.blockStack.size();
            ReadTrackNode(r, db);
            // Back to the node's own level, wherever its reading stopped; a node whose
            // block never closes ends the database.
            while (r.blockStack.size() > depth)
                if (!LeaveStfBlock(r)) return 1;
            if (!LeaveStfBlock(r)) return 1;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int LoadTrackDatabase(const std::filesystem::path& routeFolder, std::string_view fileName,
                      TrackDatabase& db) {
    db.Clear();
    msts::StfTextReader text;
    if (!LoadStfText(plat::ResolvePath(routeFolder, fileName), text)) return 0;
    const int result = ReadTrackDatabase(text, db);
    FreeStfText(text);
    return result;
}

}  // namespace tilvane
