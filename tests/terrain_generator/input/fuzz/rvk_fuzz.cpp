// libFuzzer target over the RVK grid reader. The first byte chooses a new load or a
// merge into a small loaded grid (geographic or UTM, its hemisphere letter the file's,
// either hemisphere's or one that names none); the rest is the file, read from
// memory. A grid the reader accepts is written back and must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "tests/support/fuzz_files.h"

#include "fuzz_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static fuzz_support::MemoryFile file;
    static const fuzz_support::WatchedTempFolder temp;
    const std::uint8_t mode = data[0];
    const std::string& path = file.Write(data + 1, size - 1);

    fuzz_support::FreshDocument run;
    ravok::ElevationGrid& g = run.g;
    std::optional<ravok::ElevationGrid> base;
    if (mode & 1) {
        // Where the header says the file lies (spacing at 10, west and south at 26, 34),
        // and its hemisphere letter (at 50).
        double spacing = NAN, west = NAN, south = NAN;
        if (size - 1 >= 42) {
            std::memcpy(&spacing, data + 1 + 10, 8);
            std::memcpy(&west, data + 1 + 26, 8);
            std::memcpy(&south, data + 1 + 34, 8);
        }
        // A header of 40 bytes or fewer has no letter: the file is then read in the grid's
        // own frame, whatever byte follows.
        std::int32_t headerLength = 0;
        if (size - 1 >= 10) std::memcpy(&headerLength, data + 1 + 6, 4);
        const bool hasLetter = headerLength > 40 && size - 1 > 50;
        const char fileHemisphere = hasLetter ? static_cast<char>(data[1 + 50]) : 'N';
        // The base's letter: the file's, either hemisphere, or one that names none. A
        // base of the other hemisphere lies where the file's northings land in its frame.
        const char hemispheres[4] = {fileHemisphere, 'N', 'S', 'X'};
        const char hemisphere = hemispheres[(mode >> 4) & 3];
        if (!(mode & 2) && hasLetter)
            south += ravok::MergeNorthingShift(fileHemisphere, hemisphere);
        // The file's zone or a neighbouring one; in the neighbour, the base lies where the
        // file's corner lands in that zone, unless it lands off the earth. Every zone the
        // reader knows counts, the last (60) too: a zone-14 base at a zone-60 file's
        // coordinates is half the globe from the file, a merge no user makes.
        std::int32_t fileZone = 14;
        if (size - 1 >= 26) std::memcpy(&fileZone, data + 1 + 22, 4);
        const bool utmZoneOfFile = ravok::IsKnownUtmZone(fileZone) && !(mode & 2);
        int zone = utmZoneOfFile ? fileZone : 14;
        const int neighbour = fileZone < 60 ? fileZone + 1 : fileZone - 1;
        if (utmZoneOfFile && (mode & 8) && std::isfinite(south) && std::isfinite(west)) {
            double movedSouth = south, movedWest = west;
            int from = fileZone;
            ravok::MoveUtmPointToZone(movedSouth, movedWest, from, hemisphere, 0, neighbour);
            if (std::isfinite(movedSouth) && std::isfinite(movedWest) &&
                std::fabs(movedWest) < 1e7 && std::fabs(movedSouth) < 3e7) {
                south = movedSouth;
                west = movedWest;
                zone = neighbour;
            }
        }
        fuzz_support::LoadSmallGridAt(g, (mode & 2) != 0, west, south, spacing);
        g.hemisphere = hemisphere;
        if (utmZoneOfFile) g.utmZone = zone;
        base = g;
    }
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 4) != 0;
    const int result = ravok::ReadRvkFile(path, run.doc, run.progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(g, result == 1);
    if (base && result == 1) {
        // The grid keeps its letter; a file of its own zone widens it by no more than the
        // file's own extent, never by the false northing of a letter that names nothing.
        fuzz_support::Check(g.hemisphere == base->hemisphere);
        std::int32_t columns = 0, rows = 0, fileZone = 0;
        std::memcpy(&fileZone, data + 1 + 22, 4);
        std::memcpy(&columns, data + 1 + 42, 4);
        std::memcpy(&rows, data + 1 + 46, 4);
        double fileSpacing = 0;
        std::memcpy(&fileSpacing, data + 1 + 10, 8);
        double fileWest = 0;
        std::memcpy(&fileWest, data + 1 + 26, 8);
        // Only where the base was put at the file (a header far off the earth is not).
        if (fileZone == base->utmZone && fileSpacing == base->spacing && fileWest == base->west)
            fuzz_support::Check(g.rows <= base->rows + std::int64_t{rows} + 2 &&
                                g.columns <= base->columns + std::int64_t{columns} + 2);
    }

    if (result == 1 && !(mode & 1)) {
        // Saved through a temporary file beside the target, then read back whole.
        static fuzz_support::ScratchFolder scratch("rvk_fuzz");
        const std::string saved = (scratch.path() / "again.rvk").string();
        fuzz_support::Check(ravok::SaveRvkFile(saved, g) == 1);
        ravok::CRavok2Doc again(run.prompter);
        fuzz_support::ResetAsFileOpen(again.grid());
        fuzz_support::Check(ravok::ReadRvkFile(saved, again, run.progress, settings) == 1);
        fuzz_support::Check(again.grid().columns == g.columns && again.grid().rows == g.rows);
        for (std::size_t i = 0; i < g.samples.size(); ++i) {
            const float a = g.samples[i], b = again.grid().samples[i];
            fuzz_support::Check(a == b || (a != a && b != b));
        }
        scratch.Clear();
    }
    temp.Check();
    return 0;
}
