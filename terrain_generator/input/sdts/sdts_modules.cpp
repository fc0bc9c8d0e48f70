// Readers of the SDTS modules that describe a DEM transfer: units (DDSH), resolution and
// address scaling (IREF), zone and datum (XREF), the raster's first cell (RSDF), the
// domain corners (SPDM) and the raster's size (LDEF). IDEN and DDOM are only walked.
#include <bit>
#include <cstring>
#include <vector>

#include "platform/prompts.h"
#include "platform/text.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"
#include "terrain_generator/input/sdts/sdts_module_walk.h"
#include "terrain_generator/input/sdts/sdts_transfer.h"

namespace ravok {
namespace {

constexpr std::string_view kDdrError = "Error reading DDR record.";
constexpr std::string_view kSubfieldError = "Error reading data record subfield.";
constexpr std::string_view kCheckError = "Error checking data record subfield.";

// Matches the label exactly or with one leading '!', so "!X" counts as "X" but "!!X" does not.
bool IsLabel(const SdtsSubfield& s, std::string_view label) {
    return s.label == label || (s.label.size() == label.size() + 1 && s.label[0] == '!' &&
                                std::string_view(s.label).substr(1) == label);
}

bool EndsFile(const SdtsSubfield& s) {
    return s.status == kIso8211EndOfFile;
}
// End of file also ends a record, so the last record of a module is committed like every other
// one.
bool EndsRecord(const SdtsSubfield& s) {
    return s.status == kIso8211RecordEnd || s.status == kIso8211EndOfFile;
}

// A 4-byte binary value with the most significant byte first, as stored in transfers.
std::int32_t BigEndianInt32(const SdtsSubfield& s, std::int32_t hostByteOrder) {
    // Reads only the first four bytes of the value; Coordinate checks that there are exactly four
    // before calling this.
    std::int32_t value = 0;
    DecodeIso8211Binary(std::span(reinterpret_cast<const unsigned char*>(s.value.data()), 4), value,
                        hostByteOrder == 0 ? 1 : 0);
    return value;
}

// One coordinate of a spatial address. Binary addresses are decoded as IREF's HFMT says
// (a float for "BFP32", else a signed integer) and scaled to metres; text ones are read
// as numbers and scaled only when `scaleText` is set.
std::optional<double> Coordinate(const SdtsSubfield& s, const SdtsTransfer& t, bool yAxis,
                                 bool scaleText) {
    // Example: a binary integer 12345 with scaleX 0.01 and originX 500000 gives 0.01 * 12345 +
    // 500000 = 500123.45 metres.
    const double scale = yAxis ? t.scaleY : t.scaleX;
    const double origin = yAxis ? t.originY : t.originX;
    if (s.IsBinary()) {
        if (s.value.size() != 4) return std::nullopt;
        const std::int32_t bits = BigEndianInt32(s, t.hostByteOrder);
        // For "BFP32" the 32 bits are reinterpreted as a float; for any other HFMT, including an
        // empty one, they are taken as a signed integer.
        const double raw = t.addressFormat == "BFP32"
                               ? static_cast<double>(std::bit_cast<float>(bits))
                               : static_cast<double>(bits);
        return scale * raw + origin;
    }
    auto raw = SdtsReal(s.value);
    if (!raw) return std::nullopt;
    // RSDF passes scaleText true and SPDM passes false, so text corner addresses are used exactly
    // as written.
    return scaleText ? scale * *raw + origin : *raw;
}

}  // namespace

// The exact name is tried first. Otherwise every entry of the folder is compared after ASCII
// lowercasing, and the first match wins. If the folder cannot be listed, the exact path is
// returned, and opening it then fails with the caller's message.
std::filesystem::path SdtsTransfer::ModulePath(const std::string& module) const {
    const std::string name = prefix + module;
    const std::filesystem::path exact = folder / name;
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    const std::string wanted = plat::AsciiLowered(name);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (plat::AsciiLowered(entry.path().filename().string()) == wanted) return entry.path();
    return exact;
}

// Code 3 (WGS 84) and any code that XREF did not set or did not know fall through to the WGS 84
// row.
int SdtsDatumRow(const SdtsTransfer& t) {
    switch (t.datumCode) {
    case 1:
        return kDatumNad27;
    case 2:
        return kDatumWgs72;
    case 4:
        return kDatumNad83;
    default:
        return kDatumWgs84;
    }
}

bool ReadSdtsDdsh(SdtsTransfer& t, plat::Prompter& prompter) {
    // Metres stands unless a UNIT subfield says otherwise. An unknown unit shows a message and
    // keeps the value held before it.
    t.elevationUnits = 2;
    const auto result = WalkSdtsModule(t.ModulePath("DDSH.DDF"),
                                       {"Can't open DDSH file.", kDdrError, kDdrError, kDdrError},
                                       prompter, [&](const SdtsSubfield& s) {
                                           if (s.tag == "DDSH" && s.label == "UNIT") {
                                               if (s.value == "FEET")
                                                   t.elevationUnits = 1;
                                               else if (s.value == "METERS")
                                                   t.elevationUnits = 2;
                                               else
                                                   prompter.Message("Unknown elevation units.");
                                           }
                                           return true;
                                       });
    // Only a module that cannot be opened fails the transfer; after a DDR or subfield failure,
    // whatever UNIT was read before it is kept.
    return result != SdtsModuleResult::NotOpened;
}

// Walked only so that an unreadable module shows its message; its values are not used.
void ReadSdtsIden(SdtsTransfer& t, plat::Prompter& prompter) {
    WalkSdtsModule(t.ModulePath("IDEN.DDF"),
                   {"Error Opening file.", kDdrError,
                    "Error reading data record subfield (IDEN module).", kCheckError},
                   prompter, [](const SdtsSubfield&) { return true; });
}

void ReadSdtsDdom(SdtsTransfer& t, plat::Prompter& prompter) {
    WalkSdtsModule(t.ModulePath("DDOM.DDF"),
                   {"Error opening DDOM file.", kDdrError, kSubfieldError, kCheckError}, prompter,
                   [](const SdtsSubfield&) { return true; });
}

void ReadSdtsIref(SdtsTransfer& t, plat::Prompter& prompter) {
    // The values count only when the whole module was read.
    std::optional<double> xhrs, yhrs, sfax, sfay, xorg, yorg;
    std::string hfmt;
    WalkSdtsModule(t.ModulePath("IREF.DDF"),
                   {"Can't open IREF file.", kDdrError, kDdrError, kDdrError}, prompter,
                   [&](const SdtsSubfield& s) {
                       if (s.tag == "IREF") {
                           if (s.label == "XHRS") xhrs = SdtsReal(s.value);
                           if (s.label == "YHRS") yhrs = SdtsReal(s.value);
                           if (s.label == "SFAX") sfax = SdtsReal(s.value);
                           if (s.label == "SFAY") sfay = SdtsReal(s.value);
                           if (s.label == "XORG") xorg = SdtsReal(s.value);
                           if (s.label == "YORG") yorg = SdtsReal(s.value);
                           if (s.label == "HFMT") hfmt = s.value;
                       }
                       if (EndsFile(s)) {
                           t.xResolution = xhrs;
                           t.yResolution = yhrs;
                           // A missing or unparsable scale becomes 1 and a missing origin becomes
                           // 0, so addresses are used as read.
                           t.scaleX = sfax.value_or(1.0);
                           t.scaleY = sfay.value_or(1.0);
                           t.originX = xorg.value_or(0.0);
                           t.originY = yorg.value_or(0.0);
                           t.addressFormat = hfmt;
                       }
                       return true;
                   });
}

void ReadSdtsXref(SdtsTransfer& t, plat::Prompter& prompter) {
    WalkSdtsModule(t.ModulePath("XREF.DDF"),
                   {"Can't open file.", kDdrError, "Error reading subfield record.", kCheckError},
                   prompter, [&](const SdtsSubfield& s) {
                       // An unparsable ZONE clears the zone, and an unknown HDAT keeps the default
                       // code 3; the last matching subfield wins.
                       if (s.tag != "XREF") return true;
                       if (s.label == "ZONE") t.zone = SdtsInteger(s.value);
                       if (s.label == "HDAT") {
                           if (s.value == "NAS") t.datumCode = 1;
                           if (s.value == "WGS72" || s.value == "WGC") t.datumCode = 2;
                           if (s.value == "WGS84" || s.value == "WGE") t.datumCode = 3;
                           if (s.value == "NAX") t.datumCode = 4;
                       }
                       return true;
                   });
}

void ReadSdtsRsdf(SdtsTransfer& t, plat::Prompter& prompter) {
    std::optional<double> x;
    WalkSdtsModule(t.ModulePath("RSDF.DDF"),
                   {"Can't open RSDF file.", kDdrError, kSubfieldError, kCheckError}, prompter,
                   [&](const SdtsSubfield& s) {
                       // Only the first complete X/Y pair is kept; once upperLeft is set, every
                       // later SADR is ignored.
                       if (s.tag != "SADR" || t.upperLeft) return true;
                       if (IsLabel(s, "X")) x = Coordinate(s, t, false, true);
                       // A Y with no X before it is skipped. A later X replaces an earlier one
                       // that had no Y.
                       if (IsLabel(s, "Y") && x) {
                           if (auto y = Coordinate(s, t, true, true))
                               t.upperLeft = SdtsPoint{*x, *y};
                       }
                       return true;
                   });
}

void ReadSdtsSpdm(SdtsTransfer& t, plat::Prompter& prompter) {
    std::vector<SdtsPoint> pairs;
    std::optional<double> x;
    WalkSdtsModule(t.ModulePath("SPDM.DDF"),
                   {"Can't open SPDM file.", kDdrError, kSubfieldError, "Error checking subfield."},
                   prompter, [&](const SdtsSubfield& s) {
                       if (s.tag == "DMSA") {
                           if (IsLabel(s, "X")) x = Coordinate(s, t, false, false);
                           if (IsLabel(s, "Y") && x) {
                               if (auto y = Coordinate(s, t, true, false))
                                   pairs.push_back({*x, *y});
                               // X is cleared after each Y, so every pair is built from an X and
                               // the Y that follows it.
                               x.reset();
                           }
                       }
                       // At each record end the first four pairs fill corners by index. A later
                       // record overwrites only as many slots as it has pairs, so a short record
                       // keeps the earlier record's later corners.
                       if (EndsRecord(s)) {
                           for (std::size_t i = 0; i < pairs.size() && i < 4; ++i)
                               t.corners[i] = pairs[i];
                           pairs.clear();
                           x.reset();
                       }
                       return true;
                   });
}

void ReadSdtsLdef(SdtsTransfer& t, plat::Prompter& prompter) {
    WalkSdtsModule(
        t.ModulePath("LDEF.DDF"),
        {"Can't open 'dem' LDEF file.", "Can't read DDR record.", kSubfieldError, kCheckError},
        prompter, [&](const SdtsSubfield& s) {
            // An unparsable NROW or NCOL clears the count, which IsComplete rejects. A missing
            // INTR stays empty, and OriginOf then treats the address as the cell centre.
            if (s.tag == "LDEF" && s.label == "NROW") t.rows = SdtsInteger(s.value);
            if (s.tag == "LDEF" && s.label == "NCOL") t.columns = SdtsInteger(s.value);
            if (s.tag == "LDEF" && s.label == "INTR") t.intracellReference = s.value;
            return true;
        });
}

}  // namespace ravok
