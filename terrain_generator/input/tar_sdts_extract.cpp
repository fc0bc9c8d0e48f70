#include "terrain_generator/input/tar_sdts_extract.h"

#include <string>

#include "platform/prompts.h"

namespace ravok {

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
    SdtsTarNames names;
    TarResult result = TarResult::WriteError;
    if (!members.empty()) result = ExtractTarMembers(archive, header, members, names);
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
