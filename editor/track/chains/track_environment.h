// What the track model needs from the editor around it, in one small object: the
// section lookup over the global and the route's section tables, the shape table, the
// terrain's elevation, the track colours and a way to tell the user something. Pieces
// and networks hold a reference to it, so the model builds and draws without an
// application or a window, and tests state exactly which tables and colours it sees.
#pragma once

#include <functional>
#include <string_view>

#include "editor/track/sections/track_section.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

// The settings colours that track drawing uses (COLORREF values 0x00BBGGRR); the
// defaults are the settings' own.
struct TrackColours {
    plat::Colour roads = 0xFF0000;           // "Roads": road segments
    plat::Colour mstsTrack = 0x0000FF;       // "MSTS Track": track read from a database
    plat::Colour tilvaneTrack = 0x00FF00;    // "Tilvane Track": track laid in the editor
    plat::Colour selectedTrack = 0x00FFFF;   // "Selected Track"
    plat::Colour projectedTrack = 0xFF00FF;  // "Projected Track": an open curve's continuation
};

// The "Selected Track" colour with red, green and blue halved: other members of the
// selected piece's group.
plat::Colour HalvedColour(plat::Colour c);

// The plan colour of a piece laid in the editor by its selection state: 0 "Tilvane
// Track", 1 "Selected Track", 2 the halved "Selected Track".
plat::Colour TrackSelectionColour(int state, const TrackColours& colours);

class TrackEnvironment {
public:
    using ElevationSource = std::function<double(double x, double z)>;
    using Notifier = std::function<void(std::string_view message)>;

    // No tables (every lookup answers "no record"), elevation 0, silent.
    TrackEnvironment() = default;
    TrackEnvironment(const GlobalTrackTables* global, const RouteTrackSections* route)
        : global_(global), route_(route) {}

    // The tables are not owned and must outlive their use here; they may be filled or
    // reloaded in place at any time, since every lookup is range-checked.
    void SetGlobalTables(const GlobalTrackTables* global) { global_ = global; }
    void SetRouteSections(const RouteTrackSections* route) { route_ = route; }
    void SetElevationSource(ElevationSource source) { elevation_ = std::move(source); }
    void SetColours(const TrackColours& colours) { colours_ = colours; }
    void SetNotifier(Notifier notifier) { notifier_ = std::move(notifier); }

    // The section lookup rule: below the route's first section number the global
    // table, from there the route's table. Null for a number without a record.
    const TrackSection* FindSection(int number) const;
    // Shape paths hold global numbers: the global table alone.
    const TrackSection* FindGlobalSection(int number) const;
    const TrackShape* FindShape(int index) const;
    // An empty table when none is set.
    const GlobalTrackTables& GlobalTables() const;
    const RouteTrackSections* RouteSections() const { return route_; }

    // The terrain's elevation under a world point (x east, z north); 0 without terrain.
    double TerrainElevation(double x, double z) const;
    const TrackColours& Colours() const { return colours_; }
    void Notify(std::string_view message) const;

private:
    const GlobalTrackTables* global_ = nullptr;
    const RouteTrackSections* route_ = nullptr;
    ElevationSource elevation_;
    TrackColours colours_;
    Notifier notifier_;
};

}  // namespace tilvane
