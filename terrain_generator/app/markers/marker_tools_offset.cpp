#include "terrain_generator/app/markers/marker_tools_offset.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "msts/stf_text_reader.h"
#include "platform/files.h"
#include "platform/text.h"
#include "terrain_generator/app/markers/marker_tools_text.h"
#include "terrain_generator/app/state/options_dialog_data.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

bool SamePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// The temporary file beside the destination; another name when the user chose that
// very name for the source or the destination, which writing it would destroy.
fs::path TempFileFor(const fs::path& source, const fs::path& destination) {
    fs::path temp = destination.parent_path() / std::string(kMarkerTempName);
    if (SamePath(temp, destination) || SamePath(temp, source))
        temp = destination.parent_path() / "ravoktempaab.mkr";
    return temp;
}

// Larger than any marker file.
constexpr std::uintmax_t kMaxMarkerFileBytes = std::uintmax_t(64) << 20;

struct MarkerName {
    std::u16string text;
    bool quoted = false;
};

// The next token as the source spells it. The reader lower-cases the text outside
// quotes, so a bare name ("Piz_Demo") would be written back as another name; lowering
// keeps every code unit in its place, so the same span of the file's own units holds
// the name as written.
MarkerName ReadMarkerName(msts::StfTextReader& reader, const std::u16string& spelled) {
    const std::size_t from = reader.cursor;
    MarkerName name{msts::ReadStfTokenWide(reader)};
    const std::size_t to = std::min(reader.cursor, reader.text.size());
    std::size_t begin = std::min(from, to);
    while (begin < to && (reader.text[begin] == u' ' || reader.text[begin] == u'\t' ||
                          reader.text[begin] == u'\r' || reader.text[begin] == u'\n'))
        ++begin;
    // A bare token spans exactly its text; a quoted one its quote marks as well.
    name.quoted = to - begin > name.text.size();
    if (!name.quoted && spelled.size() == reader.text.size())
        name.text = spelled.substr(begin, name.text.size());
    return name;
}

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

}  // namespace

int MarkerDatumRow(int listIndex) {
    switch (listIndex) {
    case 1:
        return kDatumWgs72;
    case 2:
        return kDatumNad83;
    case 3:
        return kDatumNad27;
    case 4:
        return kDatumOsgb36;
    default:
        return kDatumWgs84;
    }
}

std::optional<OffsetMarkerText> OffsetMarkerBytes(const std::uint8_t* data, std::size_t size,
                                                  const MarkerShift& shift) {
    msts::StfTextReader reader;
    if (!msts::LoadStfTextFromMemory(data, size, reader)) return std::nullopt;
    const std::u16string spelled = plat::DecodeUtf16Le(data, size & ~std::size_t(1), false);

    OffsetMarkerText out;
    out.bytes = MarkerFileHeader();
    while (msts::FindStfKeyword(u"marker", reader)) {
        double longitude = RealFromText(msts::ReadStfToken(reader));
        double latitude = RealFromText(msts::ReadStfToken(reader));
        // Names are kept as code units: narrowing them would corrupt any name outside
        // Latin-1 in the file written back.
        const MarkerName name = ReadMarkerName(reader, spelled);
        const std::u16string fourth = msts::ReadStfTokenWide(reader);
        double height = 0.0;
        ShiftPointToWgs84(latitude, longitude, 0.0, latitude, longitude, height, shift.datum);
        longitude -= shift.east;
        latitude -= shift.north;
        AppendUtf16Le(out.bytes,
                      OffsetMarkerLine(longitude, latitude, name.text, name.quoted, fourth));
        ++out.count;
        // An unterminated last block ends the file.
        if (!msts::LeaveStfBlock(reader)) break;
    }
    msts::FreeStfText(reader);
    return out;
}

OffsetMarkersResult OffsetMarkerFile(const fs::path& source, const fs::path& destination,
                                     const MarkerShift& shift) {
    OffsetMarkersResult result;
    const plat::FileBytes file = plat::ReadWholeFile(source, kMaxMarkerFileBytes);
    if (file.status != plat::ReadStatus::Ok) return result;
    const std::optional<OffsetMarkerText> moved =
        OffsetMarkerBytes(file.bytes.data(), file.bytes.size(), shift);
    if (!moved) return result;
    const std::vector<std::uint8_t>& bytes = moved->bytes;
    result.count = moved->count;

    result.status = OffsetMarkersResult::Status::WriteFailed;
    result.tempFile = TempFileFor(source, destination);
    if (!plat::WriteFileDurably(result.tempFile, bytes.data(), bytes.size())) return result;

    // The old destination is copied to the backup, not moved there, and the new markers
    // then replace it in one rename: the destination's name holds the old file or the new
    // one at every moment, whenever the program stops.
    const fs::path backup = destination.string() + std::string(kMarkerBackupSuffix);
    if (Exists(destination) && !plat::CopyFile(destination, backup)) return result;
    if (!plat::RenameFile(result.tempFile, destination, true)) return result;
    result.status = OffsetMarkersResult::Status::Written;
    return result;
}

}  // namespace ravok
