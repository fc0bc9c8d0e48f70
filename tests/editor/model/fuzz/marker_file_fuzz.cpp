// libFuzzer target over the editor's marker file reader: any bytes as a ".mkr" file,
// taken as UTF-16LE code units as the reader reads them. Sanitizers catch reads outside
// the text; the checks catch a record the route cannot use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/model/marker_file_reader.h"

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
    return 0;
}
