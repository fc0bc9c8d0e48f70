/*
 * Implements the colour helpers and TrackEnvironment's lookups; every table lookup goes through
 * GlobalTables, so a missing global table acts as an empty one, while elevation and notices fall
 * back to 0 and silence without a callback.
 */
#include "editor/track/chains/track_environment.h"

namespace tilvane {

plat::Colour HalvedColour(plat::Colour c) {
    // Each channel is halved by integer division: 0x00FFFF (red 255, green 255, blue 0) becomes
    // red 127, green 127, blue 0.
    return plat::Rgb(plat::GetRValue(c) / 2, plat::GetGValue(c) / 2, plat::GetBValue(c) / 2);
}

plat::Colour TrackSelectionColour(int state, const TrackColours& colours) {
    switch (state) {
    case 1:
        return colours.selectedTrack;
    case 2:
        return HalvedColour(colours.selectedTrack);
    default:
        return colours.tilvaneTrack;
    }
}

const GlobalTrackTables& TrackEnvironment::GlobalTables() const {
    // A function-local static gives a reference that stays valid for callers when no table is set.
    static const GlobalTrackTables kEmpty;
    return global_ != nullptr ? *global_ : kEmpty;
}

const TrackSection* TrackEnvironment::FindSection(int number) const {
    return LookUpTrackSection(GlobalTables(), route_, number);
}

const TrackSection* TrackEnvironment::FindGlobalSection(int number) const {
    return GlobalTables().FindSection(number);
}

const TrackShape* TrackEnvironment::FindShape(int index) const {
    return GlobalTables().FindShape(index);
}

double TrackEnvironment::TerrainElevation(double x, double z) const {
    return elevation_ ? elevation_(x, z) : 0.0;
}

void TrackEnvironment::Notify(std::string_view message) const {
    if (notifier_) notifier_(message);
}

}  // namespace tilvane
