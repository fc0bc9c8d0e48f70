#include <new>

#include "texture_reader/ace_decoders.h"
#include "texture_reader/ace_image.h"
#include "texture_reader/bitmap_output.h"

namespace pellux {
namespace {

// Opens the file and reads its layout. A compressed file is expanded as far as that
// layout reads and no further; when its stream breaks before, the file is read as it is
// (the placeholder), so the header road and the decoding road report the same picture.
bool OpenLayout(const std::string& path, AceSource& source, AceLayout& layout) {
    if (source.Open(path) != AceOpenResult::kOk || !ReadAceLayout(source, layout)) return false;
    if (!source.expanded()) return true;
    source.ExpandThrough(layout.level0, layout.level0 + layout.level0Bytes);
    // Read again: a stream that ended early gives the file its real size, and a broken
    // one leaves the file as it is.
    return ReadAceLayout(source, layout);
}

}  // namespace

bool AceReadHeader(const std::string& path, AceLayout& layout) {
    try {
        AceSource source;
        return OpenLayout(path, source, layout);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

void Run(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    switch (layout.kind) {
    case AceKind::kUnreadable:
        FillPlaceholder(layout, target);
        break;
    case AceKind::kPlanar24:
        DecodePlanar24(source, layout, target);
        break;
    case AceKind::kPlanar24Mask:
        DecodePlanar24Mask(source, layout, target);
        break;
    case AceKind::kPlanar32:
        DecodePlanar32(source, layout, target);
        break;
    case AceKind::kDxt1Opaque:
    case AceKind::kDxt1Alpha:
        DecodeDxt1(source, layout, target);
        break;
    }
}

bool Decode(const std::string& path, AceImage& out) {
    AceSource source;
    AceLayout layout;
    if (!OpenLayout(path, source, layout)) return false;

    const std::size_t pixels = static_cast<std::size_t>(layout.width) * layout.height;
    out.rgb.resize(pixels * 3);
    out.alpha.resize(pixels);
    out.width = layout.width;
    out.height = layout.height;
    out.kind = layout.kind;
    out.description = AceDescription(layout, source.expanded());

    PixelTarget target;
    target.top = out.rgb.data();
    target.stride = 3 * static_cast<std::ptrdiff_t>(layout.width);
    target.alphaTop = out.alpha.data();
    target.alphaStride = layout.width;
    Run(source, layout, target);
    return true;
}

}  // namespace

bool AceDecodeToPixels(const std::string& path, AceImage& out) {
    out = AceImage{};
    try {
        if (Decode(path, out)) return true;
    } catch (const std::bad_alloc&) {
        // Too large for this machine: answered like any file that cannot be decoded.
    }
    out = AceImage{};
    return false;
}

bool AceDecodeToPackedDib(const std::string& path, std::size_t size, std::uint8_t* buffer,
                          AceLayout& layout) {
    try {
        AceSource source;
        if (!OpenLayout(path, source, layout)) return false;
        if (buffer == nullptr || PackedDibSize(layout.width, layout.height) != size) return false;
        PutPackedDibHeader(buffer, layout.width, layout.height);
        // The bitmap's rows run bottom-up: the picture's top row is its last.
        const std::size_t stride = BmpStride(layout.width, 3);
        PixelTarget target;
        target.top =
            buffer + kBmpHeaderBytes + stride * static_cast<std::size_t>(layout.height - 1);
        target.stride = -static_cast<std::ptrdiff_t>(stride);
        target.bgr = true;
        target.padding = stride - 3 * static_cast<std::size_t>(layout.width);
        Run(source, layout, target);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pellux
