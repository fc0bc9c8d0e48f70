/*
 * Reads and writes the editor's user settings through a profile, and defines the layer names,
 * colour names and their defaults. Load takes each value or its default, keeps the tree flags at 0
 * or 1 and the drag key at one of its two values, and marks the settings loaded. Save writes
 * nothing before a Load. Integers and paths use the profile's int and string entries, while the
 * sun angles and texture scale go in as the raw little-endian bytes of their bit patterns. The
 * drag key goes through a second profile under a company name of its own.
 */
#include "editor/app/state/tilvane_app_settings.h"

#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace tilvane {

const std::array<std::string_view, kViewLayerCount> kViewLayerNames = {
    "Tile Borders", "Subtile Grid", "Selected Tiles",   "Markers",        "Marker Names", "Nodes",
    "Tracks",       "Roads",        "Terrain Textures", "Terrain Relief", "Water",
};

const std::array<int, kViewLayerCount> kDefaultViewLayerShow = {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0};

const std::array<std::string_view, kColorCount> kColorNames = {
    "Tile Borders",   "Selection Borders",
    "Marker Centers", "Marker Edges",
    "Marker Text",    "Marker Text Shadows",
    "Roads",          "MSTS Track",
    "Tilvane Track",  "Compiled Track",
    "Selected Track", "Projected Track",
    "Background",     "Water",
};

// The colours a missing profile entry falls back to, indexed like kColorNames.
const std::array<ColorRef, kColorCount> kDefaultColors = {
    0xFF0000, 0x00FF00, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFF0000,
    0x0000FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xD0E040,
};

namespace {

// Section names under which the stored values are looked up; Load and Save must use the same ones,
// or saved settings would not be found again.
constexpr std::string_view kViewSection = "viewsettings";
constexpr std::string_view kColorSection = "colorsettings";
constexpr std::string_view kGeneralSection = "generalsettings";
constexpr std::string_view kTreeSection = "treesettings";

// The settings that are ours alone live beside the program's, so the stored values keep
// exactly the layout other installations of the program expect.
plat::Profile OwnProfile(const plat::Profile& profile) {
    // Same store as the given profile but under its own application and company names, so the
    // drag-key entry sits apart from the program's values.
    return plat::Profile(profile.Store(), "Tilvane", std::string(kOwnSettingsCompany));
}

std::string Numbered(std::string_view stem, int i) {
    return std::string(stem) + std::to_string(i);
}

// Binary values hold the number's bytes as the Windows program wrote them, little-endian.
// A value of another size, or one that is no finite number, counts as absent.
template <class Bits>
std::optional<Bits> ReadBits(const plat::Profile& profile, std::string_view entry) {
    const std::optional<std::vector<std::uint8_t>> bytes =
        profile.GetProfileBinary(kGeneralSection, entry);
    // Bytes of any other length are refused rather than truncated or padded, so four bytes are
    // never read as a double.
    if (!bytes || bytes->size() != sizeof(Bits)) return std::nullopt;
    Bits bits = 0;
    // Byte i supplies bits 8i to 8i+7, so the bytes 01 02 03 04 become 0x04030201 whatever the
    // host's byte order.
    for (std::size_t i = 0; i < sizeof(Bits); ++i) bits |= Bits((*bytes)[i]) << (8 * i);
    return bits;
}

void LoadDouble(const plat::Profile& profile, std::string_view entry, double& field) {
    if (const auto bits = ReadBits<std::uint64_t>(profile, entry)) {
        const double value = std::bit_cast<double>(*bits);
        // A NaN or infinity leaves the field as it was, which Load has just reset to the default.
        if (std::isfinite(value)) field = value;
    }
}

void LoadFloat(const plat::Profile& profile, std::string_view entry, float& field) {
    if (const auto bits = ReadBits<std::uint32_t>(profile, entry)) {
        const float value = std::bit_cast<float>(*bits);
        if (std::isfinite(value)) field = value;
    }
}

template <class Bits>
bool WriteBits(plat::Profile& profile, std::string_view entry, Bits bits) {
    std::uint8_t bytes[sizeof(Bits)];
    // The reverse of ReadBits: the low byte goes first, so 0x04030201 is written as 01 02 03 04.
    for (std::size_t i = 0; i < sizeof(Bits); ++i) bytes[i] = std::uint8_t(bits >> (8 * i));
    return profile.WriteProfileBinary(kGeneralSection, entry, bytes, sizeof bytes);
}

}  // namespace

std::string ViewLayerLabel(int slot) {
    // Slot 2 gives "3 Selected Tiles", and slot 9 gives "0 Terrain Relief" since 10 mod 10 is 0.
    // Slot 10 gives "ctrl-1 Water". A slot past the names gets only the key and the blank.
    std::string label = slot >= 10 ? "ctrl-" : "";
    label += char('0' + (slot + 1) % 10);
    label += ' ';
    if (slot >= 0 && slot < kViewLayerCount) label += kViewLayerNames[slot];
    return label;
}

float DefaultTextureScale() {
    return std::bit_cast<float>(kDefaultScaleBits);
}

// Only the first kViewLayerCount slots are filled here; the remaining slots keep show 0, tab 0 and
// an empty label.
CTilvaneAppSettings::CTilvaneAppSettings()
    : colors(kDefaultColors), defaultScale(DefaultTextureScale()) {
    for (int i = 0; i < kViewLayerCount; ++i) {
        viewLayers[i].show = kDefaultViewLayerShow[i];
        viewLayers[i].label = ViewLayerLabel(i);
    }
}

void CTilvaneAppSettings::Load(const plat::Profile& profile) {
    expandView = expandColor = expandGeneral = 1;
    for (int i = 0; i < kViewLayerCount; ++i) {
        ViewLayerSetting& layer = viewLayers[i];
        layer.show =
            profile.GetProfileInt(kViewSection, Numbered("view ", i), kDefaultViewLayerShow[i]);
        layer.tab = profile.GetProfileInt(kViewSection, Numbered("tab ", i), 0);
        layer.label = ViewLayerLabel(i);
    }
    // Colours are stored as ints; converting back to the unsigned ColorRef keeps the 32-bit
    // pattern unchanged.
    for (int i = 0; i < kColorCount; ++i)
        colors[i] = static_cast<ColorRef>(profile.GetProfileInt(
            kColorSection, Numbered("color ", i), static_cast<int>(kDefaultColors[i])));
    copyResolution =
        profile.GetProfileInt(kGeneralSection, "copyresolution", kDefaultCopyResolution);

    // Reset first because LoadDouble and LoadFloat leave a field untouched when its entry is
    // absent, wrongly sized or not finite; without this, a second Load would keep the earlier
    // values.
    sunAzimuth = kDefaultSunAzimuth;
    sunAngle = kDefaultSunAngle;
    defaultScale = DefaultTextureScale();
    LoadDouble(profile, "sunazimuth", sunAzimuth);
    LoadDouble(profile, "sunangle", sunAngle);
    LoadFloat(profile, "defaultscale", defaultScale);

    // Any nonzero stored value counts as expanded.
    expandColor = profile.GetProfileInt(kTreeSection, "expand_color", 1) != 0 ? 1 : 0;
    expandGeneral = profile.GetProfileInt(kTreeSection, "expand_sys", 1) != 0 ? 1 : 0;
    expandView = profile.GetProfileInt(kTreeSection, "expand_view", 1) != 0 ? 1 : 0;

    // An empty stored path names no location: a first start that found no installation
    // stores "" at its end, and taking that for the user's choice would set the
    // registry's folder aside at every later start, with a message about a location
    // nobody designated.
    const auto loadPath = [&profile](const char* name, std::string& path) {
        std::string stored = profile.GetProfileString(kGeneralSection, name, path);
        if (!stored.empty()) path = std::move(stored);
    };
    loadPath("mstspath", mstsPath);
    loadPath("makeacepath", makeacePath);

    distanceUnits = profile.GetProfileInt(kGeneralSection, "distunits", kDefaultDistanceUnits);
    angleUnits = profile.GetProfileInt(kGeneralSection, "angleunits", kDefaultAngleUnits);
    const int dragKey =
        OwnProfile(profile).GetProfileInt(kMapViewSection, kTextureDragKeyEntry, kTextureDragAlt);
    // Any stored value other than kTextureDragAltOrSuper, out-of-range numbers included, falls
    // back to kTextureDragAlt.
    textureDragKey = dragKey == kTextureDragAltOrSuper ? kTextureDragAltOrSuper : kTextureDragAlt;
    loaded_ = true;
}

bool CTilvaneAppSettings::Save(plat::Profile& profile) const {
    if (!loaded_) return false;
    // With &= every write still runs after an earlier one failed, and ok ends true only when all
    // of them succeed.
    bool ok = true;
    for (int i = 0; i < kViewLayerCount; ++i) {
        ok &= profile.WriteProfileInt(kViewSection, Numbered("view ", i), viewLayers[i].show);
        ok &= profile.WriteProfileInt(kViewSection, Numbered("tab ", i), viewLayers[i].tab);
    }
    for (int i = 0; i < kColorCount; ++i)
        ok &= profile.WriteProfileInt(kColorSection, Numbered("color ", i),
                                      static_cast<int>(colors[i]));
    ok &= profile.WriteProfileInt(kGeneralSection, "copyresolution", copyResolution);
    // Stored as the raw bytes of the bit pattern, the form ReadBits expects back: 8 bytes for each
    // double, 4 for the float.
    ok &= WriteBits(profile, "sunazimuth", std::bit_cast<std::uint64_t>(sunAzimuth));
    ok &= WriteBits(profile, "sunangle", std::bit_cast<std::uint64_t>(sunAngle));
    ok &= WriteBits(profile, "defaultscale", std::bit_cast<std::uint32_t>(defaultScale));
    ok &= profile.WriteProfileInt(kTreeSection, "expand_color", expandColor != 0 ? 1 : 0);
    ok &= profile.WriteProfileInt(kTreeSection, "expand_sys", expandGeneral != 0 ? 1 : 0);
    ok &= profile.WriteProfileInt(kTreeSection, "expand_view", expandView != 0 ? 1 : 0);
    ok &= profile.WriteProfileString(kGeneralSection, "mstspath", mstsPath);
    ok &= profile.WriteProfileString(kGeneralSection, "makeacepath", makeacePath);
    ok &= profile.WriteProfileInt(kGeneralSection, "distunits", distanceUnits);
    ok &= profile.WriteProfileInt(kGeneralSection, "angleunits", angleUnits);
    plat::Profile own = OwnProfile(profile);
    ok &= own.WriteProfileInt(kMapViewSection, kTextureDragKeyEntry, textureDragKey);
    return ok;
}

}  // namespace tilvane
