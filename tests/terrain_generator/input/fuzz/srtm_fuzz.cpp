// libFuzzer target over the SRTM HGT reader. A tile is read only at its two exact sizes
// (1201 or 3601 samples square), far beyond what a fuzzer mutates well, so the input
// describes the file: the first byte chooses the size (a 3-second tile, a 1-second tile,
// or the input's own length), a new load or a merge into a small geographic grid, and
// mark0; the next byte is the length of the tile's file name; then the name; then the
// samples, repeated to fill the tile. The tile lives in memory; a link of that name in a
// scratch folder in the current folder leads to it, as the reader takes the tile's place
// from its name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "terrain_generator/input/file_open/srtm_reader.h"
#include "tests/support/fuzz_files.h"

#include "fuzz_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("srtm_fuzz");
    static fuzz_support::MemoryFile tile;
    const std::uint8_t mode = data[0];
    const std::size_t nameLength = std::min<std::size_t>(data[1], size - 2);
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    // The name is a file name in the scratch folder, nothing more.
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "N45W122.hgt";
    const std::optional<ravok::HgtTileOrigin> origin = ravok::ParseHgtTileName(name);

    const std::uint8_t* samples = data + 2 + nameLength;
    const std::size_t given = size - 2 - nameLength;
    std::size_t fileSize = given;
    switch (mode & 3) {
    case 0:
        fileSize = ravok::kHgtSize3Second;
        break;
    case 1:
        fileSize = (mode & 0x80) ? ravok::kHgtSize1Second : ravok::kHgtSize3Second;
        break;
    default:
        break;
    }
    std::vector<std::uint8_t> bytes(fileSize, 0x80);  // -32768 where nothing repeats: a void
    if (given > 0)
        for (std::size_t i = 0; i < fileSize; i += given)
            std::memcpy(bytes.data() + i, samples, std::min(given, fileSize - i));
    const std::string path = scratch.Link(name, tile.Write(bytes.data(), bytes.size())).string();

    fuzz_support::FreshDocument run;
    ravok::ElevationGrid& g = run.g;
    if (mode & 4) {
        if (origin && (mode & 8))
            fuzz_support::LoadSmallGridAt(g, true, origin->longitude * 3600.0,
                                          origin->latitude * 3600.0, 3);
        else
            fuzz_support::LoadSmallGrid(g, (mode & 8) != 0);
    }
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 16) != 0;
    const int result = ravok::ReadSrtmHgt(path, run.doc, run.progress, settings);
    fuzz_support::Check(result == 0 || result == 1);
    fuzz_support::CheckGrid(g, result == 1);
    scratch.Clear();
    temp.Check();
    return 0;
}
