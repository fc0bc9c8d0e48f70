// libFuzzer target over the editor's marker file reader: any bytes as a ".mkr" file,
// taken as UTF-16LE code units as the reader reads them. Sanitizers catch reads outside
// the text; the checks catch a record the route cannot use. The same bytes, behind a
// byte-order mark, go through the terrain generator's Offset Markers: the file it makes
// must follow the size of the one it reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/markers/marker_file_reader.h"
#include "terrain_generator/app/markers/marker_tools_offset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    std::size_t opens = 0;
    for (char16_t c : text) opens += c == u'(';
    const std::vector<tilvane::MarkerFileRecord> records = tilvane::ParseMarkerText(text);
    // Every record begins at an opening parenthesis of its own.
    if (records.size() > opens) std::abort();
    for (const tilvane::MarkerFileRecord& r : records)
        if (r.name.empty() || r.name.size() > text.size()) std::abort();

    std::vector<std::uint8_t> source{0xFF, 0xFE};
    source.insert(source.end(), data, data + size);
    const std::optional<ravok::OffsetMarkerText> moved =
        ravok::OffsetMarkerBytes(source.data(), source.size(), ravok::MarkerShift{});
    if (!moved) std::abort();
    // Each marker's values come from the text once; its numbers are written with "%f",
    // at most 320 characters each.
    const std::size_t bound = 2 * (64 + 2 * source.size() + std::size_t(moved->count) * 700);
    if (moved->count < 0 || moved->bytes.size() > bound) std::abort();
    return 0;
}
