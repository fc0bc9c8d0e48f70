// libFuzzer target over the GeoTIFF reader, loading and merging. The first byte
// chooses a new load or a merge into a small loaded grid (geographic or UTM) and mark0;
// the rest is the file, read from memory.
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
    // Beside the seeds' rasters (tied near 106 W, 40 N).
    if (mode & 1)
        fuzz_support::LoadSmallGridAt(g, (mode & 2) != 0, -106 * 3600.0 - 30, 39.99 * 3600.0 - 30,
                                      1);
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 4) != 0;
    const int result = ravok::ReadGeoTiffDem(path, run.doc, run.progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(g, result == 1);
    temp.Check();
    return 0;
}
