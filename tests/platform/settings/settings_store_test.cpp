#include "platform/settings/settings_store.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/files/write_steps.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using plat::RegType;
using plat::RegValue;

namespace {

constexpr const char* kRavok = "HKCU\\SOFTWARE\\RAVOK";

using TempDir = test_support::TempFolder;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

RegValue Raw(RegType type, std::vector<std::uint8_t> bytes) {
    RegValue v;
    v.type = type;
    v.data = std::move(bytes);
    return v;
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// Reads "as raw bytes of at most the member's size": each case stores one value and
// reads it into a 9-byte member prefilled with 0xEE whose first `memberSize` bytes count.
TEST(SettingsStore, RawReadsFollowMemberSize) {
    struct Case {
        const char* what;
        std::optional<RegValue> stored;
        std::size_t memberSize;
        bool ok;
        std::vector<std::uint8_t> expect;  // the member's first memberSize bytes after
    };
    const std::vector<std::uint8_t> untouched8(8, 0xEE), untouched4(4, 0xEE);
    const Case cases[] = {
        {"dword into int", RegValue::FromDword(0x01020304), 4, true, {4, 3, 2, 1}},
        {"4-byte binary into int", Raw(RegType::Binary, {1, 0, 0, 0}), 4, true, {1, 0, 0, 0}},
        {"4-byte string read whatever its type",
         Raw(RegType::String, {'a', 'b', 'c', 0}),
         4,
         true,
         {'a', 'b', 'c', 0}},
        {"9 bytes into a double: ignored", Raw(RegType::Binary, std::vector<std::uint8_t>(9, 7)), 8,
         false, untouched8},
        {"missing value", std::nullopt, 4, false, untouched4},
        {"shorter value fills the first bytes",
         Raw(RegType::Binary, {9, 8}),
         4,
         true,
         {9, 8, 0xEE, 0xEE}},
        {"string without NUL gets one",
         Raw(RegType::String, {'x', 'y'}),
         4,
         true,
         {'x', 'y', 0, 0xEE}},
        {"string without NUL and no room for one", Raw(RegType::String, {'w', 'x', 'y', 'z'}), 4,
         false, untouched4},
    };
    for (const Case& c : cases) {
        plat::MemorySettingsStore store;
        if (c.stored) {
            ASSERT_TRUE(store.Set(kRavok, "v", *c.stored));
        }
        std::uint8_t member[9];
        std::memset(member, 0xEE, sizeof member);
        EXPECT_EQ(plat::ReadRawValue(store, kRavok, "v", member, c.memberSize), c.ok) << c.what;
        EXPECT_EQ(std::vector<std::uint8_t>(member, member + c.memberSize), c.expect) << c.what;
        EXPECT_EQ(member[8], 0xEE) << c.what << ": wrote past the member";
    }

    plat::MemorySettingsStore store;
    store.Set(kRavok, "east", RegValue::FromDword(1234));
    int east = 0;
    std::uint8_t asBinary[4] = {};
    double offset = 2.5;
    store.Set(kRavok, "latoffset", Raw(RegType::Binary, std::vector<std::uint8_t>(9, 1)));
    EXPECT_TRUE(plat::ReadRawValue(store, kRavok, "east", east));
    EXPECT_TRUE(plat::ReadRawValue(store, kRavok, "EAST", asBinary));
    EXPECT_FALSE(plat::ReadRawValue(store, kRavok, "latoffset", offset));
    EXPECT_EQ(east, 1234);
    EXPECT_EQ(asBinary[0] | asBinary[1] << 8, 1234);
    EXPECT_EQ(offset, 2.5);
}

TEST(SettingsStore, KeysCreatedWithParentsAndFoldCase) {
    TempDir dir;
    plat::FileSettingsStore store(dir.path() / "sub" / "registry.reg");
    EXPECT_FALSE(store.KeyExists(kRavok));
    ASSERT_TRUE(store.CreateKey(kRavok));
    EXPECT_TRUE(store.KeyExists("hkcu\\software\\ravok"));
    EXPECT_TRUE(store.KeyExists("HKCU\\Software"));
    EXPECT_TRUE(store.KeyExists("HKCU\\\\SOFTWARE\\RAVOK\\"));  // doubled/trailing separators
    EXPECT_FALSE(store.KeyExists("HKCU\\SOFTWARE\\RAVOK2"));
    EXPECT_FALSE(store.CreateKey("\\\\"));

    // A child created under another spelling lands below the stored parent.
    ASSERT_TRUE(store.Set("hkcu\\software\\Other", "n", RegValue::FromDword(1)));
    plat::FileSettingsStore again(store.Path());
    ASSERT_TRUE(again.Get("HKCU\\SOFTWARE\\OTHER", "N"));
    std::string text = ReadText(store.Path());
    EXPECT_NE(text.find("[HKCU\\SOFTWARE\\Other]"), std::string::npos) << text;

    // Setting a value under another spelling keeps the first spelling.
    ASSERT_TRUE(store.Set(kRavok, "DemPath", RegValue::FromString("a")));
    ASSERT_TRUE(store.Set(kRavok, "dempath", RegValue::FromString("b")));
    text = ReadText(store.Path());
    EXPECT_NE(text.find("\"DemPath\"=\"b\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"dempath\""), std::string::npos) << text;
}

// Every byte of every value must come back from the file exactly.
TEST(SettingsStore, FileRoundTripsEveryByte) {
    std::vector<std::uint8_t> allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(std::uint8_t(i));
    struct Case {
        std::string name;
        RegValue value;
    };
    const std::vector<Case> cases = {
        {"plain", RegValue::FromString("C:\\MSTS\\Routes\\")},
        {"quotes \"and\" \\slashes\\", RegValue::FromString("say \"hi\" \\ \\\\")},
        {"utf8", RegValue::FromString("Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC")},
        {"newline", RegValue::FromString("two\nlines\r")},
        {"embedded nul", Raw(RegType::String, {'a', 0, 'b', 0})},
        {"no nul", Raw(RegType::String, {'a', 'b'})},
        {"empty string", RegValue::FromString("")},
        {"bare empty string", Raw(RegType::String, {})},
        {"latin-1 byte", Raw(RegType::String, {'M', 0xFC, 'n', 0})},
        {"all bytes", Raw(RegType::Binary, allBytes)},
        {"empty binary", Raw(RegType::Binary, {})},
        {"dword", RegValue::FromDword(0xDEADBEEF)},
        {"short dword", Raw(RegType::Dword, {1, 2, 3})},
        {"expand type", Raw(static_cast<RegType>(2), {'%', 'X', '%', 0})},
        {"", RegValue::FromString("unnamed value")},
        {"[brackets]=and;semi", RegValue::FromDword(5)},
    };
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    {
        plat::FileSettingsStore store(file);
        for (const Case& c : cases)
            ASSERT_TRUE(store.Set("HKCU\\Round [trip]", c.name, c.value)) << c.name;
    }
    plat::FileSettingsStore reread(file);
    for (const Case& c : cases) {
        std::optional<RegValue> got = reread.Get("HKCU\\Round [trip]", c.name);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->type, c.value.type) << c.name;
        EXPECT_EQ(got->data, c.value.data) << c.name;
    }
    // Names and keys that the one-line layout cannot hold are refused, not mangled.
    plat::FileSettingsStore store(file);
    EXPECT_FALSE(store.Set("HKCU\\Round", "bad\nname", RegValue::FromDword(1)));
    EXPECT_FALSE(store.Set("HKCU\\Bad\nKey", "n", RegValue::FromDword(1)));
    EXPECT_FALSE(store.KeyExists("HKCU\\Bad\nKey"));
}

TEST(SettingsStore, ReadsHandEditedFile) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    WriteText(file,
              "\xEF\xBB\xBF; written by hand\r\n"
              "[HKLM\\Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0]\r\n"
              "  \"Path\"=\"/srv/msts/\" \t\r\n"
              "\r\n"
              "[HKCU\\SOFTWARE\\RAVOK]\n"
              "\"East\"=DWORD:0000000A\n"
              "\"mark0\"=hex:01,00,00,00\n");
    plat::FileSettingsStore store(file);
    EXPECT_EQ(plat::ReadStringValue(store, plat::kMstsKey, plat::kMstsPathValue), "/srv/msts/");
    int east = 0, mark0 = 0;
    EXPECT_TRUE(plat::ReadRawValue(store, kRavok, "east", east));
    EXPECT_TRUE(plat::ReadRawValue(store, kRavok, "MARK0", mark0));
    EXPECT_EQ(east, 10);
    EXPECT_EQ(mark0, 1);
}

// One line that cannot be read costs only that line: every other value is read, the
// line is kept as written (in the key it stood in) when the file is written again, and
// the problem names the file and the line. A file that cannot be read at all is never
// replaced by the little that this process knows.
TEST(SettingsStore, KeepsLinesItCannotReadAndReadsTheRest) {
    struct Case {
        const char* what;
        std::string text;
        std::string line;  // the number(s) reported
    };
    const std::string good = "[HKCU\\A]\n\"kept\"=dword:00000007\n";
    const Case cases[] = {
        {"short dword", good + "\"x\"=dword:1\n", "line 3"},
        {"value before any key", "\"orphan\"=dword:00000001\n" + good, "line 1"},
        {"bad hex", good + "\"x\"=hex:0g\n", "line 3"},
        {"open quote", good + "\"x\"=\"unterminated\n", "line 3"},
        {"unknown escape", good + "\"x\"=\"bad \\q escape\"\n", "line 3"},
        {"open bracket and the values under it", good + "[HKCU\\B\n\"y\"=dword:00000002\n",
         "line 3"},
        {"garbage", good + "garbage\n\n; a comment\n\"after\"=dword:00000003\n", "line 3"},
        {"several", "x\n" + good + "y\n\"z\n", "lines 1, 4 and 5"},
        {"in a key that holds no value", "[HKCU]\n\"x\"=dword:1\n" + good, "line 2"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        fs::path file = dir.path() / "registry.reg";
        WriteText(file, c.text);
        plat::FileSettingsStore store(file);
        const bool one = c.line.rfind("line ", 0) == 0;
        EXPECT_EQ(store.ReadProblem(),
                  "The settings file " + file.string() + (one ? " has a line" : " has lines") +
                      " that cannot be read (" + c.line + "). " + (one ? "It is" : "They are") +
                      " kept as written; every other setting was read and is saved as usual.")
            << c.what;
        EXPECT_TRUE(store.Readable()) << c.what;
        int kept = 0;
        EXPECT_TRUE(plat::ReadRawValue(store, "HKCU\\A", "kept", kept)) << c.what;
        EXPECT_EQ(kept, 7) << c.what;

        ASSERT_TRUE(store.Set(kRavok, "dempath", RegValue::FromString("/x"))) << c.what;
        ASSERT_TRUE(store.Set("HKCU\\A", "kept", RegValue::FromDword(8))) << c.what;
        const std::string after = ReadText(file);
        // Every line that was not read is still there, in its place among the others.
        std::istringstream lines(c.text);
        std::string line;
        std::size_t from = 0;
        while (std::getline(lines, line)) {
            if (line.find("kept") != std::string::npos) continue;
            const std::size_t at = after.find(line + "\n", from);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << line << " in\n" << after;
            from = at;
        }
        plat::FileSettingsStore reread(file);
        EXPECT_EQ(plat::ReadStringValue(reread, kRavok, "dempath"), "/x") << c.what;
        EXPECT_TRUE(plat::ReadRawValue(reread, "HKCU\\A", "kept", kept)) << c.what;
        EXPECT_EQ(kept, 8) << c.what;
        EXPECT_NE(reread.ReadProblem(), "") << c.what << ": still not read, still reported";
    }
    fs::path folderInTheWay = dir.path() / "folder.reg";
    fs::create_directory(folderInTheWay);
    plat::FileSettingsStore store(folderInTheWay);
    EXPECT_FALSE(store.Set(kRavok, "x", RegValue::FromDword(1)));
    EXPECT_FALSE(store.Readable());
    EXPECT_EQ(store.ReadProblem(), "The settings file " + folderInTheWay.string() +
                                       " cannot be read: no settings are read from it or saved "
                                       "to it.");
    EXPECT_TRUE(fs::is_directory(folderInTheWay));
}

// What a person wrote around the values survives a write: comments and blank lines stay
// where they were, before their key or value; a removed value's comment stays in its key.
TEST(SettingsStore, HandWrittenCommentsSurviveAWrite) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    WriteText(file,
              "; my settings\r\n"
              "\r\n"
              "[HKCU\\SOFTWARE\\RAVOK]\r\n"
              "; the datum shift east\r\n"
              "\"east\"=hex:01,00,00,00\r\n"
              "# north, for now\r\n"
              "\"north\"=hex:02,00,00,00\r\n"
              "\r\n"
              "; the editor\r\n"
              "[HKCU\\SOFTWARE\\Tilvane]\r\n"
              "\"a\"=dword:00000001\r\n"
              "; end of file\r\n");
    plat::FileSettingsStore store(file);
    EXPECT_EQ(store.ReadProblem(), "");
    const std::int32_t five = 5, three = 3;
    ASSERT_TRUE(store.Set(kRavok, "east", RegValue::FromBinary(&five, 4)));
    ASSERT_TRUE(store.Set(kRavok, "elev", RegValue::FromBinary(&three, 4)));
    ASSERT_TRUE(store.Delete(kRavok, "north"));
    ASSERT_TRUE(store.Set("HKCU\\New", "b", RegValue::FromDword(2)));
    EXPECT_EQ(ReadText(file),
              "; my settings\n"
              "\n"
              "[HKCU\\SOFTWARE\\RAVOK]\n"
              "; the datum shift east\n"
              "\"east\"=hex:05,00,00,00\n"
              "\"elev\"=hex:03,00,00,00\n"
              "# north, for now\n"
              "\n"
              "; the editor\n"
              "[HKCU\\SOFTWARE\\Tilvane]\n"
              "\"a\"=dword:00000001\n"
              "\n"
              "[HKCU\\New]\n"
              "\"b\"=dword:00000002\n"
              "; end of file\n");
}

// The writer refuses what the reader would refuse: a change that would make the file
// larger than the reader takes is not written, and the file stays as it was. A file
// that is already too large is reported as such, naming it; nothing is written to it.
TEST(SettingsStore, NeverWritesAFileItCouldNotReadBack) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    plat::FileSettingsStore store(file);
    ASSERT_TRUE(store.Set(kRavok, "east", RegValue::FromDword(1)));
    const std::string before = ReadText(file);
    const std::string huge(plat::FileSettingsStore::kMaxFileSize, 'p');
    EXPECT_FALSE(
        store.Set("HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\"
                  "generalsettings",
                  "mstspath", RegValue::FromString(huge)));
    EXPECT_EQ(ReadText(file), before);
    EXPECT_FALSE(
        store.Get("HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\"
                  "generalsettings",
                  "mstspath"))
        << "the refused value is not kept in memory either";
    EXPECT_TRUE(store.Set(kRavok, "north", RegValue::FromDword(2))) << "later changes go on";
    EXPECT_EQ(store.ReadProblem(), "");
    // The same as the first change of a store whose file does not exist yet.
    plat::FileSettingsStore fresh(dir.path() / "none.reg");
    EXPECT_FALSE(fresh.Set(kRavok, "mstspath", RegValue::FromString(huge)));
    EXPECT_FALSE(fresh.Get(kRavok, "mstspath"));
    EXPECT_FALSE(fs::exists(dir.path() / "none.reg"));

    fs::resize_file(file, plat::FileSettingsStore::kMaxFileSize + 1);
    plat::FileSettingsStore large(file);
    EXPECT_FALSE(large.Readable());
    EXPECT_FALSE(large.KeyExists(kRavok));
    EXPECT_EQ(large.ReadProblem(),
              "The settings file " + file.string() +
                  " is larger than 16 MB and cannot be read: no settings are read from it or "
                  "saved to it until it is repaired or removed.");
    EXPECT_FALSE(large.Set(kRavok, "east", RegValue::FromDword(3)));
    EXPECT_EQ(fs::file_size(file), plat::FileSettingsStore::kMaxFileSize + 1);
}

// The file is parsed once and looked up by key: a read of an unchanged file parses
// nothing again (shown here by a rewrite that keeps the file's size and time, which a
// re-read would see), and a real change is seen at the next read.
TEST(SettingsStore, AnUnchangedFileIsNotParsedAgain) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    WriteText(file, "[HKCU\\A]\n\"v\"=dword:00000001\n");
    plat::FileSettingsStore store(file);
    int v = 0;
    ASSERT_TRUE(plat::ReadRawValue(store, "HKCU\\A", "v", v));
    EXPECT_EQ(v, 1);
    const auto written = fs::last_write_time(file);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(std::string("[HKCU\\A]\n\"v\"=dword:0000000").size()));
        f << '2';
    }
    fs::last_write_time(file, written);
    ASSERT_TRUE(plat::ReadRawValue(store, "HKCU\\A", "v", v));
    EXPECT_EQ(v, 1) << "parsed again although the file looks unchanged";
    WriteText(file, "[HKCU\\A]\n\"v\"=dword:00000003\n\"w\"=dword:00000004\n");
    ASSERT_TRUE(plat::ReadRawValue(store, "HKCU\\A", "v", v));
    EXPECT_EQ(v, 3);
}

TEST(SettingsStore, TwoStoresOnOneFileKeepEachOthersValues) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    plat::FileSettingsStore editor(file), generator(file);
    plat::Profile profile(editor, "Tilvane");
    ASSERT_TRUE(profile.WriteProfileInt("viewsettings", "view 0", 1));
    ASSERT_TRUE(generator.Set(kRavok, "showdem", RegValue::FromDword(0)));
    ASSERT_TRUE(profile.WriteProfileInt("viewsettings", "view 1", 0));
    ASSERT_TRUE(generator.Delete(kRavok, "showdem"));
    EXPECT_FALSE(generator.Delete(kRavok, "showdem"));
    ASSERT_TRUE(generator.Set(kRavok, "showmarkers", RegValue::FromDword(1)));

    plat::FileSettingsStore third(file);
    plat::Profile check(third, "Tilvane");
    EXPECT_EQ(check.GetProfileInt("viewsettings", "view 0", -1), 1);
    EXPECT_EQ(check.GetProfileInt("viewsettings", "view 1", -1), 0);
    EXPECT_TRUE(third.Get(kRavok, "showmarkers"));
    EXPECT_FALSE(third.Get(kRavok, "showdem"));
    EXPECT_TRUE(editor.Get(kRavok, "showmarkers"));  // reads see the other's changes too

    // No temporary files are left behind.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "registry.reg" ||
                    e.path().filename() == "registry.reg.lock")
            << e.path();
}

// Write steps (file calls that change the disk) of what `work` does.
int WriteStepsOf(const std::function<void()>& work) {
    static int steps = 0;
    steps = 0;
    const plat::WriteStepObserver old = plat::SetWriteStepObserver([] { ++steps; });
    work();
    plat::SetWriteStepObserver(old);
    return steps;
}

// Values written as a group (the editor's settings at exit): the file is replaced once,
// when the group ends, with every change of the group on top of what another program
// wrote meanwhile; until then reads see the changes and the file is as it was. A change
// the file could not take is refused at once, and the group's others still go through.
TEST(SettingsStore, AGroupOfChangesIsWrittenOnce) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    plat::FileSettingsStore editor(file), generator(file);
    ASSERT_TRUE(editor.Set(kRavok, "east", RegValue::FromDword(1)));
    const std::string tilvane = "HKCU\\Software\\Tilvane\\viewsettings";
    const int oneChange =
        WriteStepsOf([&] { ASSERT_TRUE(editor.Set(tilvane, "view 0", RegValue::FromDword(7))); });
    ASSERT_GT(oneChange, 0);

    const std::string before = ReadText(file);
    const int grouped = WriteStepsOf([&] {
        plat::SettingsWriteGroup group(editor);
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(editor.Set(tilvane, "view " + std::to_string(i), RegValue::FromDword(i)));
        EXPECT_TRUE(editor.Delete(kRavok, "east"));
        EXPECT_FALSE(editor.Set(
            tilvane, "huge",
            RegValue::FromString(std::string(plat::FileSettingsStore::kMaxFileSize, 'p'))));
        EXPECT_FALSE(editor.Get(tilvane, "huge"));
        int v = -1;
        EXPECT_TRUE(plat::ReadRawValue(editor, tilvane, "view 39", v));
        EXPECT_EQ(v, 39);
        EXPECT_EQ(ReadText(file), before) << "written before the group ended";
        // Another program writes meanwhile: its value stays beside the group's.
        ASSERT_TRUE(generator.Set(kRavok, "north", RegValue::FromDword(5)));
        EXPECT_TRUE(group.End());
    });
    // The other program's write, and one write of the group.
    EXPECT_LE(grouped, 2 * oneChange + 1);

    plat::FileSettingsStore check(file);
    int v = -1;
    EXPECT_TRUE(plat::ReadRawValue(check, tilvane, "view 39", v));
    EXPECT_EQ(v, 39);
    EXPECT_TRUE(plat::ReadRawValue(check, kRavok, "north", v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(check.Get(kRavok, "east"));
    EXPECT_FALSE(check.Get(tilvane, "huge"));
}

// The store names the converter the editor runs, so another user must not be able to
// change it; a file that exists already keeps the permissions its owner gave it.
TEST(SettingsStore, NewFileIsOwnerOnly) {
    TempDir dir;
    fs::path file = dir.path() / "registry.reg";
    plat::FileSettingsStore store(file);
    ASSERT_TRUE(store.Set(kRavok, "east", RegValue::FromDword(1)));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(store.Set(kRavok, "east", RegValue::FromDword(2)));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SettingsStore, DefaultPathAndIsolation) {
    EnvGuard reg("MSTS_TOOLS_REGISTRY"), xdg("XDG_CONFIG_HOME"), home("HOME");
    TempDir dir;
    ::setenv("HOME", "/home/someone", 1);
    ::unsetenv("MSTS_TOOLS_REGISTRY");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(plat::FileSettingsStore::DefaultPath(),
              "/home/someone/.config/msts-route-tools/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(plat::FileSettingsStore::DefaultPath(),
              "/home/someone/.config/msts-route-tools/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(plat::FileSettingsStore::DefaultPath(), "/xdg/msts-route-tools/registry.reg");

    fs::path isolated = dir.path() / "mine.reg";
    ::setenv("MSTS_TOOLS_REGISTRY", isolated.c_str(), 1);
    ASSERT_EQ(plat::FileSettingsStore::DefaultPath(), isolated);
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    EXPECT_FALSE(store.Get(plat::kMstsKey, plat::kMstsPathValue));  // missing file: empty store
    ASSERT_TRUE(store.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString("/demo")));
    EXPECT_TRUE(fs::is_regular_file(isolated));
    EXPECT_FALSE(fs::exists("/xdg"));
}

TEST(SettingsStore, ProfileFunctions) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, "Tilvane");
    EXPECT_EQ(profile.SectionKey("generalsettings"),
              "HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\generalsettings");
    EXPECT_EQ(profile.GetProfileInt("generalsettings", "distunits", 2), 2);
    EXPECT_EQ(profile.GetProfileString("generalsettings", "mstspath", "/default"), "/default");
    EXPECT_FALSE(profile.GetProfileBinary("generalsettings", "sunangle"));

    ASSERT_TRUE(profile.WriteProfileInt("colorsettings", "color 3", -5));
    ASSERT_TRUE(profile.WriteProfileString("generalsettings", "mstspath", "/msts"));
    double angle = 0.785;
    ASSERT_TRUE(profile.WriteProfileBinary("generalsettings", "sunangle", &angle, sizeof angle));
    EXPECT_EQ(profile.GetProfileInt("colorsettings", "color 3", 0), -5);
    EXPECT_EQ(profile.FindProfileInt("colorsettings", "color 3"), -5);
    EXPECT_EQ(profile.FindProfileInt("generalsettings", "distunits"), std::nullopt);
    EXPECT_EQ(profile.GetProfileString("generalsettings", "mstspath"), "/msts");
    auto bytes = profile.GetProfileBinary("generalsettings", "sunangle");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 8u);
    double back;
    std::memcpy(&back, bytes->data(), 8);
    EXPECT_EQ(back, angle);

    // An integer is only a 4-byte DWORD; other values read as absent.
    const std::string key = profile.SectionKey("colorsettings");
    store.Set(key, "binary4", Raw(RegType::Binary, {1, 0, 0, 0}));
    store.Set(key, "short", Raw(RegType::Dword, {1, 0}));
    store.Set(key, "text", RegValue::FromString("7"));
    for (const char* name : {"binary4", "short", "text"}) {
        EXPECT_EQ(profile.GetProfileInt("colorsettings", name, 42), 42) << name;
        EXPECT_EQ(profile.FindProfileInt("colorsettings", name), std::nullopt) << name;
    }
    EXPECT_EQ(profile.GetProfileString("colorsettings", "color 3", "dflt"), "dflt");
}
