#include "editor/track/network/parallel_dialog_data.h"

#include <algorithm>
#include <cstdlib>

namespace tilvane {

ParallelTrackParams ParallelRequestFromDialog(const ParallelDialogData& data, bool ok) {
    ParallelTrackParams request;
    if (!ok) return request;
    // The number the text starts with; none gives 0, and one beyond a long's range is
    // held to it before the count is held to 0..100.
    char* end = nullptr;
    const long count = std::strtol(data.numberText.c_str(), &end, 10);
    request.count =
        end == data.numberText.c_str() ? 0 : int(std::clamp<long>(count, 0, kParallelSpinMax));
    request.side = data.alignment;
    request.spacing = data.spacing;
    request.scope = data.scope + 1;
    return request;
}

}  // namespace tilvane
