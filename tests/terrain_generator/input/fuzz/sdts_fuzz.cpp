// libFuzzer target over the SDTS DEM reader above the ISO 8211 layer: the module
// readers (DDSH, IDEN, DDOM, IREF, XREF, RSDF, SPDM, LDEF) and the cell reader of one
// transfer. The input packs the transfer's modules, each as one byte naming the module
// (its index in kModules below), a 3-byte little-endian length and the module's bytes;
// the first byte before them chooses a new load or a merge into a small UTM grid (beside
// the transfer, in its zone or the next) and mark0. The modules are written into a
// scratch folder in the current folder, as the reader finds them by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/sdts/sdts_dem_reader.h"
#include "tests/support/fuzz_files.h"

#include "fuzz_document.h"

namespace {

constexpr const char* kModules[] = {"CATD", "DDSH", "IDEN", "DDOM", "IREF", "XREF",
                                    "RSDF", "SPDM", "LDEF", "CEL0", "DDDF"};
constexpr std::size_t kModuleCount = sizeof kModules / sizeof kModules[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("sdts_fuzz");
    const std::uint8_t mode = data[0];
    std::size_t at = 1;
    while (at + 4 <= size) {
        const std::size_t module = data[at] % kModuleCount;
        std::size_t length = data[at + 1] | (data[at + 2] << 8) | (data[at + 3] << 16);
        at += 4;
        length = std::min(length, size - at);
        scratch.Write(std::string("7001") + kModules[module] + ".DDF", data + at, length);
        at += length;
    }

    fuzz_support::AgreeingPrompter prompter;
    fuzz_support::QuietProgress progress;
    ravok::ElevationGrid grid;
    fuzz_support::ResetAsFileOpen(grid);
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 4) != 0;
    if (mode & 1) {
        // A user merges a transfer into a grid near it: a first load says where the
        // transfer lies, and the small grid is put there, in its zone or the next one (where
        // the transfer's corner is moved into that zone), so that what is fuzzed is the
        // reader and not the filling of a grid between distant places. The frame a first
        // load sets says where the transfer lies whether or not its cells then read, as a
        // merge widens the grid before it reads them; the first load's grid is gone
        // before the merge. A transfer that sets no frame merges into the small grid at
        // its usual place, of zone 14 or 13.
        bool placed = false;
        double south = 0, west = 0, spacing = 0;
        int zone = 0;
        char hemisphere = 0;
        {
            ravok::ElevationGrid first;
            fuzz_support::ResetAsFileOpen(first);
            ravok::ReadSdtsDem(scratch.path(), "7001", "L0", first, prompter, progress, settings);
            placed = first.IsLoaded() && first.utmZone >= 1 && first.utmZone <= 60;
            south = first.south;
            west = first.west;
            spacing = first.spacing;
            zone = first.utmZone;
            hemisphere = first.hemisphere;
        }
        if (placed) {
            const int target = (mode & 2) ? zone % 60 + 1 : zone;
            ravok::MoveUtmPointToZone(south, west, zone, hemisphere, 0, target);
            fuzz_support::LoadSmallGridAt(grid, false, west, south, spacing);
            grid.utmZone = target;
            grid.hemisphere = hemisphere;
        } else {
            fuzz_support::LoadSmallGrid(grid, false);
            if (mode & 2) grid.utmZone = 13;
        }
    }
    const int result =
        ravok::ReadSdtsDem(scratch.path(), "7001", "L0", grid, prompter, progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(grid, result == 1);
    scratch.Clear();
    temp.Check();
    return 0;
}
