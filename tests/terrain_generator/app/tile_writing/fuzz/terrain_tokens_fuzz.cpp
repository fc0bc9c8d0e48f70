// libFuzzer target over the terrain generator's single-value access to a tile's ".t"
// file: any bytes as the file. For each of the five values, the walk over the file must
// find what the walk over the same bytes in memory finds; a write must change exactly
// the four bytes of that value and nothing else, and read back. Sanitizers catch reads
// outside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "msts/terrain_file_check.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "tests/support/fuzz_files.h"

using fuzz_support::Check;
using ravok::TerrainTokenId;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    const std::span<const std::uint8_t> bytes(data, size);
    const TerrainTokenId ids[] = {TerrainTokenId::GridCount, TerrainTokenId::Floor,
                                  TerrainTokenId::Scale, TerrainTokenId::GridSpacing,
                                  TerrainTokenId::PatchesPerSide};
    // A file the editor refuses as damaged gives no value (the editor's own agreement with
    // these rules is the terrain file target's check).
    const bool readable = msts::IsReadableTerrainFile(bytes);
    for (const TerrainTokenId id : ids) {
        file.Write(data, size);
        const auto at = ravok::FindTerrainTokenValue(bytes, id);
        Check(readable || !at);
        float f = 0;
        std::int32_t i = 0;
        const int found = ravok::ReadTerrainToken(file.path(), id, &f, &i);
        Check(found == (at ? 1 : 0));
        if (!at) continue;
        Check(*at + 4 <= size);
        std::uint32_t stored = 0;
        std::memcpy(&stored, data + *at, 4);
        std::uint32_t read = 0;
        if (ravok::IsFloatTerrainToken(id))
            std::memcpy(&read, &f, 4);
        else
            std::memcpy(&read, &i, 4);
        Check(read == stored);

        const std::int32_t newInt = 0x11223344;
        const float newFloat = 1234.5f;
        Check(ravok::WriteTerrainToken(file.path(), id, &newFloat, &newInt) == 1);
        std::vector<std::uint8_t> after(size + 1);
        FILE* in = std::fopen(file.path().c_str(), "rb");
        Check(in != nullptr);
        const std::size_t got = std::fread(after.data(), 1, after.size(), in);
        std::fclose(in);
        Check(got == size);
        std::uint32_t written = 0;
        if (ravok::IsFloatTerrainToken(id))
            std::memcpy(&written, &newFloat, 4);
        else
            std::memcpy(&written, &newInt, 4);
        for (std::size_t b = 0; b < size; ++b) {
            if (b >= *at && b < *at + 4)
                Check(after[b] == std::uint8_t(written >> (8 * (b - *at))));
            else
                Check(after[b] == data[b]);
        }
    }
    return 0;
}
