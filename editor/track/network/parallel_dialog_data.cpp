#include "editor/track/network/parallel_dialog_data.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace tilvane {

ParallelTrackParams ParallelRequestFromDialog(const ParallelDialogData& data, bool ok) {
    ParallelTrackParams request;
    if (!ok) return request;
    // The number typed (the point or the user's decimal comma); none gives 0, and the
    // count is its whole part held to 0..100.
    const double count = plat::ParseTypedNumber(data.numberText).value_or(0.0);
    request.count = int(std::clamp<double>(std::trunc(count), 0, kParallelSpinMax));
    request.side = data.alignment;
    request.spacing = data.spacing;
    request.scope = data.scope + 1;
    return request;
}

}  // namespace tilvane
