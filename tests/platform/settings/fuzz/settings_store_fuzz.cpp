// libFuzzer target over the settings file: any bytes as the file, read through the
// file-backed store, one value changed, and the file read back. Every value read before
// the change must read the same after it (a change never loses another value), lines that
// could not be read must still be reported, and the changed value must come back. A
// parse that is not linear shows as a timeout on the large inputs the target is run with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings/settings_store.h"
#include "platform/text.h"
#include "tests/support/fuzz_files.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFolder folder("settings_fuzz");
    const std::filesystem::path file = folder.Write("registry.reg", data, size);

    plat::FileSettingsStore store(file);
    const std::string problem = store.ReadProblem();
    if (!store.Readable()) {
        Check(!problem.empty());
        return 0;
    }
    const plat::MemorySettingsStore before = store.Values();

    const std::string name = "fuzz " + std::to_string(size > 0 ? data[0] : 0);
    const plat::RegValue value = plat::RegValue::FromDword(std::uint32_t(size));
    const bool written = store.Set("HKCU\\Fuzz", name, value);

    plat::FileSettingsStore reread(file);
    Check(reread.Readable());
    if (!written) {
        // Refused: the file is as it was.
        Check(reread.Values().Keys().size() == before.Keys().size());
        return 0;
    }
    const auto back = reread.Get("HKCU\\Fuzz", name);
    Check(back.has_value() && back->type == value.type && back->data == value.data);
    // Looked up in what the file read back holds, without asking the file system once a
    // value whether it changed.
    const plat::MemorySettingsStore& after = reread.Values();
    for (const auto& key : before.Keys())
        for (const auto& e : key.values) {
            if (plat::EqualNoCase(key.path, "HKCU\\Fuzz") && plat::EqualNoCase(e.name, name))
                continue;
            const auto kept = after.Get(key.path, e.name);
            Check(kept.has_value() && kept->type == e.value.type && kept->data == e.value.data);
        }
    Check(reread.ReadProblem().empty() == problem.empty());
    return 0;
}
