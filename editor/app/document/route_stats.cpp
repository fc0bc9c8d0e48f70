/*
 * Formats the Route Stats text: the route folder, track and road lengths converted from metres
 * into the chosen unit, tile, marker and texture counts, then each texture record's name on its
 * own line.
 */
#include "editor/app/document/route_stats.h"

#include "editor/app/document/tilvane_doc.h"
#include "editor/property_tree/unit_value.h"
#include "editor/track/chains/track_chain.h"
#include "platform/text.h"

namespace tilvane {
namespace {

double NetworkLength(const CTrackNetwork& network) {
    double length = 0.0;
    // Sums the chain lengths by walking the network's linked chains until a null next, so an empty
    // network gives 0.
    for (const CTrackChain* c = network.chains; c; c = c->next) length += c->GetLength();
    return length;
}

const char* UnitText(int distanceUnits) {
    switch (distanceUnits) {
    case kUnitFeet:
        return " feet\r\n";
    case kUnitMiles:
        return " miles\r\n";
    case kUnitKilometres:
        return " km\r\n";
    // Any unit other than feet, miles or kilometres is labelled metres.
    default:
        return " meters\r\n";
    }
}

}  // namespace

std::string RouteStatsText(const CTilvaneDoc* doc, int distanceUnits) {
    if (!doc) return {};
    const char* unit = UnitText(distanceUnits);
    auto length = [&](const CTrackNetwork& network) {
        return MetresInLengthUnit(NetworkLength(network), distanceUnits);
    };
    const CRouteData& route = doc->routeData;
    std::string text = "Path: " + doc->routeFolder.string() + "\r\n";
    // Each length is printed with two decimals and then the unit text, which also carries the line
    // end.
    text += plat::FormatC("Track Length:: %.2f", length(route.tracks)) + unit;
    text += plat::FormatC("Road Length:: %.2f", length(route.roads)) + unit;
    text += plat::FormatC("Standard Terrain Tiles:: %d \r\n", int(route.tiles.Count()));
    text += plat::FormatC("Distant Mountain Tiles:: %d \r\n", int(route.loTiles.Count()));
    text += plat::FormatC("Markers:: %d \r\n", route.markers.Count());
    text += plat::FormatC("Textures referenced:: %d \r\n\r\n", int(doc->textures.Records().size()));
    for (const auto& record : doc->textures.Records()) text += record->name + "\r\n";
    return text;
}

}  // namespace tilvane
