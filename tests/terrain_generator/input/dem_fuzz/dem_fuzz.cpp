// libFuzzer target over the USGS ASCII and MICRODEM readers. The first byte chooses the
// reader, whether the file is merged into a small loaded grid beside it, and that grid's
// hemisphere letter (the file's, either hemisphere, or one that names none);
// the rest is the file. Sanitizers catch reads outside the records and buffers; the
// checks below catch a grid that a reader leaves in a state the rest of the program
// cannot use.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "terrain_generator/input/dem/microdem_reader.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/input/fuzz/fuzz_document.h"

namespace {

using fuzz_support::AgreeingPrompter;
using fuzz_support::QuietProgress;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The merge base's hemisphere letter, from two bits of the mode: the file's own, the
// north, the south, or a byte that names none.
char BaseHemisphere(std::uint8_t mode, char fileHemisphere) {
    switch ((mode >> 4) & 3) {
    case 1:
        return 'N';
    case 2:
        return 'S';
    case 3:
        return 'X';
    default:
        return fileHemisphere;
    }
}

// A small grid of the file's own kind beside the file's south-west corner: a merge then
// widens the grid only to the file's own extent (which the header checks bound), not
// across the globe to wherever a mutated header puts the file. A base of the other
// hemisphere lies where the file's northings land in its frame, as a user's would: moved
// by the false northing only for a MICRODEM file, whose letter the merge honours. A USGS
// DEM names no hemisphere and is read in the grid's frame as it is, so its base stays at
// the file's own northings; the letter a lone read leaves is the document's default, and
// shifting by it put the base 10,000 km from the file.
void LoadSmallGridBeside(ravok::ElevationGrid& g, const ravok::ElevationGrid& file, bool ownSpacing,
                         char hemisphere, bool fileHasLetter) {
    g = ravok::ElevationGrid{};
    g.isGeographic = file.isGeographic;
    g.utmZone = file.utmZone;
    g.hemisphere = hemisphere;
    g.spacing = ownSpacing ? file.spacing : (file.isGeographic ? 3 : 30);
    g.columns = 8;
    g.rows = 8;
    const double shift = file.isGeographic || !fileHasLetter
                             ? 0.0
                             : ravok::MergeNorthingShift(file.hemisphere, hemisphere);
    g.west = file.west - 7 * g.spacing;
    g.south = file.south + shift - 7 * g.spacing;
    g.east = g.west + 7 * g.spacing;
    g.north = g.south + 7 * g.spacing;
    g.samples.assign(64, 100.0f);
}

int Read(const std::vector<std::uint8_t>& bytes, bool microdem, ravok::CRavok2Doc& doc,
         bool mark0) {
    std::vector<std::uint8_t> file(bytes);
    std::FILE* f = fmemopen(file.data(), file.size(), "rb");
    if (!f) return -1;
    QuietProgress progress;
    ravok::DemARecord header;
    ravok::ReaderSettings settings;
    settings.mark0 = mark0;
    const int result = microdem ? ravok::ReadMicrodemDem(f, header, doc, progress, settings)
                                : ravok::ReadUsgsAsciiDem(f, header, doc, progress, settings);
    std::fclose(f);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::vector<std::uint8_t> file(data + 1, data + size);
    const bool microdem = (mode & 1) != 0;
    const bool mark0 = (mode & 8) != 0;

    AgreeingPrompter prompter;
    ravok::CRavok2Doc doc(prompter);
    ravok::ElevationGrid& g = doc.grid();
    g.isGeographic = 0;
    std::optional<ravok::ElevationGrid> base, fileAlone;
    if (mode & 2) {
        // Read the file once on its own to learn where it lies, then merge it into a
        // small grid beside it. A USGS DEM is read in the grid's hemisphere, and its
        // datum shift differs by hundreds of metres between the two, so its lone read
        // is made in the base's hemisphere too: the base then lies where the merge puts
        // the file.
        ravok::CRavok2Doc alone(prompter);
        alone.grid().isGeographic = 0;
        if (!microdem) alone.grid().hemisphere = BaseHemisphere(mode, alone.grid().hemisphere);
        if (Read(file, microdem, alone, mark0) != 0 || !alone.grid().IsLoaded()) return 0;
        LoadSmallGridBeside(g, alone.grid(), (mode & 4) != 0,
                            BaseHemisphere(mode, alone.grid().hemisphere), microdem);
        g.mergeMode = 1;
        base = g;
        fileAlone = alone.grid();
    }
    const int result = Read(file, microdem, doc, mark0);
    if (result < 0) return 0;

    Check(result == 0 || result == 1);
    if (base && result == 0 && g.isGeographic == 0) {
        // The merged grid spans the base and the file, with the file moved by the false
        // northing only between two named hemispheres: never the 10,000 km that a stray
        // hemisphere byte taken for the other hemisphere would add.
        const double fileRows = (fileAlone->north - fileAlone->south) / g.spacing;
        const double fileColumns = (fileAlone->east - fileAlone->west) / g.spacing;
        Check(g.hemisphere == base->hemisphere);
        Check(g.rows <= base->rows + fileRows + 4);
        Check(g.columns <= base->columns + fileColumns + 4);
    }
    if (!g.samples.empty()) {
        Check(g.columns > 0 && g.rows > 0);
        Check(g.samples.size() ==
              static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
    }
    if (result == 0) Check(g.IsLoaded());
    return 0;
}
