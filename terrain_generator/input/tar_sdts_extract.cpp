#include "terrain_generator/input/tar_sdts_extract.h"

#include "platform/prompts.h"

namespace ravok {

std::int32_t ExtractSdtsTar(std::FILE* archive, std::span<unsigned char, kTarBlockSize> header,
                            ElevationGrid& grid, plat::Prompter& prompter, plat::Progress& progress,
                            const std::filesystem::path& folder, const ReaderSettings& settings) {
    const std::filesystem::path members = folder / "members";
    std::error_code ec;
    SdtsTarNames names;
    TarResult result = TarResult::WriteError;
    if (std::filesystem::create_directory(members, ec) && !ec)
        result = ExtractTarMembers(archive, header, members, names);
    if (result != TarResult::Ok) {
        DeleteSdtsTempFiles(archive, folder, prompter);
        prompter.Message(TarResultMessage(result));
        return 1;
    }
    const int read = ReadSdtsDem(members, names.prefix, names.cellNumber, grid, prompter, progress, settings);
    DeleteSdtsTempFiles(archive, folder, prompter);
    return read == 1 ? 0 : 1;
}

}  // namespace ravok
