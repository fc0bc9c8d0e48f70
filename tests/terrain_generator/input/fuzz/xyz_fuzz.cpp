// libFuzzer target over the XYZ text reader. The first byte chooses the height unit, a
// new load or a merge into a small loaded grid (geographic or UTM), and the mark0
// setting; the rest is the file, read from memory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain_generator/input/file_open/xyz_reader.h"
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
    if (mode & 1) {
        // Where the file's first point lies.
        const std::string head(reinterpret_cast<const char*>(data + 1),
                               std::min<std::size_t>(size - 1, 200));
        double x = NAN, y = NAN;
        if (std::sscanf(head.c_str(), "%lf %lf", &x, &y) != 2) x = y = NAN;
        fuzz_support::LoadSmallGridAt(g, (mode & 2) != 0, x, y, (mode & 2) ? 3 : 30);
    }
    g.heightUnits = (mode >> 4) & 7;  // 0..3 and a few that mean metres
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 4) != 0;
    const int result = ravok::ReadXyzFile(path, run.doc, run.progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(g, result == 1);
    temp.Check();
    return 0;
}
