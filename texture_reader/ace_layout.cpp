/*
 * Reads an ACE header through AceSource and turns it into an AceLayout: a kind chosen from the
 * format and channel fields, the picture's sides, where level 0 starts and how many bytes its
 * decoder reads. ReadAceLayout refuses sides outside the limits and files holding far too little
 * of level 0. AceDescription and OutputBits only read a finished layout, to caption it and to pick
 * the TGA depth.
 */
#include "texture_reader/ace_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pellux {
namespace {

constexpr std::uint64_t kEntryBase = 16;  // offset table entries count from here
constexpr std::uint64_t kLevelSizeField = 4;

// Any pair not matched here falls to kPlanar24, so format 0x12 with 5 channels, for instance,
// decodes as plain 24-bit planar.
AceKind ChooseKind(std::uint32_t format, std::uint32_t channels) {
    if (format == 0x11 && channels == 5) return AceKind::kPlanar32;
    if (format == 0x12 && channels == 3) return AceKind::kDxt1Opaque;
    if (format == 0x12 && channels == 4) return AceKind::kDxt1Alpha;
    if (format == 0x10 && channels == 4) return AceKind::kPlanar24Mask;
    return AceKind::kPlanar24;
}

// Where older readers assumed DXT1 level 0 to be: right only for square power-of-two
// textures of widths 32 to 512 with a full level chain.
std::uint64_t FixedDxt1Level0(int width, AceKind kind) {
    // Widths not listed, such as 1024 or any non-square side, keep 240; the alpha kind adds 16 at
    // the end.
    std::uint64_t at = 240;
    switch (width) {
    case 32:
        at = 244;
        break;
    case 64:
        at = 248;
        break;
    case 128:
        at = 252;
        break;
    case 256:
        at = 256;
        break;
    case 512:
        at = 260;
        break;
    default:
        break;
    }
    return kind == AceKind::kDxt1Alpha ? at + 16 : at;
}

std::uint64_t Dxt1Level0(AceSource& source, const AceLayout& layout) {
    // The entry is taken as relative: adding 16 and then 4 skips the level's own size field. For
    // example, an entry of 300 in the opaque table gives 320, which is kept when the file is
    // longer than 320 bytes.
    const std::uint64_t table = layout.kind == AceKind::kDxt1Alpha ? 232 : 216;
    const std::uint64_t at = source.Le32(table) + kEntryBase + kLevelSizeField;
    // An entry that points into the header or past the end cannot be right.
    if (at < table + 4 || at >= source.size()) return FixedDxt1Level0(layout.width, layout.kind);
    return at;
}

}  // namespace

bool ReadAceLayout(AceSource& source, AceLayout& layout) {
    // Cleared first, so a refusal never leaves values from an earlier file in the caller's layout.
    layout = AceLayout{};
    // Only the plain signature has "@@@@" at bytes 6-9; AceSource puts it in front of an expanded
    // stream too. Without it the layout is the placeholder, with level0Bytes 0, and the call
    // succeeds.
    if (std::memcmp(source.Bytes(6, 4), "@@@@", 4) != 0) {
        layout.kind = AceKind::kUnreadable;
        layout.width = layout.height = kPlaceholderSide;
        return true;
    }
    // Read as signed, so a field with its top bit set becomes negative and PictureSizeAllowed
    // refuses it.
    const auto width = static_cast<std::int32_t>(source.Le32(24));
    const auto height = static_cast<std::int32_t>(source.Le32(28));
    if (!PictureSizeAllowed(width, height)) return false;
    layout.width = width;
    layout.height = height;
    layout.kind = ChooseKind(source.Le32(32), source.Le32(36));

    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    switch (layout.kind) {
    case AceKind::kPlanar24:
        layout.level0 = source.Le32(216) + kEntryBase;
        layout.level0Bytes = 3 * w * h;
        break;
    case AceKind::kPlanar24Mask:
        layout.level0 = source.Le32(232) + kEntryBase;
        // Each row is three colour planes plus one mask bit per pixel, rounded up; width 10 gives
        // 30 + 2 = 32 bytes a row.
        layout.level0Bytes = (3 * w + (w + 7) / 8) * h;
        break;
    case AceKind::kPlanar32: {
        const std::uint64_t first = source.Le32(248);
        const std::uint64_t second = source.Le32(252);
        layout.level0 = first + kEntryBase;
        // The second row's entry tells how many mask bytes sit between colour and alpha.
        const std::int64_t skip = static_cast<std::int64_t>(second) -
                                  static_cast<std::int64_t>(first) -
                                  4 * static_cast<std::int64_t>(width);
        // The skip is capped at what the file holds after level 0, and a negative one becomes 0. A
        // wild second entry therefore cannot inflate level0Bytes on its own.
        const std::uint64_t remaining =
            layout.level0 < source.size() ? source.size() - layout.level0 : 0;
        layout.rowSkip = skip < 0 ? 0 : std::min(static_cast<std::uint64_t>(skip), remaining);
        layout.level0Bytes = (4 * w + layout.rowSkip) * h;
        break;
    }
    case AceKind::kDxt1Opaque:
    case AceKind::kDxt1Alpha:
        layout.level0 = Dxt1Level0(source, layout);
        // DXT1 stores 8 bytes per 4 × 4 block, with partial blocks rounded up; 10 × 6 gives 3 × 2
        // × 8 = 48.
        layout.level0Bytes = (w + 3) / 4 * ((h + 3) / 4) * 8;
        break;
    case AceKind::kUnreadable:
        break;
    }
    const std::uint64_t held = layout.level0 < source.size() ? source.size() - layout.level0 : 0;
    // For a partly expanded file, size() is the declared length, so this compares against what the
    // stream claims. For example, 4 MiB of level 0 needs at least 960 KiB held.
    return layout.level0Bytes <= kMissingDataFactor * held + kMissingDataAllowance;
}

std::string AceDescription(const AceLayout& layout, bool expanded) {
    const char* format = nullptr;
    switch (layout.kind) {
    case AceKind::kUnreadable:
        // The placeholder gets a fixed caption, with neither its size nor the compressed suffix.
        return "ACE : Compressed - cannot read";
    case AceKind::kPlanar24:
        format = "ACE : %dx%d 24 bit";
        break;
    case AceKind::kPlanar32:
        format = "ACE : %dx%d 32 bit";
        break;
    case AceKind::kDxt1Opaque:
        format = "ACE : %dx%d - DXT1 Opaque";
        break;
    case AceKind::kDxt1Alpha:
        format = "ACE : %dx%d - DXT1 + Alpha";
        break;
    case AceKind::kPlanar24Mask:
        format = "ACE : %dx%d 24 bit+Trans";
        break;
    }
    char text[64];
    // snprintf truncates to the 64 bytes rather than overrunning them.
    std::snprintf(text, sizeof text, format, layout.width, layout.height);
    std::string description = text;
    if (expanded) description += " (Compressed)";
    return description;
}

int OutputBits(AceKind kind) {
    return kind == AceKind::kPlanar32 || kind == AceKind::kDxt1Alpha ||
                   kind == AceKind::kPlanar24Mask
               ? 32
               : 24;
}

}  // namespace pellux
