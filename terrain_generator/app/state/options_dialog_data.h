// What the Options dialog edits and how its fields turn into settings, apart from the
// window itself: the dialog keeps the numbers as the text the user types and the check
// boxes as 0 or 1, and confirming it applies them to the application and stores them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
class SettingsStore;
}

namespace ravok {

class CRavok2App;

// Control ids of the dialog.
namespace options_ids {
inline constexpr int kEastOffset = 1008;
inline constexpr int kNorthOffset = 1009;
inline constexpr int kElevOffset = 1010;
inline constexpr int kMark0 = 1011;
inline constexpr int kFillSeams = 1012;
inline constexpr int kIgnore = 1013;
inline constexpr int kDeleteBuffers = 1014;
inline constexpr int kRetainData = 1015;
inline constexpr int kTileSeams = 1016;
inline constexpr int kBackup = 1017;
inline constexpr int kSelectiveEnable = 1018;
inline constexpr int kSelectiveThreshold = 1019;
inline constexpr int kSelectiveElevation = 1020;
inline constexpr int kLongOffset = 1021;
inline constexpr int kLatOffset = 1022;
}  // namespace options_ids

inline constexpr std::string_view kOptionsCaption = "Ravok OPTIONS";

struct OptionsDialogData {
    std::string east;        // "East Offset:", whole metres
    std::string north;       // "North Offset:"
    std::string elev;        // "Elev. Offset:"
    std::string longOffset;  // "deg lon": the negated longoffset
    std::string latOffset;   // "deg lat": the negated latoffset
    std::int32_t mark0 = 0;
    std::int32_t fillseams = 0;
    std::int32_t ignore = 0;
    std::int32_t deleteBuffers = 0;
    std::int32_t retaindata = 0;
    std::int32_t tileseams = 0;
    std::int32_t backup = 0;
    std::int32_t selectiveOffsetEnabled = 0;
    std::string selectiveThreshold;  // "If Elev <" ... "Meters then..."
    std::string selectiveElevation;  // "Elev =" ... "Meters"
};

// The dialog's fields as it opens: integers in decimal, real values with "%g".
OptionsDialogData OptionsDialogFromApp(const CRavok2App& app);

// Confirming the dialog: takes the fields into the application (numbers as typed, with
// the point or the user's decimal comma; a field that holds no number gives 0, which
// the dialog lets through only for an empty field; "12.7" and "12,7" give 12 in an
// integer field), keeps "Ignore Current
// Data" and "Retain Existing Data" from both being on, and likewise "Fill Seams" and
// "Fill tile seams", then stores the options. The selective offset is never stored.
void ApplyOptionsDialog(CRavok2App& app, const OptionsDialogData& data, plat::SettingsStore& store);

// A typed number (blanks around it allowed), its whole part clamped to the 32-bit range
// as an integer field takes it; 0 when the text is no number.
std::int32_t TypedIntegerFromText(std::string_view text);
// A typed number; 0 when the text is no number.
double TypedRealFromText(std::string_view text);
// The leading decimal integer of `text` (blanks and a sign allowed before it), clamped
// to the 32-bit range; 0 when the text does not start with one.
std::int32_t DecimalIntegerFromText(std::string_view text);
// The leading decimal real number of `text`; 0 when the text does not start with one or
// its value is not finite.
double RealFromText(std::string_view text);
// "%g" of the value, with a negative zero shown as "0".
std::string FormatReal(double value);

}  // namespace ravok
