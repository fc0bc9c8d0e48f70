// The texture reader's output files (the BMP, the BMP pair and the TGA that the exports
// write) killed at each of their write steps: each target is then the file as it was or
// the file the whole write makes, never missing, and the next write of the same files
// leaves nothing else beside them.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "texture_reader/bitmap_output.h"
#include "texture_reader/tga_output.h"

#include "pellux_test_support.h"
#include "support/write_step_kill.h"

namespace pellux_test {
namespace {

using Files = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

TEST(AceOutputsCrash, EachOutputIsOldOrNewWhereverItsWriteIsKilled) {
    test_support::CrashFolder dir("pellux_crash");
    const fs::path folder = dir / "out";
    const pellux::AceImage image =
        Expected(MakePicture(40, 24, AceLayout::Rgba32), AceLayout::Rgba32);
    const std::string colour = (folder / "t.bmp").string(), grey = (folder / "t_a.bmp").string(),
                      tga = (folder / "t.tga").string();
    const Files oldFiles = {{"t.bmp", std::vector<unsigned char>(300, 1)},
                            {"t_a.bmp", std::vector<unsigned char>(200, 2)},
                            {"t.tga", std::vector<unsigned char>(100, 3)}};
    const struct {
        const char* what;
        std::function<bool()> write;
        std::vector<std::string> targets;
    } cases[] = {
        {"a colour BMP", [&] { return pellux::WriteColourBmp(image, colour); }, {"t.bmp"}},
        {"a BMP pair",
         [&] { return pellux::WriteBmpPair(image, colour, grey); },
         {"t.bmp", "t_a.bmp"}},
        {"a square TGA", [&] { return pellux::WriteTga(image, 32, true, tga); }, {"t.tga"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ResetFolder(folder, oldFiles);
        ASSERT_TRUE(c.write());
        Files newFiles;
        for (const std::string& name : c.targets)
            newFiles.emplace_back(name, test_support::FileBytesOf(folder / name));
        const std::set<std::string> names = test_support::NamesIn(folder);
        ASSERT_EQ(names, (std::set<std::string>{"t.bmp", "t_a.bmp", "t.tga"}));
        const auto oldOf = [&](const std::string& name) {
            for (const auto& [n, bytes] : oldFiles)
                if (n == name) return bytes;
            return std::vector<unsigned char>{};
        };
        const int steps = test_support::KillAtEveryStep(
            [&] { test_support::ResetFolder(folder, oldFiles); }, c.write,
            [&](int) {
                for (const auto& [name, bytes] : newFiles) {
                    const auto now = test_support::FileBytesOf(folder / name);
                    EXPECT_TRUE(now == oldOf(name) || now == bytes)
                        << name << ": " << now.size() << " bytes";
                }
                EXPECT_TRUE(c.write());
                EXPECT_EQ(test_support::NamesIn(folder), names);
                for (const auto& [name, bytes] : newFiles)
                    EXPECT_EQ(test_support::FileBytesOf(folder / name), bytes) << name;
            });
        EXPECT_GE(steps, 4);
    }
}

}  // namespace
}  // namespace pellux_test
