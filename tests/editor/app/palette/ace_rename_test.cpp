/*
 * Checks how a typed texture name becomes an ACE file name: it is lower-cased, and ".ace" is added
 * unless the name already ends with it in any case.
 */
#include "editor/app/palette/ace_rename.h"

#include <string>

#include <gtest/gtest.h>

namespace tilvane {
namespace {

TEST(AceRename, BuildsTheFileName) {
    // "rock.acex" and a bare "ace" still get the suffix, since only a real ".ace" ending counts;
    // ".ace" alone is kept, and an empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {{"Grass01", "grass01.ace"},
                                                         {"Grass01.ACE", "grass01.ace"},
                                                         {"rock.acex", "rock.acex.ace"},
                                                         {"ace", "ace.ace"},
                                                         {".ace", ".ace"},
                                                         {"", ""}};
    // The typed text is streamed with each failure, so the failing case names itself.
    for (const auto& [typed, name] : cases) EXPECT_EQ(AceFileNameFromTyped(typed), name) << typed;
}

}  // namespace
}  // namespace tilvane
