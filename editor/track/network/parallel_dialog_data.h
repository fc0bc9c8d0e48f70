// What the "Create Parallel Tracks" dialog shows and gives back: the number of tracks as
// typed, the alignment (0 Right, 1 Left), the scope (0 This Track, 1 All Tracks) and
// the track-centre spacing in metres. The edit operations preset it, a dialog (or a
// test) edits it, and the edit operations turn it into the network's request.
#pragma once

#include <functional>
#include <string>

#include "editor/track/network/track_network.h"

namespace tilvane {

// The spacing "Set Default Centers" gives, and the step of the spacing's up-down.
inline constexpr double kDefaultTrackCenters = 4.985;
// The range of both up-down controls.
inline constexpr int kParallelSpinMin = 1;
inline constexpr int kParallelSpinMax = 100;

struct ParallelDialogData {
    std::string numberText;
    int alignment = 0;
    int scope = 0;
    double spacing = 0;
};

// The network's request from the dialog's values: all zero when the dialog was
// cancelled; the count is the number text read as an integer, 0 when negative or not a
// number, held to the up-downs' 100; scope 1 This Track, 2 All Tracks.
ParallelTrackParams ParallelRequestFromDialog(const ParallelDialogData& data, bool ok);

// Shows the dialog modally over `data`; true when it ended with OK.
using ParallelDialogRunner = std::function<bool(ParallelDialogData& data)>;

}  // namespace tilvane
