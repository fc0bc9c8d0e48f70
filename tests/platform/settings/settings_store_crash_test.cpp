// A settings change killed at each of its write steps: the settings file is then the
// file as it was or the file with the change, readable either way, and the next change
// leaves nothing beside it but its lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings/settings_store.h"

#include "support/temp_folder.h"
#include "support/write_step_kill.h"

namespace {

TEST(SettingsStoreCrash, TheFileIsOldOrNewWhereverAChangeIsKilled) {
    test_support::CrashFolder dir("settings_crash");
    const std::filesystem::path folder = dir / "config";
    const std::filesystem::path file = folder / "registry.reg";
    const std::string key =
        "HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\"
        "generalsettings";

    // The old file: a few values, one of them large.
    std::filesystem::create_directories(folder);
    {
        plat::FileSettingsStore store(file);
        const std::vector<std::uint8_t> placement(20000, 0x5A);
        ASSERT_TRUE(store.Set(key, "placement",
                              plat::RegValue::FromBinary(placement.data(), placement.size())));
        ASSERT_TRUE(store.Set(key, "value", plat::RegValue::FromString("old")));
    }
    const auto oldBytes = test_support::FileBytesOf(file);
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> oldFiles = {
        {"registry.reg", oldBytes}};
    // One change, and a group of them as the editor's exit writes its settings: the
    // group's file is old or has every change of the group, never some of them.
    const struct {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        {"one value",
         [&] {
             plat::FileSettingsStore store(file);
             return store.Set(key, "makeacepath",
                              plat::RegValue::FromString("/opt/msts/utils/makeace.exe"));
         }},
        {"a group of values",
         [&] {
             plat::FileSettingsStore store(file);
             plat::SettingsWriteGroup group(store);
             for (int i = 0; i < 20; ++i)
                 if (!store.Set(key, "value " + std::to_string(i),
                                plat::RegValue::FromDword(std::uint32_t(i))))
                     return false;
             return store.Set(key, "value", plat::RegValue::FromString("new")) && group.End();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ResetFolder(folder, oldFiles);
        ASSERT_TRUE(c.change());
        const auto newBytes = test_support::FileBytesOf(file);
        ASSERT_NE(newBytes, oldBytes);

        const int steps = test_support::KillAtEveryStep(
            [&] { test_support::ResetFolder(folder, oldFiles); }, c.change,
            [&](int) {
                const auto now = test_support::FileBytesOf(file);
                EXPECT_TRUE(now == oldBytes || now == newBytes) << now.size() << " bytes";
                plat::FileSettingsStore store(file);
                EXPECT_TRUE(store.Get(key, "placement").has_value()) << "the file reads";
                EXPECT_TRUE(c.change());
                EXPECT_EQ(test_support::FileBytesOf(file), newBytes);
                EXPECT_EQ(test_support::NamesIn(folder),
                          (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
            });
        EXPECT_GE(steps, 4);
    }
}

}  // namespace
