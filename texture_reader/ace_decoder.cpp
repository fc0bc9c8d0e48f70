#include <new>

#include "texture_reader/ace_decoders.h"
#include "texture_reader/ace_image.h"

namespace pellux {

bool AceReadHeader(const std::string& path, AceLayout& layout) {
  try {
    AceSource source;
    return source.Open(path) == AceOpenResult::kOk && ReadAceLayout(source, layout);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

bool Decode(const std::string& path, AceImage& out) {
  AceSource source;
  AceLayout layout;
  if (source.Open(path) != AceOpenResult::kOk || !ReadAceLayout(source, layout)) return false;

  const std::size_t pixels = static_cast<std::size_t>(layout.width) * layout.height;
  out.rgb.resize(pixels * 3);
  out.alpha.resize(pixels);
  out.width = layout.width;
  out.height = layout.height;
  out.kind = layout.kind;
  out.description = AceDescription(layout, source.expanded());

  switch (layout.kind) {
    case AceKind::kUnreadable:
      out.rgb.assign(out.rgb.size(), 255);
      out.alpha.assign(out.alpha.size(), 255);
      break;
    case AceKind::kPlanar24: DecodePlanar24(source, layout, out); break;
    case AceKind::kPlanar24Mask: DecodePlanar24Mask(source, layout, out); break;
    case AceKind::kPlanar32: DecodePlanar32(source, layout, out); break;
    case AceKind::kDxt1Opaque:
    case AceKind::kDxt1Alpha: DecodeDxt1(source, layout, out); break;
  }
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

}  // namespace pellux
