// The route's markers: named points of its marker file, shown over the terrain as small
// circles with their names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/model/view/map_draw_settings.h"
#include "editor/model/view/view_transform.h"
#include "platform/canvas.h"

namespace tilvane {

inline constexpr int kMarkerNameLength = 19;  // characters of the name token kept

struct MapMarker {
    double longitude = 0;  // degrees, from the file
    double latitude = 0;
    double x = 0;  // world metres: the Goode projection of the position, in tiles, × 2048
    double z = 0;
    std::string name;  // UTF-8 of the name token's first 19 characters, quotes included

    // A circle of radius 3 pixels (the marker-edge pen, the canvas's brush) and, with
    // the names shown, the name beside it with its shadow, without the quote marks it
    // may be written in; nothing when the point lies outside `visible` (edges count as
    // inside).
    void Draw(const DRect& visible, plat::Canvas& dc, const ViewTransform& view,
              const MapDrawSettings& settings) const;
};

class CMarkerList {
public:
    std::vector<MapMarker> markers;

    int Count() const { return int(markers.size()); }
    void Clear() { markers.clear(); }
    void Free() { markers.clear(); }

    // Reads the marker file: 1, or 0 when it cannot be read (the list is then empty).
    // A record whose position does not project onto the tile grid is left out; the
    // records after it are still read.
    int Load(const std::filesystem::path& path);

    // With layer "Markers" shown: every marker inside `visible`, with the marker-edge
    // pen and the marker-centre brush; the canvas's pen, brush, text colour and text
    // mode are as before afterwards.
    void Draw(const DRect& visible, plat::Canvas& dc, const ViewTransform& view,
              const MapDrawSettings& settings) const;
};

// The record's marker: false when its position does not project.
bool MakeMapMarker(double longitude, double latitude, std::u16string_view nameToken,
                   MapMarker& out);

}  // namespace tilvane
