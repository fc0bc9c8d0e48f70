// The marker commands of the main window: Offset Markers, Create USAPhotoMaps Markers
// and Show Markers. They ask and report through the prompter and read the settings from
// the application; the window only runs the marker dialog and repaints.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {
class Prompter;
class SettingsStore;
}  // namespace plat

namespace ravok {

class CRavok2App;

inline constexpr std::string_view kMsgMarkerFileError = "An error occured creating marker file.";
inline constexpr std::string_view kMsgWaypointsOffset = " waypoints offset.";
inline constexpr std::string_view kMsgWaypointsAppended = " waypoints appended to Marker file.";
inline constexpr std::string_view kMsgWaypointsCreated = " waypoints created in new Marker file.";
inline constexpr std::string_view kMsgDatumOffsetSet =
    "A datum offset has been set in the Options screen.\nContinuing will offset all markers "
    "generated.\nContinue?";
inline constexpr std::string_view kMsgMarkerFileTooLarge =
    "The waypoints would make the marker file larger than 64 MB, more than a marker file is "
    "read up to.\nNothing was written.";
inline constexpr std::string_view kMsgMarkerFileNotUtf16 =
    "The marker file is not an MSTS Unicode text file.\nNo waypoints were added to it.";

inline constexpr std::string_view kSelectSourceMarkerTitle = "Select Source MSTS Marker File";
inline constexpr std::string_view kSelectDestinationMarkerTitle =
    "Select Destination MSTS Marker File";
inline constexpr std::string_view kSelectWaypointFileTitle = "Select USAPhotoMaps Waypoint File";
inline constexpr std::string_view kSelectMarkerFileTitle = "Select MSTS Marker File";
inline constexpr std::string_view kMarkerFilter = "MSTS Marker File|*.MKR||";
inline constexpr std::string_view kWaypointFilter = "USAPhotoMaps Waypoint File|*.XML||";

// The marker dialog ("Marker Offset"): the east and north offsets as the text typed, in
// degrees, and the list index of the source datum (entries in kMarkerDatumEntries).
inline constexpr std::string_view kMarkerOffsetCaption = "Marker Offset";
namespace marker_offset_ids {
inline constexpr int kEastOffset = 1008;
inline constexpr int kNorthOffset = 1009;
inline constexpr int kSourceDatum = 1024;
}  // namespace marker_offset_ids

struct MarkerOffsetDialogData {
    std::string eastText = "0";
    std::string northText = "0";
    int datumIndex = 0;
};

// The dialog as it opens: the negated longitude and latitude offsets of the Options,
// with "%g" (an unset offset shows "0", not "-0"), and WGS84.
MarkerOffsetDialogData MarkerOffsetDialogFromApp(const CRavok2App& app);

// Shows the marker dialog over `data`; true when it was ended with OK.
using MarkerOffsetDialogRunner = std::function<bool(MarkerOffsetDialogData& data)>;

// Offset Markers: the dialog, the source and destination choosers, then the markers
// moved into the destination and the count shown (or the reason nothing was written).
void OffsetMarkersCommand(const CRavok2App& app, plat::Prompter& prompter,
                          const MarkerOffsetDialogRunner& runDialog);

// Create USAPhotoMaps Markers: asks first when an Options offset is set, then for the
// waypoint file (its folder becomes "usapath", stored at once) and the marker file,
// which may be a new name; shows the count or why nothing was written.
// `currentFolder` is where the waypoint chooser starts while "usapath" is empty.
void CreateUsaPhotoMapsMarkersCommand(CRavok2App& app, plat::Prompter& prompter,
                                      plat::SettingsStore& store, const std::string& currentFolder);

// Show Markers: toggles "showmarkers" and stores it at once. The caller repaints the
// views of the active document.
void ShowMarkersCommand(CRavok2App& app, plat::SettingsStore& store);

}  // namespace ravok
