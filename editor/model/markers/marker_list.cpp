#include "editor/model/markers/marker_list.h"

#include "editor/model/markers/marker_file_reader.h"
#include "msts/tile_coord.h"
#include "platform/text.h"

namespace tilvane {

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The first 19 characters; a surrogate pair is never split.
std::string ShortName(std::u16string_view token) {
    std::size_t n = std::min<std::size_t>(token.size(), kMarkerNameLength);
    if (n == kMarkerNameLength && n < token.size() && IsHighSurrogate(token[n - 1])) --n;
    return plat::Utf16ToUtf8(token.substr(0, n));
}

// The name as the map shows it. A name written in quotes keeps them in the marker (the
// file's own token), but the quote marks only say where the name begins and ends: the
// map shows the name itself. The whole token may have been cut before its closing
// quote, so each end is looked at alone.
std::string_view ShownName(std::string_view name) {
    if (!name.empty() && name.front() == '"') name.remove_prefix(1);
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return name;
}

}  // namespace

bool MakeMapMarker(double longitude, double latitude, std::u16string_view nameToken,
                   MapMarker& out) {
    double tileX = 0, tileZ = 0;
    if (msts::LatLongToTileCoord(longitude * kRadiansPerDegree, latitude * kRadiansPerDegree, tileX,
                                 tileZ) != 1)
        return false;
    out.longitude = longitude;
    out.latitude = latitude;
    out.x = tileX * msts::kTileSizeMetres;
    out.z = tileZ * msts::kTileSizeMetres;
    out.name = ShortName(nameToken);
    return true;
}

int CMarkerList::Load(const std::filesystem::path& path) {
    markers.clear();
    const std::optional<std::u16string> text = ReadMarkerFileText(path);
    if (!text) return 0;
    for (const MarkerFileRecord& record : ParseMarkerText(*text)) {
        MapMarker marker;
        if (MakeMapMarker(record.longitude, record.latitude, record.name, marker))
            markers.push_back(std::move(marker));
    }
    return 1;
}

void MapMarker::Draw(const DRect& visible, plat::Canvas& dc, const ViewTransform& view,
                     const MapDrawSettings& settings) const {
    if (!DRect::PtIn(visible, x, z)) return;
    const plat::Point p = WorldPointToScreen(x, z, view);
    dc.Ellipse({p.x - 3, p.y - 3, p.x + 3, p.y + 3});
    const std::string_view shown = ShownName(name);
    if (!settings.Shows(kLayerMarkerNames) || shown.empty()) return;
    const plat::Colour text = dc.SetTextColour(settings.Color(kColorMarkerTextShadows));
    dc.TextOut({p.x + 4, p.y - 4}, shown);
    dc.SetTextColour(settings.Color(kColorMarkerText));
    dc.TextOut({p.x + 3, p.y - 3}, shown);
    dc.SetTextColour(text);
}

void CMarkerList::Draw(const DRect& visible, plat::Canvas& dc, const ViewTransform& view,
                       const MapDrawSettings& settings) const {
    if (!settings.Shows(kLayerMarkers) || !view.Usable()) return;
    const plat::Pen pen = dc.SetPen(plat::Pen::Solid(settings.Color(kColorMarkerEdges)));
    const plat::Brush brush = dc.SetBrush(plat::Brush::Solid(settings.Color(kColorMarkerCenters)));
    const plat::Colour text = dc.SetTextColour(settings.Color(kColorMarkerText));
    const bool transparent = dc.SetTransparentText(true);
    for (const MapMarker& marker : markers) marker.Draw(visible, dc, view, settings);
    dc.SetTransparentText(transparent);
    dc.SetTextColour(text);
    dc.SetBrush(brush);
    dc.SetPen(pen);
}

}  // namespace tilvane
