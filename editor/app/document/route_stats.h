// The text of Route Stats: the route's folder, the lengths of its track and roads, its
// tile, marker and texture counts and the textures' names, with CR LF line ends as the
// dialog's edit shows them on Windows.
#pragma once

#include <string>

namespace tilvane {

class CTilvaneDoc;

// Lengths in the unit of `distanceUnits` (1 feet, 3 miles, 4 kilometres, otherwise
// metres). Empty without a document.
std::string RouteStatsText(const CTilvaneDoc* doc, int distanceUnits);

}  // namespace tilvane
