/*
 * Builds the route statistics text. It gives the route folder, the track and road lengths
 * converted to the chosen distance unit, and counts of terrain tiles, distant mountain tiles,
 * markers and textures, followed by each texture name. Every line ends with "\r\n".
 */
#include "editor/app/route_stats.h"

#include "editor/app/tilvane_doc.h"
#include "editor/track/track_chain.h"
#include "platform/text.h"

namespace tilvane {
namespace {

double NetworkLength(const CTrackNetwork& network) {
    double length = 0.0;
    // Walks the linked list of chains and adds up their lengths; a network with no chains gives 0.
    for (const CTrackChain* c = network.chains; c; c = c->next) length += c->GetLength();
    return length;
}

struct LengthUnit {
    double factor;
    const char* text;
};

// Code 1 gives feet, 3 gives miles and 4 gives kilometres; any other code, 2 included, gives
// meters. For example, 1000 m with code 3 gives 0.6214, which is printed as "0.62 miles".
LengthUnit UnitOf(int distanceUnits) {
    switch (distanceUnits) {
    case 1:
        return {3.280839895013123, " feet\r\n"};
    case 3:
        return {0.0006213711922373339, " miles\r\n"};
    case 4:
        return {0.001, " km\r\n"};
    default:
        return {1.0, " meters\r\n"};
    }
}

}  // namespace

std::string RouteStatsText(const CTilvaneDoc* doc, int distanceUnits) {
    // With no document there is nothing to report, so the text is empty.
    if (!doc) return {};
    const LengthUnit unit = UnitOf(distanceUnits);
    const CRouteData& route = doc->routeData;
    std::string text = "Path: " + doc->routeFolder.string() + "\r\n";
    text += plat::FormatC("Track Length:: %.2f", NetworkLength(route.tracks) * unit.factor);
    text += unit.text;
    text += plat::FormatC("Road Length:: %.2f", NetworkLength(route.roads) * unit.factor);
    text += unit.text;
    text += plat::FormatC("Standard Terrain Tiles:: %d \r\n", int(route.tiles.Count()));
    text += plat::FormatC("Distant Mountain Tiles:: %d \r\n", int(route.loTiles.Count()));
    text += plat::FormatC("Markers:: %d \r\n", route.markers.Count());
    text += plat::FormatC("Textures referenced:: %d \r\n\r\n", int(doc->textures.Records().size()));
    for (const auto& record : doc->textures.Records()) text += record->name + "\r\n";
    return text;
}

}  // namespace tilvane
