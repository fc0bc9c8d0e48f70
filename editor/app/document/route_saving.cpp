// Save Route Edits: the ".t" file of every changed tile, then every changed texture of
// each season, written as a 24-bit BMP that the converter turns into the route's ACE
// file. Whatever cannot be saved stays marked, is said once, and keeps the document
// modified, so neither the save command nor the exit question forgets it.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "editor/app/document/tilvane_doc.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "platform/files.h"
#include "platform/packed_dib.h"
#include "platform/processes/process.h"
#include "platform/prompts.h"

namespace tilvane {

namespace {

// A converter of exactly this size is the old one that knows no "-zlib".
constexpr std::uintmax_t kConverterWithoutZlibSize = 155648;
constexpr char kTempFolderName[] = "tilvanetextemp";
constexpr char kTempFileName[] = "tilvanetest.bmp";
// The temporary file under its usual name, the names a save takes while another running
// editor's save holds that one, and those of earlier versions.
constexpr char kTempFiles[] = "tilvanetest*.bmp";

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The season's picture as the BMP file the converter reads; empty when there is none.
std::vector<std::uint8_t> BmpFileBytes(const plat::PixelBuffer& picture) {
    std::vector<std::uint8_t> bytes = plat::PackedDibFromPixels(picture);
    if (bytes.empty()) return bytes;
    PutU32(bytes, 2, std::uint32_t(bytes.size()));                                // file size
    PutU32(bytes, 34, std::uint32_t(bytes.size() - plat::kPackedDibHeaderSize));  // image size
    return bytes;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool UsedByATile(const CTextureRecord& record, const CTileList& tiles) {
    for (const CTerrainTile& tile : tiles.tiles)
        for (const TerrainShader& shader : tile.shaders)
            for (const TextureSlot& slot : shader.slots)
                if (slot.record == &record) return true;
    return false;
}

}  // namespace

bool CTilvaneDoc::CopyOutsideTextures() {
    bool allCopied = true;
    for (const OutsideTexture& outside : insertedOutside_) {
        const CTextureRecord& record = *outside.record;
        if (!UsedByATile(record, routeData.tiles) && !UsedByATile(record, routeData.loTiles))
            continue;
        for (int s : {kSeasonSummer, kSeasonSnow}) {
            // A season the converter writes below needs no copy; a file the route
            // already has of that name is the route's own and is never replaced.
            if (outside.source[s].empty() || (record.status[s] & kTextureChanged)) continue;
            const std::filesystem::path folder = SeasonTextureFolder(routeFolder, s);
            std::error_code ec;
            const std::filesystem::path own = plat::ResolvePath(folder, record.name);
            if (std::filesystem::exists(own, ec)) {
                // The route got a file of that name after the texture was inserted. When
                // it holds another picture the tiles would show that one from now on, not
                // the one the user chose: kept, but not without a word.
                if (SameFileContents(own, outside.source[s])) continue;
                platform_.prompter.Message(
                    "Error saving textures - " + own.string() + " holds another picture than " +
                    outside.source[s].string() +
                    ", which the tiles use under that name; the route's file was kept. Rename "
                    "the texture in the palette to save the picture under a name of its own.");
                allCopied = false;
                continue;
            }
            const bool made = (s == kSeasonSummer || plat::MakeFolder(folder.parent_path())) &&
                              plat::MakeFolder(folder);
            if (!made || !plat::CopyFile(outside.source[s], folder / record.name)) {
                platform_.prompter.Message("Error saving textures - unable to copy " +
                                           outside.source[s].string() + " into " + folder.string() +
                                           ".");
                allCopied = false;
            }
        }
    }
    return allCopied;
}

bool CTilvaneDoc::SaveRouteEdits() {
    plat::Prompter& prompter = platform_.prompter;
    bool allSaved = true;

    // 1. Tiles. An unreadable tile is never written (its file could not be read, so
    // writing the model would replace it with less), nor one whose file the user made
    // read-only; a failed write keeps the tile's flag.
    std::string failedTiles;
    for (CTileList* list : {&routeData.tiles, &routeData.loTiles}) {
        for (CTerrainTile& tile : list->tiles) {
            if (!tile.modified || !tile.readable) continue;
            std::string error;
            bool written = false;
            if (plat::IsReadOnlyFile(tile.terrainFile)) {
                error = "the file is read-only";
            } else {
                try {
                    written = WriteTerrainFileTo(tile.terrainFile, tile, error);
                } catch (const std::bad_alloc&) {
                    error = "memory allocation error";
                }
            }
            if (written) {
                tile.modified = false;
            } else {
                allSaved = false;
                failedTiles += "\n" + tile.terrainFile + ": " + error;
            }
        }
    }
    if (!failedTiles.empty())
        prompter.Message("Error saving terrain tiles - unable to write:" + failedTiles);

    // Textures brought in from outside the route that tiles now use.
    if (!CopyOutsideTextures()) allSaved = false;

    // 2. The converter: the old one of this exact size takes no "-zlib".
    const std::string converter = TheApp().settings.makeacePath;
    const std::optional<std::uintmax_t> converterSize = plat::FileSize(converter);
    const bool zlib = converterSize.value_or(0) != kConverterWithoutZlibSize;

    // 3. The temporary folder, private to this user.
    const std::filesystem::path tempFolder =
        std::filesystem::path(TheApp().settings.tempBaseDirectory) / kTempFolderName;
    bool tempFolderMade = false;
    bool tempFolderUsable = false;
    // What saves of editors that were killed left there goes now; a file that a running
    // editor's save holds is locked and stays.
    plat::RemoveAbandonedScratchFiles(tempFolder, kTempFiles);

    // 4. Every changed season of every record, summer before snow.
    for (const auto& owned : textures.Records()) {
        CTextureRecord& record = *owned;
        for (int s : {kSeasonSummer, kSeasonSnow}) {
            if (!(record.status[s] & kTextureChanged)) continue;
            // A failure leaves this record's other season for the next save.
            auto fail = [&](const std::string& message) {
                prompter.Message(message);
                allSaved = false;
            };
            if (!IsSafeTextureName(record.name)) {
                fail("Error saving textures - the texture name \"" + record.name +
                     "\" cannot be a file name in the route's texture folder.");
                break;
            }
            std::vector<std::uint8_t> bmp;
            try {
                bmp = BmpFileBytes(record.bitmap[s]);
            } catch (const std::bad_alloc&) {
                fail("Error saving textures - memory allocation error.");
                break;
            }
            if (bmp.empty()) {
                fail("Error saving textures - invalid internal image.");
                break;
            }
            if (!tempFolderMade) {
                tempFolderUsable = plat::MakeOwnFolder(tempFolder);
                tempFolderMade = true;
            }
            // Created exclusively each time, locked while in use and removed when it goes.
            plat::ScratchFile temp;
            if (!tempFolderUsable || !temp.Create(tempFolder, kTempFileName)) {
                fail("Error saving textures - unable to create temporary BMP file.");
                break;
            }
            if (!temp.Write(bmp)) {
                temp.Close();
                fail("Error saving textures - unable to write to temporary BMP file.");
                break;
            }
            if (!temp.Close()) {
                fail("Error saving textures - unable to close temporary BMP file.");
                break;
            }
            const std::filesystem::path target =
                plat::ResolvePath(SeasonTextureFolder(routeFolder, s), record.name);
            // The converter writes the route's texture in place: the old texture is kept
            // aside until the new one is on disk, and comes back when the converter
            // fails or the editor is killed meanwhile (the next open puts it back).
            // A folder the guard cannot write its journal to (read-only, or another
            // editor saving there now) is left to the converter, which says so itself.
            plat::OutsideWriteGuard guard;
            const bool guarded = guard.Begin(target);
            std::vector<std::string> argv{converter, temp.path(), target.string()};
            if (zlib) argv.push_back("-zlib");
            plat::ProcessResult result = platform_.converter.RunAndWait(argv);
            if (!result.Succeeded()) {
                if (zlib) argv.pop_back();
                result = platform_.converter.RunAndWait(argv);
            }
            if (result.Succeeded() && guarded && !guard.Commit()) {
                fail("Error saving textures - unable to write " + target.string() + ": " +
                     plat::SystemErrorText(guard.Failure()->error) +
                     (guard.Failure()->putBack
                          ? ". The texture was kept as it was."
                          : ". The old texture is put back when the route is opened again."));
                break;
            }
            if (!result.Succeeded()) {
                if (guarded) guard.RollBack();
                const int code = result.started ? result.exitCode : -1;
                fail(
                    "Error saving textures - Unable to locate MAKEACE.EXE or MAKEACE returned "
                    "error: " +
                    std::to_string(code) + "\n" + Quoted(converter) + "\n" + Quoted(temp.path()) +
                    " \n" + Quoted(target.string()));
                break;
            }
            record.status[s] = TextureStatus(record.status[s] & ~kTextureChanged);
        }
    }

    // 5. Clean only when nothing stayed behind.
    SetModified(!allSaved);
    return allSaved;
}

}  // namespace tilvane
