// libFuzzer target over the USAPhotoMaps waypoint reader and the marker lines made from
// it: any bytes as a waypoint file. Sanitizers catch scans beyond the text; the checks
// catch a marker name that could break the marker file it is written into, a marker the
// editor cannot read back, and a marker file that grows past the limit it is refused at.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/markers/marker_file_reader.h"
#include "terrain_generator/app/markers/marker_tools_text.h"
#include "terrain_generator/app/markers/marker_tools_waypoints.h"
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
    int waypoints = 0;
    // Waypoints without a comment hand on the name before them unchanged: it is checked
    // once, not once for each of them.
    const char16_t* checked = nullptr;
    std::size_t checkedSize = 0;
    ravok::ForEachUsaPhotoMapsWaypoint(text, [&](const ravok::Waypoint& w) {
        if (w.name.data() != checked || w.name.size() != checkedSize) CheckName(w.name);
        checked = w.name.data();
        checkedSize = w.name.size();
        ++waypoints;
    });
    CheckName(ravok::WaypointMarkerName(text));

    // Waypoints that hand on a long name make a marker file of that name's size each, up
    // to the writer's limit: written out, that is the file the user asked for, not a
    // fault, and the writer's limit is tested on its own. Only files of up to 8 MB are
    // made here.
    std::size_t least = 0;
    ravok::ForEachUsaPhotoMapsWaypoint(
        text, [&](const ravok::Waypoint& w) { least += 2 * (34 + w.name.size()); });
    if (least > (std::size_t(8) << 20)) return 0;
    std::vector<std::uint8_t> bytes = ravok::MarkerFileHeader();
    int count = 0;
    if (!ravok::AppendWaypointMarkers(text, 0.0, 0.0, bytes, count)) return 0;
    if (count != waypoints || bytes.size() > ravok::kMarkerFileLimit) std::abort();
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (tilvane::ParseMarkerText(units).size() != std::size_t(count)) std::abort();
    return 0;
}
