// libFuzzer target over the USAPhotoMaps waypoint reader: any bytes as a waypoint file.
// Sanitizers catch scans beyond the text; the checks catch a marker name that could
// break the marker file it is written into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terrain_generator/app/markers/waypoint_file.h"

namespace {

void CheckName(const std::u16string& name) {
    if (name.empty()) std::abort();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u'(' || c == u')' || c == u'"' || c < 0x20) std::abort();
        if (c == u' ' && i + 1 != name.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ravok::Waypoint& w : ravok::ReadUsaPhotoMapsWaypoints(text)) CheckName(w.name);
    CheckName(ravok::WaypointMarkerName(text));
    return 0;
}
