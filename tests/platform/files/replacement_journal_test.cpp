// The journal a killed commit leaves: the folder's next user puts back exactly the files
// it names under the names a commit gives, and touches nothing for a journal that names
// anything else (a journal is read from a route folder, which anyone may have written).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ReplacementJournal, PutsBackOnlyWhatACommitNames) {
    struct Case {
        const char* what;
        std::string journal;
        plat::RecoveryOutcome outcome;
        std::string tile;  // what "tile" holds afterwards
    };
    const Case cases[] = {
        {"a commit killed after the rename", "replacements 1\nR\ttile\t.tile.tmp\t.tile.old.tmp\n",
         plat::RecoveryOutcome::PutBack, "old"},
        {"a keep that is not the commit's name",
         "replacements 1\nR\ttile\t.tile.tmp\tvictim\n", plat::RecoveryOutcome::Failed, "new"},
        {"a temporary file of another name", "replacements 1\nR\ttile\tvictim\t.tile.old.tmp\n",
         plat::RecoveryOutcome::Failed, "new"},
        {"a journal of another kind", "something else\nR\ttile\t.tile.tmp\t.tile.old.tmp\n",
         plat::RecoveryOutcome::Failed, "new"},
        {"an entry of no kind", "replacements 1\nX\ttile\n", plat::RecoveryOutcome::Failed,
         "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder dir("journal");
        const fs::path root = dir.path();
        Write(root / "tile", "new");
        Write(root / ".tile.old.tmp", "old");
        Write(root / "victim", "victim");
        Write(root / plat::kReplacementJournalName, c.journal);
        const plat::Recovery r = plat::RecoverReplacements(root);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(Read(root / "tile"), c.tile);
        EXPECT_EQ(Read(root / "victim"), "victim");
        // A journal that was not followed stays for a person to look at.
        EXPECT_EQ(fs::exists(root / plat::kReplacementJournalName),
                  c.outcome == plat::RecoveryOutcome::Failed);
    }
}

}  // namespace
