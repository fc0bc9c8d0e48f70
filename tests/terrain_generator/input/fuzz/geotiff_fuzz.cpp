// libFuzzer target over the GeoTIFF reader, loading and merging. The first byte
// chooses a new load or a merge into a small loaded grid (geographic or UTM, where the
// raster lies) and mark0; the rest is the file, read from memory.
#include <cstddef>
#include <cstdint>

#include "terrain_generator/input/file_open/geotiff_reader.h"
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
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 4) != 0;
    if (mode & 1) {
        // A user merges a raster into a grid near it: a first load says where the raster
        // lies, and the small grid is put at its south-west corner, so that what is
        // fuzzed is the reader and not the filling of a grid between distant places (a
        // raster tied at 0 E would otherwise widen a grid at 106 W across a hundred
        // degrees). The first load's grid is gone before the merge. A raster that does
        // not load merges into the small grid beside the seeds' rasters (near 106 W, 40 N),
        // and a UTM grid refuses a geographic raster wherever it lies.
        double west = -106 * 3600.0 - 30, south = 39.99 * 3600.0 - 30, spacing = 1;
        if (mode & 2) {
            fuzz_support::FreshDocument first;
            if (ravok::ReadGeoTiffDem(path, first.doc, first.progress, settings) == 1 &&
                first.g.IsLoaded()) {
                west = first.g.west;
                south = first.g.south;
                spacing = first.g.spacing;
            }
        }
        fuzz_support::LoadSmallGridAt(g, (mode & 2) != 0, west, south, spacing);
    }
    const int result = ravok::ReadGeoTiffDem(path, run.doc, run.progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(g, result == 1);
    temp.Check();
    return 0;
}
