// The terrain generator's stored settings: the values under "HKCU\SOFTWARE\RAVOK", read
// once at start-up and each written as soon as the command that changes it runs, and
// the MSTS folder from the installation's entry.
//
// Values are read as raw bytes into their member whatever their stored type: up to 4
// bytes for the integers, 8 for the two degree offsets and 1000 for the folders. A
// missing value, or one larger than that, leaves the member as it was. They are written
// as 4-byte binary integers, 8-byte binary doubles and strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "terrain_generator/app/state/ravok2_app.h"

namespace plat {
class Prompter;
class SettingsStore;
}  // namespace plat

namespace ravok {

class CRavok2App;

inline constexpr std::string_view kRavokKey = "HKCU\\SOFTWARE\\RAVOK";
inline constexpr std::size_t kFolderValueLimit = 1000;

inline constexpr std::string_view kMsgNoMstsEntry =
    "Can't locate the MSTS Registry Entry.\nYou will need to manually locate your routes "
    "when selecting.";
// Follows the error number of a failed read of the MSTS folder.
inline constexpr std::string_view kMsgRegistryError = " registry error - note this number.";
// The error numbers the registry gives for a missing value and for one too large.
inline constexpr int kRegistryErrorNotFound = 2;
inline constexpr int kRegistryErrorMoreData = 234;

// The start values that the stored ones then overlay: no offsets, both views on,
// "delete" on, no folders, and `currentFolder` as the start folder.
void SetStartDefaults(CRavok2App& app, const std::string& currentFolder);

// Opens the settings key, creating it when it is missing, and overlays every stored
// value on its member.
void LoadSettings(CRavok2App& app, plat::SettingsStore& store);

// Reads the MSTS folder. With no installation entry, or when its "Path" cannot be
// read, shows the reason and leaves mstsPath empty; start-up goes on either way.
void ReadMstsFolder(CRavok2App& app, const plat::SettingsStore& store, plat::Prompter& prompter);

// All of start-up's settings work, in order: defaults, stored values, MSTS folder.
void LoadStartUpSettings(CRavok2App& app, plat::SettingsStore& store, plat::Prompter& prompter,
                         const std::string& currentFolder);

// Writes the options of the Options dialog: the ten integers, then the two offsets.
void StoreOptions(const CRavok2App& app, plat::SettingsStore& store);

// Writes one stored value by its name ("showdem", "dempath", ...) in its stored form.
// False for a name that is not a setting, or when the store refused the write.
bool StoreSetting(const CRavok2App& app, plat::SettingsStore& store, std::string_view name);

}  // namespace ravok
