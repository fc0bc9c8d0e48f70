#include "terrain_generator/app/state/ravok2_app_settings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"

namespace ravok {
namespace {

// The stored forms are little-endian, and members are copied byte for byte.
static_assert(std::endian::native == std::endian::little);

using Member =
    std::variant<std::int32_t CRavok2App::*, double CRavok2App::*, std::string CRavok2App::*>;

struct Setting {
    std::string_view name;
    Member member;
};

// In the order start-up reads them.
constexpr Setting kSettings[] = {
    {"delete", &CRavok2App::deleteBuffers},
    {"east", &CRavok2App::east},
    {"elev", &CRavok2App::elev},
    {"fillseams", &CRavok2App::fillseams},
    {"ignore", &CRavok2App::ignore},
    {"mark0", &CRavok2App::mark0},
    {"north", &CRavok2App::north},
    {"retaindata", &CRavok2App::retaindata},
    {"showdem", &CRavok2App::showdem},
    {"tileseams", &CRavok2App::tileseams},
    {"backup", &CRavok2App::backup},
    {"dempath", &CRavok2App::dempath},
    {"showmarkers", &CRavok2App::showmarkers},
    {"usapath", &CRavok2App::usapath},
    {"temporarypath", &CRavok2App::temporarypath},
    {"latoffset", &CRavok2App::latoffset},
    {"longoffset", &CRavok2App::longoffset},
};

// What the Options dialog writes, in its order.
constexpr std::string_view kOptionNames[] = {
    "east",  "elev",       "north",     "delete", "fillseams", "ignore",
    "mark0", "retaindata", "tileseams", "backup", "latoffset", "longoffset",
};

const Setting* FindSetting(std::string_view name) {
    for (const Setting& s : kSettings)
        if (s.name == name) return &s;
    return nullptr;
}

// A folder value: its bytes up to the first NUL, whatever its type. Values of more than
// kFolderValueLimit bytes are ignored, as they would not fit the folder's member.
bool ReadFolderValue(const plat::SettingsStore& store, std::string_view key, std::string_view name,
                     std::string& member) {
    const std::optional<plat::RegValue> value = store.Get(key, name);
    if (!value || value->data.size() > kFolderValueLimit) return false;
    const auto& data = value->data;
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    member.assign(data.begin(), end);
    return true;
}

void ReadSetting(CRavok2App& app, const plat::SettingsStore& store, const Setting& s) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(app.*member)>;
            if constexpr (std::is_same_v<T, std::string>)
                ReadFolderValue(store, kRavokKey, s.name, app.*member);
            else
                plat::ReadRawValue(store, kRavokKey, s.name, app.*member);
        },
        s.member);
}

plat::RegValue StoredForm(const CRavok2App& app, const Setting& s) {
    return std::visit(
        [&](auto member) {
            const auto& value = app.*member;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
                return plat::RegValue::FromString(value);
            else
                return plat::RegValue::FromBinary(&value, sizeof value);
        },
        s.member);
}

}  // namespace

void SetStartDefaults(CRavok2App& app, const std::string& currentFolder) {
    app.latoffset = 0.0;
    app.longoffset = 0.0;
    app.showdem = 1;
    app.dempath.clear();
    app.temporarypath.clear();
    app.startFolder = currentFolder;
    app.deleteBuffers = 1;
    app.showmarkers = 1;
    app.markers.clear();
}

void LoadSettings(CRavok2App& app, plat::SettingsStore& store) {
    store.CreateKey(kRavokKey);
    for (const Setting& s : kSettings) ReadSetting(app, store, s);
}

void ReadMstsFolder(CRavok2App& app, const plat::SettingsStore& store, plat::Prompter& prompter) {
    app.mstsPath.clear();
    if (!store.KeyExists(plat::kMstsKey)) {
        prompter.Message(kMsgNoMstsEntry);
        return;
    }
    const std::optional<plat::RegValue> value = store.Get(plat::kMstsKey, plat::kMstsPathValue);
    if (!value || !ReadFolderValue(store, plat::kMstsKey, plat::kMstsPathValue, app.mstsPath)) {
        const int error = value ? kRegistryErrorMoreData : kRegistryErrorNotFound;
        prompter.Message(std::to_string(error) + std::string(kMsgRegistryError));
    }
}

void LoadStartUpSettings(CRavok2App& app, plat::SettingsStore& store, plat::Prompter& prompter,
                         const std::string& currentFolder) {
    SetStartDefaults(app, currentFolder);
    // A settings file that cannot be read, or holds lines that cannot, is named as such:
    // when nothing could be read, the MSTS entry is unknown rather than missing.
    const std::string problem = store.ReadProblem();
    if (!problem.empty()) prompter.Message(problem);
    LoadSettings(app, store);
    if (!problem.empty() && !store.Readable()) {
        app.mstsPath.clear();
        return;
    }
    ReadMstsFolder(app, store, prompter);
}

void StoreOptions(const CRavok2App& app, plat::SettingsStore& store) {
    // As the Options dialog does, a failed write is not reported: the new values stay in
    // force for the run.
    for (std::string_view name : kOptionNames) StoreSetting(app, store, name);
}

bool StoreSetting(const CRavok2App& app, plat::SettingsStore& store, std::string_view name) {
    const Setting* s = FindSetting(name);
    if (!s) return false;
    return store.Set(kRavokKey, s->name, StoredForm(app, *s));
}

}  // namespace ravok
