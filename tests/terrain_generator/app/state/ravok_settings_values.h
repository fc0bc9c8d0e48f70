// The values the program stored under its settings key, as the settings tests read them
// back from a memory store.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok_test {

inline const std::vector<plat::MemorySettingsStore::Entry>& RavokValues(
    const plat::MemorySettingsStore& store) {
    for (const auto& k : store.Keys())
        if (k.path == ravok::kRavokKey) return k.values;
    static const std::vector<plat::MemorySettingsStore::Entry> none;
    ADD_FAILURE() << "no settings key";
    return none;
}

}  // namespace ravok_test
