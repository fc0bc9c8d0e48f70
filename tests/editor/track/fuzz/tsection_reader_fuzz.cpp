// libFuzzer target over the two tsection.dat readers: the first byte chooses the global
// reader or the route reader (and, for the route, the global section count it continues);
// the rest is the file, read from memory through the text reader. Sanitizers catch reads
// outside the text and the tables; the checks catch a table the track model cannot use.
#include <cstddef>
#include <cstdint>

#include "editor/track/sections/tsection_reader.h"
#include "msts/stf_text_reader.h"
#include "tests/support/fuzz_files.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    msts::StfTextReader text;
    if (!msts::LoadStfTextFromMemory(data + 1, size - 1, text)) return 0;
    if (mode & 1) {
        const int globalCount = (mode >> 1) * 1000;
        tilvane::RouteTrackSections route;
        const int result = tilvane::ReadRouteTrackSections(text, globalCount, route);
        Check(result == 0 || result == 1);
        Check(route.routeSections.size() <= static_cast<std::size_t>(tilvane::kMaxTrackTableCount));
        for (std::size_t i = 0; i < route.routeSections.size(); ++i)
            (void)route.FindSection(route.firstRouteSectionId + static_cast<int>(i));
    } else {
        tilvane::GlobalTrackTables tables;
        const int result = tilvane::ReadGlobalTrackSections(text, tables);
        Check(result == 0 || result == 1);
        Check(tables.trackSections.size() <=
              static_cast<std::size_t>(tilvane::kMaxTrackTableCount) + 1);
        for (int n = -1; n <= static_cast<int>(tables.trackSections.size()); ++n)
            (void)tables.FindSection(n);
        for (const tilvane::TrackShape& shape : tables.trackShapes) (void)shape;
    }
    return 0;
}
