#include "msts/goode_projection.h"

#include <cmath>
#include <mutex>
#include <numbers>

extern "C" {
#include <gctp/proj.h>  // GCTP's prototypes (goodforint, goodfor, goodinvint, goodinv)
}

namespace msts {
namespace {

// GCTP's initialisers set file-level statics; doing it once keeps every caller on the
// same sphere.
void EnsureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        goodforint(kGoodeSphereRadius);
        goodinvint(kGoodeSphereRadius);
    });
}

}  // namespace

bool GoodeForward(double lonRadians, double latRadians, double& x, double& y) {
    EnsureInitialised();
    double px = 0, py = 0;
    if (goodfor(lonRadians, latRadians, &px, &py) != 0) return false;
    x = px;
    y = py;
    return true;
}

GoodeStatus GoodeInverse(double x, double y, double& lonRadians, double& latRadians) {
    EnsureInitialised();
    // GCTP answers the same error for both cases; the map's edge is told apart here.
    if (!std::isfinite(x) || !std::isfinite(y) ||
        std::fabs(y) > kGoodeSphereRadius * std::numbers::pi / 2)
        return GoodeStatus::OutsideMap;
    double lon = 0, lat = 0;
    if (goodinv(x, y, &lon, &lat) != 0) return GoodeStatus::InInterruption;
    lonRadians = lon;
    latRadians = lat;
    return GoodeStatus::Ok;
}

}  // namespace msts
