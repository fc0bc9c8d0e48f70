#include "terrain_generator/input/sdts/tar_sdts_extract.h"

#include <cstdio>
#include <set>
#include <string>

#include "platform/prompts.h"

namespace ravok {
namespace {

// The files the SDTS reader opens (the module names of its transfer, and its cell module).
std::set<std::string> SdtsModuleNames(const SdtsTarNames& names) {
    std::set<std::string> wanted;
    for (const char* module :
         {"CATD", "DDSH", "IDEN", "DDOM", "IREF", "XREF", "RSDF", "SPDM", "LDEF"})
        wanted.insert(names.prefix + module + ".DDF");
    wanted.insert(names.prefix + "CE" + names.cellNumber + ".DDF");
    return wanted;
}

}  // namespace

std::int32_t ExtractSdtsTar(std::FILE* archive, std::span<unsigned char, kTarBlockSize> header,
                            ElevationGrid& grid, plat::Prompter& prompter, plat::Progress& progress,
                            const std::filesystem::path& folder, const ReaderSettings& settings) {
    // The members get a folder of their own, newly made: the archive itself may lie in
    // `folder` under any name, "members" included (an input named "members.gz").
    std::filesystem::path members;
    for (int i = 0; i < 100 && members.empty(); ++i) {
        const std::filesystem::path candidate =
            folder / (i == 0 ? std::string("members") : "members_" + std::to_string(i));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec) && !ec) members = candidate;
    }
    // The names come first, without writing anything: the SDTS reader opens nine
    // modules at most, named after the catalogue's prefix and the cell module's
    // number, and only those are written. An archive of thousands of other members
    // then costs a walk over its headers, not thousands of files made and removed.
    SdtsTarNames names;
    TarResult result = TarResult::WriteError;
    if (!members.empty()) result = ExtractTarMembers(archive, header, {}, names);
    if (result == TarResult::Ok && std::fseek(archive, 0, SEEK_SET) != 0)
        result = TarResult::ReadError;
    if (result == TarResult::Ok) {
        const std::set<std::string> wanted = SdtsModuleNames(names);
        SdtsTarNames written;
        result = ExtractTarMembers(archive, header, members, written, nullptr,
                                   [&](const std::string& name) { return wanted.count(name) > 0; });
    }
    if (result != TarResult::Ok) {
        DeleteSdtsTempFiles(archive, folder, prompter);
        prompter.Message(TarResultMessage(result));
        return 1;
    }
    const int read =
        ReadSdtsDem(members, names.prefix, names.cellNumber, grid, prompter, progress, settings);
    DeleteSdtsTempFiles(archive, folder, prompter);
    return read == 1 ? 0 : 1;
}

}  // namespace ravok
