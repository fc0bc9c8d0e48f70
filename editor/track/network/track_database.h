// The track and road databases of a route (".tdb", ".rdb": the same MSTS Unicode text)
// read into plain records: the vector nodes with their sections as the database places
// them, and the junction and end nodes with their position and pins. Nothing here makes
// a piece or draws; the network (track_network.h) builds its chains and nodes from these
// records, so the reading can be tested, and trusted, on its own.
//
// What real databases hold, and how it is read:
// - every count in the file is a claim, not a size: a count never allocates beyond what
//   its block can hold, and values stop at the block's ")" whatever the count says;
// - values that are not kept are read and thrown away one token at a time, since
//   skipping to the end of a block would jump past the values that follow;
// - a block is left only after its keyword was found, so a missing optional block
//   ("TrVectorSections", "UiD", "TrPins") never leaves the enclosing one;
// - a pin naming vector node 0 is no link (a junction's trunk may be "TrPin ( 0 0 )");
// - sections keep the position and heading the database gives them, even when a
//   section runs the other way from the one before it (its heading turned by pi).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "editor/model/geometry/vec3.h"
#include "msts/stf_text_reader.h"

namespace tilvane {

// One section of a vector node: its section number and where the database lays it.
struct TrackDatabaseSection {
    std::int32_t sectionIndex = 0;
    std::int32_t tileX = 0;
    std::int32_t tileZ = 0;
    double x = 0, y = 0, z = 0;     // within the tile, from its centre
    double ax = 0, ay = 0, az = 0;  // the database's angles

    // World metres: tile x 2048 + local + 1024 in x and z.
    Vec3 WorldStart() const;
    // A piece's orientation: pitch -ax, heading ay + pi, roll -az.
    Vec3 Orientation() const;
};

struct TrackDatabaseVectorNode {
    std::int32_t id = 0;
    std::vector<TrackDatabaseSection> sections;  // in the database's order
};

struct TrackDatabasePin {
    std::int32_t vectorNodeId = 0;  // never 0: such pins are no links
    std::int32_t direction = 0;     // 1 when the vector node starts at this node
};

// A junction or an end of track.
struct TrackDatabaseConnectNode {
    std::int32_t id = 0;
    bool junction = false;
    std::int32_t shapeIndex = 0;  // junctions: index into the global track shapes
    bool hasPosition = false;     // false without a "UiD" block: the node stays at the origin
    Vec3 position;
    std::vector<TrackDatabasePin> inPins;
    std::vector<TrackDatabasePin> outPins;
};

struct TrackDatabase {
    // Both in the order the file lists them; ids may repeat (the network decides which
    // one a pin means).
    std::vector<TrackDatabaseVectorNode> vectorNodes;
    std::vector<TrackDatabaseConnectNode> connectNodes;

    void Clear() {
        vectorNodes.clear();
        connectNodes.clear();
    }
};

// Reads a loaded database text into `db` (emptied first; the reader's cursor and blocks
// are reset). A text without "TrackDB" or "TrackNodes" gives an empty database. 1 on
// success, 0 when memory runs out (what was read so far stays).
int ReadTrackDatabase(msts::StfTextReader& text, TrackDatabase& db);
// The same from the file `fileName` (for example "myroute.tdb") in the route folder,
// found without regard to case; 0, with `db` empty, when it cannot be loaded as MSTS
// text.
int LoadTrackDatabase(const std::filesystem::path& routeFolder, std::string_view fileName,
                      TrackDatabase& db);

}  // namespace tilvane
