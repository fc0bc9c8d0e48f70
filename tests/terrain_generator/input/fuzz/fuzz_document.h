#pragma once

// What the elevation readers' fuzz targets share: a document whose OK/Cancel questions
// are answered OK (so merges go as far as they can) and whose Yes/No questions are
// answered No, a silent progress window, a small loaded grid to merge into, and the
// checks on the grid a reader leaves behind.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/support/fuzz_files.h"

namespace fuzz_support {

class AgreeingPrompter : public plat::Prompter {
public:
    // The merges' one Yes/No question asks whether to build a grid that would be mostly
    // empty, told by its size: a user who says yes has chosen its cost, which is no
    // finding, and every input is to be refused or read within the goal without it.
    plat::Answer ShowMessage(std::string_view, plat::MessageButtons buttons, plat::MessageIcon,
                             std::string_view) override {
        return buttons == plat::MessageButtons::YesNo ? plat::Answer::No : plat::Answer::Ok;
    }
    std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const plat::SaveFileRequest&) override {
        return std::nullopt;
    }
    std::optional<plat::Colour> ChooseColour(plat::Colour) override { return std::nullopt; }
};

class QuietProgress : public plat::Progress {
public:
    void SetText(std::string_view) override {}
    void SetPos(int) override {}
    void Pump() override {}
};

// The grid as File Open leaves it before a reader runs.
inline void ResetAsFileOpen(ravok::ElevationGrid& g) {
    g.isGeographic = 0;
    g.utmZone = -1;
}

// What every reader's target starts an input from: a fresh document that asks and
// shows nothing, its grid as File Open leaves it.
struct FreshDocument {
    AgreeingPrompter prompter;
    QuietProgress progress;
    ravok::CRavok2Doc doc{prompter};
    ravok::ElevationGrid& g = doc.grid();

    FreshDocument() { ResetAsFileOpen(g); }
};

// An 8 x 8 grid, geographic (3 arc-seconds) or UTM zone 14 (30 m), set to merge into.
// A merge widens the grid to take in the file, as far away as that is, and resamples a
// file of another zone cell by cell: the targets put the grid where the file says it
// lies and in a zone next to the file's (LoadSmallGridAt), as a user merges, so that
// what is fuzzed is the reader and not the filling of a grid between distant places.
inline void LoadSmallGridAt(ravok::ElevationGrid& g, bool geographic, double west, double south,
                            double spacing) {
    g.isGeographic = geographic ? 1 : 0;
    g.utmZone = geographic ? 0 : 14;
    const bool place = std::isfinite(west) && std::isfinite(south) && std::fabs(west) < 1e7 &&
                       std::fabs(south) < 3e7;
    const bool step = std::isfinite(spacing) && spacing > 0.01 && spacing < 1e4;
    g.spacing = step ? spacing : geographic ? 3 : 30;
    g.west = place ? west : geographic ? -360000 : 600000;
    g.south = place ? south : geographic ? 144000 : 4400000;
    g.columns = 8;
    g.rows = 8;
    g.east = g.west + 7 * g.spacing;
    g.north = g.south + 7 * g.spacing;
    g.samples.assign(64, 100.0f);
    g.mergeMode = 1;
}
inline void LoadSmallGrid(ravok::ElevationGrid& g, bool geographic) {
    LoadSmallGridAt(g, geographic, NAN, NAN, NAN);
}

// A grid that holds samples has the counts they fill; a reader that succeeded left a
// loaded grid.
inline void CheckGrid(const ravok::ElevationGrid& g, bool succeeded) {
    if (!g.samples.empty()) {
        Check(g.columns > 0 && g.rows > 0);
        Check(g.samples.size() ==
              static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
    }
    if (succeeded) Check(g.IsLoaded());
}

}  // namespace fuzz_support
