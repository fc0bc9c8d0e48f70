// Shared by the RVK, SRTM and GeoTIFF reader tests: a temporary folder (and a way to
// run in one as the current folder), a document wired to one reader the way File Open
// and Merge DEM reach it, and the values GDAL reported for the committed fixtures.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/reader_settings.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/support/temp_folder.h"

namespace ravok::testing {

namespace fs = std::filesystem;

// The committed elevation files, named from the checkout's root: tests of other folders
// include this header too, and an inline variable has one value in the whole program.
inline const fs::path kElevationFiles =
    fs::path(PROJECT_SOURCE_DIR) / "tests/terrain_generator/input/file_open/elevation_files";

using TempFolder = test_support::TempFolder;

// Runs a test in `folder` as the current folder and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

using Reader =
    std::function<int(const std::string&, CRavok2Doc&, plat::Progress&, const ReaderSettings&)>;

// A document whose File Open and Merge DEM run `reader`. Every message must be
// scripted with Expect() before it appears.
class ReaderHarness {
public:
    explicit ReaderHarness(Reader reader)
        : prompter([](const std::string& m) { ADD_FAILURE() << "unexpected prompt: " << m; }),
          doc(prompter),
          reader_(std::move(reader)) {
        doc.SetFileLoader([this](CRavok2Doc& d, const std::string& path) {
            ++runs;
            return reader_(path, d, progress, settings) == 1 ? LoadOutcome::Loaded
                                                             : LoadOutcome::Failed;
        });
    }

    void Expect(plat::Answer answer = plat::Answer::Ok) { prompter.ExpectMessage(answer); }

    // Opens as File Open does; true when the reader succeeded (no message at all).
    bool Open(const fs::path& file) {
        const std::size_t before = prompter.shown().size();
        doc.OnOpenDocument(file.string());
        return prompter.shown().size() == before;
    }
    bool Merge(const fs::path& file) {
        const LoadOutcome outcome = doc.MergeElevationFile(file.string());
        doc.EndMerge();
        return outcome == LoadOutcome::Loaded;
    }
    std::vector<std::string> Messages() const { return prompter.MessageTexts(); }
    ElevationGrid& grid() { return doc.grid(); }

    plat::ScriptedPrompter prompter;
    CRavok2Doc doc;
    plat::RecordingProgress progress;
    ReaderSettings settings;
    int runs = 0;

private:
    Reader reader_;
};

// The value of the grid cell that holds the place (x, y) in the grid's units, by the
// truncated cell rule the readers place samples with; nullopt outside the grid.
inline std::optional<float> CellValueAt(const ElevationGrid& g, double x, double y) {
    const std::int64_t c = CellIndex((x - g.west) / g.spacing, CellRule::Truncated);
    const std::int64_t r = CellIndex((y - g.south) / g.spacing, CellRule::Truncated);
    if (c < 0 || c >= g.columns || r < 0 || r >= g.rows) return std::nullopt;
    return g.At(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r));
}

struct GdalProbe {
    double longitude = 0, latitude = 0;  // degrees
    double value = 0;
};

// The probes gdal_values.txt holds for one fixture.
inline std::vector<GdalProbe> GdalProbes(const std::string& file) {
    std::ifstream in(kElevationFiles / "gdal_values.txt");
    std::vector<GdalProbe> probes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        GdalProbe p;
        if (fields >> name >> p.longitude >> p.latitude >> p.value && name == file)
            probes.push_back(p);
    }
    return probes;
}

}  // namespace ravok::testing
