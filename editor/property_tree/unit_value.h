// The quantity behind every unit-value field: a length, a curve's sharpness (a radius
// that can also be read as a degree of curve), an angle or a grade, held in internal
// units (metres, radians) and shown as text in the unit the user chose.
//
// Everything here is pure: numbers are formatted with "." decimals whatever the locale
// says, because shown values round-trip into route files; typed numbers take the point
// and the user's locale's decimal comma alike.
// The combo box that shows this state is in wx/unit_value_combo.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tilvane {

// Quantity kinds.
enum UnitQuantity : int {
    kQuantityLength = 0,
    kQuantityCurvature = 1,
    kQuantityAngle = 2,
    kQuantityGrade = 3,
};

// Unit codes (the item data of the drop-down entries; stored in the settings).
enum UnitCode : int {
    kUnitFeet = 1,
    kUnitMetres = 2,
    kUnitMiles = 3,
    kUnitKilometres = 4,
    kUnitDms = 5,      // degrees, minutes and seconds
    kUnitDegrees = 6,  // decimal degrees; degree of curve for a curvature
    kUnitRadians = 7,
    kUnitPercent = 8,
};

// The units a kind offers, in drop-down order; empty for an unknown kind.
std::span<const int> UnitsOfKind(int kind);
bool KindOffersUnit(int kind, int unit);

// A length in metres in a distance unit (kUnitFeet, kUnitMiles, kUnitKilometres); any
// other unit leaves it in metres. The one place of the program's conversion factors.
double MetresInLengthUnit(double metres, int unit);

// The text of value v (internal units) in unit u. Empty for a unit the kind does not
// offer, for values below -50000 (the mixed value -200000 among them), and for values
// that are not finite or too large to show as a number.
std::string FormatUnitValue(int kind, double value, int unit);

// A number given in a unit, in the kind's internal unit; `current` when the unit does
// not belong to the kind, when the result is not finite, and for a degree of curve
// outside 0 < D <= 180 (which has no radius, or a radius the track cannot take).
double ToInternalUnits(int kind, double number, int unit, double current);

// Typed text in internal units: a number with an optional unit word ("10 m", "2 d",
// "12 d 30 m 36 s", "2 %"); the display unit applies without a word. None when the
// text is no number (it does not begin with a finite number, or a number in it runs
// on into another separator: "46,6,2"); `current` when its unit does not fit the kind.
std::optional<double> ReadUnitValue(int kind, std::string_view text, int displayUnit,
                                    double current);
// The same, with `current` for text that is no number.
double ParseUnitValue(int kind, std::string_view text, int displayUnit, double current);

// One drop-down entry: the value's text in a unit, with the unit code as its data.
struct UnitEntry {
    std::string text;
    int unit = 0;
    bool operator==(const UnitEntry&) const = default;
};

// The state of one unit-value combo box, without the window: the combo shows `text`
// and hands the user's typing and picks to the handlers below.
class UnitValueEdit {
public:
    double value = 0;  // internal units; set by the owner
    int kind = kQuantityLength;
    int displayUnit = kUnitMetres;
    bool modified = false;           // a typed text changed the value; the owner clears it
    bool typed = false;              // the user edited the text since the last commit
    bool unitListStale = true;       // the entries must be rebuilt before the list shows
    std::string text;                // the window text
    // Typed text that the last commit refused as no number: the window tells the user
    // and clears it.
    std::string refused;
    std::vector<UnitEntry> entries;  // the drop-down list

    std::string FormatValue(double v, int unit) const { return FormatUnitValue(kind, v, unit); }
    double ToInternalUnits(double number, int unit) const {
        return tilvane::ToInternalUnits(kind, number, unit, value);
    }
    double ParseValue(std::string_view t) const {
        return ParseUnitValue(kind, t, displayUnit, value);
    }

    // text = the value in the display unit.
    void ShowValue();
    // After the owner stored a new value.
    void RefreshFromValue();
    // Takes the window text (at most 99 characters are read) as the user's input and
    // shows the value again, so unparsable text gives way to the old value's text;
    // typed text that is no number is kept in `refused`.
    void CommitText();
    // Rebuilds the entries when stale; true when they changed.
    bool FillUnitList();

    // The combo's notifications. OnEditChange gets the new window text: text that is
    // exactly what this state itself shows (the value, or a list entry the toolkit put
    // into the field on a pick) is not the user's typing.
    void OnEditChange(std::string_view newText);
    void OnDropDown();
    // The picked entry's index, or -1 when nothing is selected.
    void OnCloseUp(int selectedIndex);
    void OnKillFocus() { CommitText(); }
};

}  // namespace tilvane
