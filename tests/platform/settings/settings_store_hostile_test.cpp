// Settings files built to cost: a key of thousands of levels, one key header repeated
// before every value, tens of thousands of keys side by side. Each is read, one value is
// changed and the file is read back, and everything the test program asked of the heap
// meanwhile is added up: it must stay a small multiple of the file's size, where a store
// that keeps a key's whole path for each of its levels, or grows a key by one value each
// time its header comes again, asks for the square of it.
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings/settings_store.h"
#include "platform/text.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using plat::RegValue;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DeepPath(int levels) {
    std::string path = "HKEY_CURRENT_USER\\SOFTWARE\\RAVOK";
    for (int i = 0; i < levels; ++i) path += "\\a";
    return path;
}

struct HostileFile {
    const char* what;
    std::function<std::string()> text;
    std::string key;  // holds the value checked
    std::string name;
    std::size_t keys;  // keys of the store once read
    std::size_t valuesInKey;
    std::string problem;  // the read problem, with "FILE" for the file's path
};

std::string Repeat(int count, const std::function<std::string(int)>& piece) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece(i);
    return out;
}

std::vector<HostileFile> Cases() {
    std::vector<HostileFile> cases;
    for (int levels : {1, 100, 2500, 20000})
        cases.push_back(
            {"one deep key",
             [levels] { return "[" + DeepPath(levels) + "]\n\"deep\"=dword:00000007\n"; },
             DeepPath(levels), "deep", std::size_t(3 + levels), 1, ""});
    // Every level holding a value: the file itself grows with the square of the depth.
    cases.push_back({"a value at every level",
                     [] {
                         return Repeat(300, [](int i) {
                             return "[" + DeepPath(i + 1) + "]\n\"v\"=dword:00000001\n";
                         });
                     },
                     DeepPath(300), "v", 303, 1, ""});
    cases.push_back({"a deep key with many values, a comment above each",
                     [] {
                         return "[" + DeepPath(5000) + "]\n" + Repeat(5000, [](int i) {
                                    return "; value " + std::to_string(i) + "\n\"v" +
                                           std::to_string(i) + "\"=hex:01\n";
                                });
                     },
                     DeepPath(5000), "v4999", 5003, 5000, ""});
    cases.push_back({"the deep header again before each value",
                     [] {
                         return Repeat(200, [](int i) {
                             return "[" + DeepPath(500) + "]\n\"v" + std::to_string(i) +
                                    "\"=hex:02\n";
                         });
                     },
                     DeepPath(500), "v199", 503, 200, ""});
    for (int repeats : {1, 2000, 20000})
        cases.push_back({"the same header before each value",
                         [repeats] {
                             return Repeat(repeats, [](int i) {
                                 return "[HKEY_CURRENT_USER\\SOFTWARE\\RAVOK]\n\"v" +
                                        std::to_string(i) + "\"=dword:00000001\n";
                             });
                         },
                         "HKEY_CURRENT_USER\\SOFTWARE\\RAVOK", "v" + std::to_string(repeats - 1), 3,
                         std::size_t(repeats), ""});
    // Indented headers: each counts the lines below it only up to the next one.
    cases.push_back({"indented headers before each value",
                     [] {
                         return Repeat(20000, [](int i) {
                             return "  [HKCU\\SOFTWARE\\RAVOK]\n\"v" + std::to_string(i) +
                                    "\"=hex:\n";
                         });
                     },
                     "HKCU\\SOFTWARE\\RAVOK", "v19999", 3, 20000, ""});
    cases.push_back({"keys side by side",
                     [] {
                         return Repeat(20000, [](int i) {
                             return "[HKCU\\Wide\\k" + std::to_string(i) + "]\n\"v\"=hex:03\n";
                         });
                     },
                     "HKCU\\Wide\\k19999", "v", 20002, 1, ""});
    cases.push_back(
        {"a deep header that never closes",
         [] { return "[" + DeepPath(20000) + "\n[HKCU\\Ok]\n\"v\"=dword:00000001\n"; }, "HKCU\\Ok",
         "v", 2, 1,
         "The settings file FILE has a line that cannot be read (line 1). It is kept as "
         "written; every other setting was read and is saved as usual."});
    return cases;
}

}  // namespace

TEST(SettingsStoreHostile, CostFollowsTheFileSize) {
    for (const HostileFile& c : Cases()) {
        SCOPED_TRACE(c.what + (" (" + c.key.substr(0, 60) + ", " + c.name + ")"));
        test_support::TempFolder dir("settings-hostile");
        const fs::path file = dir / "registry.reg";
        const std::string text = c.text();
        std::ofstream(file, std::ios::binary) << text;

        const test_support::RequestsSince requests;
        {
            plat::FileSettingsStore store(file);
            std::string problem = c.problem;
            if (const std::size_t at = problem.find("FILE"); at != std::string::npos)
                problem.replace(at, 4, file.string());
            EXPECT_EQ(store.ReadProblem(), problem);
            const std::optional<RegValue> value = store.Get(c.key, c.name);
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(store.Values().Keys().size(), c.keys);
            std::size_t inKey = 0;
            for (const auto& k : store.Values().Keys())
                if (plat::EqualNoCase(k.path, c.key)) inKey = k.values.size();
            EXPECT_EQ(inKey, c.valuesInKey);
            ASSERT_TRUE(store.Set("HKCU\\SOFTWARE\\RAVOK", "east", RegValue::FromDword(12)));
            ASSERT_TRUE(store.Set(c.key, "added", RegValue::FromDword(13)));
        }
        plat::FileSettingsStore reread(file);
        EXPECT_EQ(reread.Get(c.key, c.name).has_value(), true);
        EXPECT_EQ(reread.Get(c.key, "added")->data, RegValue::FromDword(13).data);
        EXPECT_EQ(reread.Get("HKCU\\SOFTWARE\\RAVOK", "east")->data, RegValue::FromDword(12).data);
        // Reading twice, two writes (each the whole file), the lookups of the deep path
        // and what the stores keep of it: a few hundred bytes for each level of a key, where
        // keeping each level's whole path asks for the file's size at every level.
        const std::size_t bound = 1000 * text.size() + (std::size_t(1) << 20);
        EXPECT_LE(requests.Bytes(), bound) << "file of " << text.size() << " bytes";
        EXPECT_LE(requests.Count(), 40 * text.size() + 1000);
    }
}

// A header repeated before each value is written back once, above all of them, and a
// deep key once, under its whole path: the file does not grow from being rewritten.
TEST(SettingsStoreHostile, RewrittenFileHoldsEachHeaderOnce) {
    test_support::TempFolder dir("settings-hostile");
    const fs::path file = dir / "registry.reg";
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += "[" + DeepPath(4) + "]\n\"v" + std::to_string(i) + "\"=dword:00000001\n";
    std::ofstream(file, std::ios::binary) << text;
    plat::FileSettingsStore store(file);
    ASSERT_TRUE(store.Set(DeepPath(2), "mid", RegValue::FromDword(2)));
    // Keys keep the order they were made in, and the level above was made with the key.
    EXPECT_EQ(ReadText(file),
              "\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\RAVOK\\a\\a]\n"
              "\"mid\"=dword:00000002\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\RAVOK\\a\\a\\a\\a]\n"
              "\"v0\"=dword:00000001\n"
              "\"v1\"=dword:00000001\n"
              "\"v2\"=dword:00000001\n");
}

// A start-up's read of the shapes that cost most for their size: the heap is asked a few
// times for each line at most, and for a few times the file's size in all. A reader that
// keeps a node, a folded copy and a note for every level or key asks for each level
// several times over: 40,000 levels were a quarter of a second at start-up. Each case
// names the value it reads back and leaves nothing beside the file.
TEST(SettingsStoreHostile, AReadAsksTheHeapAFewTimesALineAtMost) {
    struct Case {
        const char* what;
        std::function<std::string()> text;
        std::string key, name;
        std::uint32_t value;
        std::size_t lines, keys;
        std::size_t requestsPerLine;
    };
    const std::string deep = DeepPath(40000);
    const Case cases[] = {
        {"one key 40,000 levels deep", [&] { return "[" + deep + "]\n\"deep\"=dword:00000007\n"; },
         deep, "deep", 7, 2, 40003, 0},
        {"one key 2 levels deep", [] { return "[HKCU\\A]\n\"deep\"=dword:00000007\n"; }, "HKCU\\A",
         "deep", 7, 2, 2, 0},
        {"15,000 keys side by side, a value each",
         [] {
             return Repeat(15000, [](int i) {
                 return "[HKCU\\Software\\Clutter\\key " + std::to_string(i) +
                        "]\n\"v\"=dword:00000009\n";
             });
         },
         "HKCU\\Software\\Clutter\\KEY 14999", "V", 9, 30000, 15003, 2},
        {"30,000 values in one key",
         [] {
             return "[HKCU\\Software\\Clutter]\n" + Repeat(30000, [](int i) {
                        return "\"value " + std::to_string(i) + "\"=dword:00000005\n";
                    });
         },
         "HKCU\\Software\\Clutter", "Value 29999", 5, 30001, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder dir("settings-hostile");
        const fs::path file = dir / "registry.reg";
        const std::string text = c.text();
        std::ofstream(file, std::ios::binary) << text;

        const test_support::RequestsSince requests;
        {
            plat::FileSettingsStore store(file);
            EXPECT_EQ(store.ReadProblem(), "");
            const std::optional<RegValue> value = store.Get(c.key, c.name);
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(value->data, RegValue::FromDword(c.value).data);
        }
        // The file's bytes, its path and the store's few tables come on top of the lines.
        EXPECT_LE(requests.Count(), c.requestsPerLine * c.lines + 200)
            << "file of " << c.lines << " lines";
        // A key is a record of some 80 bytes, however short its name.
        EXPECT_LE(requests.Bytes(), 8 * text.size() + 80 * c.keys + (std::size_t(1) << 16))
            << "file of " << text.size() << " bytes";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"registry.reg"});
    }
}

// A registry export begins with the line naming the program that wrote it; a settings
// file copied from one, or written by this store, is read without a problem, and the line
// stays first when the file is written again. The same words anywhere else, or another
// version's, are still a line that cannot be read. Each case reads a value, is changed
// and read back, within a small heap, and leaves only the file and its lock.
TEST(SettingsStoreHostile, ARegistryExportsFirstLineIsRead) {
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no file before the change
        std::string problem;              // with "FILE" for the file's path
        std::string firstLine;            // of the file once changed
    };
    const std::string good = "[HKCU\\A]\n\"kept\"=dword:00000007\n";
    const auto badLine = [](int line) {
        return "The settings file FILE has a line that cannot be read (line " +
               std::to_string(line) +
               "). It is kept as written; every other setting was read and is saved as usual.";
    };
    const std::string header = "Windows Registry Editor Version 5.00";
    const Case cases[] = {
        {"the export's header", header + "\n\n" + good, "", header},
        {"with Windows line ends", header + "\r\n\r\n[HKCU\\A]\r\n\"kept\"=dword:00000007\r\n", "",
         header},
        {"after a byte-order mark", "\xEF\xBB\xBF" + header + "\n" + good, "",
         "\xEF\xBB\xBF" + header},
        {"with blanks after it", header + " \t\n" + good, "", header + " \t"},
        {"the older export's header", "REGEDIT4\n\n" + good, badLine(1), "REGEDIT4"},
        {"another version", "Windows Registry Editor Version 5.01\n" + good, badLine(1),
         "Windows Registry Editor Version 5.01"},
        {"the header below a key", good + header + "\n", badLine(3), "[HKCU\\A]"},
        {"a file this store begins", std::nullopt, "", header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder dir("settings-hostile");
        const fs::path file = dir / "registry.reg";
        if (c.text) std::ofstream(file, std::ios::binary) << *c.text;
        std::string problem = c.problem;
        if (const std::size_t at = problem.find("FILE"); at != std::string::npos)
            problem.replace(at, 4, file.string());

        const test_support::RequestsSince requests;
        {
            plat::FileSettingsStore store(file);
            EXPECT_EQ(store.ReadProblem(), c.text ? problem : "");
            if (c.text) EXPECT_EQ(store.Get("HKCU\\A", "kept")->data, RegValue::FromDword(7).data);
            ASSERT_TRUE(store.Set("HKCU\\A", "kept", RegValue::FromDword(8)));
        }
        plat::FileSettingsStore reread(file);
        EXPECT_EQ(reread.ReadProblem(), problem);
        EXPECT_EQ(reread.Get("HKCU\\A", "kept")->data, RegValue::FromDword(8).data);
        EXPECT_LE(requests.Bytes(), std::size_t(1) << 16);

        std::ifstream in(file, std::ios::binary);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, c.firstLine);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    }
}
