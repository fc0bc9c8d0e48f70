// The cursor readout's status-bar text.
#include "editor/app/map_view/cursor_readout_text.h"

#include <cmath>

#include "editor/property_tree/unit_value.h"
#include "platform/text.h"

namespace tilvane {

namespace {

constexpr double kNoElevationAtOrBelow = -20000.0;

struct Dms {
    int degrees = 0, minutes = 0, seconds = 0;
};

// Whole minutes, seconds rounded, each carrying into the next when it reaches 60. The
// sign goes with the degrees, so values between -1 and 0 show as positive, as users of
// the program have always seen them.
Dms ToDms(double v) {
    double sign = 1;
    if (v < 0) {
        sign = -1;
        v = -v;
    }
    double m = (v - std::floor(v)) * 60;
    double s = std::floor((m - std::floor(m)) * 60 + 0.5);
    if (s >= 60) {
        s = 0;
        m += 1;
    }
    double whole = std::floor(m);
    if (whole >= 60) {
        v += 1;
        whole = 0;
    }
    return {int(std::trunc(sign * v)), int(whole), int(s)};
}

std::string Coordinates(const CursorReadout& r, int angleUnits) {
    if (r.latitude == kReadoutUndetermined) return "Undetermined Coordinates ";
    if (angleUnits == 6 || angleUnits == 7)
        return plat::FormatC("Lat:%8.5f Lon:%8.5f ", r.latitude, r.longitude);
    const Dms lat = ToDms(r.latitude);
    const Dms lon = ToDms(r.longitude);
    return plat::FormatC("Lat:%i deg %i' %i\"", lat.degrees, lat.minutes, lat.seconds) +
           plat::FormatC(" Lon:%i deg %i' %i\" ", lon.degrees, lon.minutes, lon.seconds);
}

std::string Elevation(double metres, int distanceUnits) {
    if (metres <= kNoElevationAtOrBelow) return "Elevation: no data";
    const double shown = MetresInLengthUnit(metres, distanceUnits);
    switch (distanceUnits) {
    case kUnitFeet:
        return plat::FormatC("%1.1f feet", shown);
    case kUnitMetres:
        return plat::FormatC("%1.1f meters", shown);
    case kUnitMiles:
        return plat::FormatC("%1.3f miles", shown);
    case kUnitKilometres:
        return plat::FormatC("%1.3f km", shown);
    default:
        return {};
    }
}

}  // namespace

std::string CursorReadoutText(const CursorReadout& r, int angleUnits, int distanceUnits) {
    return Coordinates(r, angleUnits) + Elevation(r.elevation, distanceUnits) +
           plat::FormatC(" Tile:%d %d", r.tileX, r.tileZ);
}

}  // namespace tilvane
