// The nine C entry points. They hold the exports' state: the packed-bitmap size last
// announced for each path, and the format of the last decode. (The decoder keeps its
// buffers and the last expanded file, so that the editor's two calls expand once.)
#include <cstring>
#include <string>
#include <unordered_map>

#include "texture_reader/ace_image.h"
#include "texture_reader/bitmap_output.h"
#include "texture_reader/pellux.h"
#include "texture_reader/tga_output.h"

namespace {

using pellux::AceImage;

struct LastDecodeFormat {
    bool valid = false;
    int width = 0;
    int height = 0;
    int bits = 24;
};

LastDecodeFormat lastDecode;

// Sizes handed out by _AceInitLoad; _AceLoadBitmap never writes more than this.
std::unordered_map<std::string, std::size_t> announcedSizes;
constexpr std::size_t kMaxAnnounced = 4096;

constexpr std::size_t kInfoBlockBytes = 1024;
constexpr std::size_t kDescriptionBytes = 860;

bool Decode(const char* acePath, AceImage& image) {
    if (acePath == nullptr || !pellux::AceDecodeToPixels(acePath, image)) return false;
    lastDecode = {true, image.width, image.height, pellux::OutputBits(image.kind)};
    return true;
}

// No exception may cross into a C caller.
template <typename Fn>
int Guarded(Fn&& fn) noexcept {
    try {
        return fn() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void PutLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

int AceToTga(const char* acePath, const char* tgaPath, bool square) {
    return Guarded([&] {
        AceImage image;
        return tgaPath != nullptr && Decode(acePath, image) &&
               pellux::WriteTga(image, lastDecode.bits, square, tgaPath);
    });
}

int BmpsToTga(const char* colourPath, const char* alphaPath, const char* tgaPath, bool square) {
    return Guarded([&] {
        AceImage image;
        if (colourPath == nullptr || alphaPath == nullptr || tgaPath == nullptr ||
            !pellux::ReadBmpPair(colourPath, alphaPath, image)) {
            return false;
        }
        const bool sameSize = lastDecode.valid && lastDecode.width == image.width &&
                              lastDecode.height == image.height;
        return pellux::WriteTga(image, sameSize ? lastDecode.bits : 32, square, tgaPath);
    });
}

}  // namespace

extern "C" {

int _AceInitLoad(const char* acePath) {
    try {
        pellux::AceLayout layout;
        if (acePath == nullptr || !pellux::AceReadHeader(acePath, layout)) return 0;
        const std::size_t size = pellux::PackedDibSize(layout.width, layout.height);
        if (announcedSizes.size() >= kMaxAnnounced) announcedSizes.clear();
        announcedSizes[acePath] = size;
        return static_cast<int>(size);  // at most about 12 MiB (ace_limits.h)
    } catch (...) {
        return 0;
    }
}

int _AceLoadBitmap(const char* acePath, void* buffer) {
    return Guarded([&] {
        if (acePath == nullptr || buffer == nullptr) return false;
        const auto announced = announcedSizes.find(acePath);
        if (announced == announcedSizes.end()) return false;
        // The file may have changed, or failed to expand, since its size was announced: a
        // picture of another size is not written.
        pellux::AceLayout layout;
        if (!pellux::AceDecodeToPackedDib(acePath, announced->second,
                                          static_cast<std::uint8_t*>(buffer), layout)) {
            return false;
        }
        lastDecode = {true, layout.width, layout.height, pellux::OutputBits(layout.kind)};
        // The white stand-in of a file that could not be read is in the buffer for a
        // caller that draws whatever it gets, but it is not the file's picture: a caller
        // that took it for one would show it, or save a paste into it over the texture.
        return layout.kind != pellux::AceKind::kUnreadable;
    });
}

int _AceToBmp(const char* acePath, const char* bmpPath) {
    return Guarded([&] {
        AceImage image;
        return bmpPath != nullptr && Decode(acePath, image) &&
               pellux::WriteColourBmp(image, bmpPath);
    });
}

int _AceToBmps(const char* acePath, const char* colourBmpPath, const char* alphaBmpPath) {
    return Guarded([&] {
        AceImage image;
        return colourBmpPath != nullptr && alphaBmpPath != nullptr && Decode(acePath, image) &&
               pellux::WriteBmpPair(image, colourBmpPath, alphaBmpPath);
    });
}

int _AceToTga(const char* acePath, const char* tgaPath) {
    return AceToTga(acePath, tgaPath, false);
}

int _AceToTgaSquare(const char* acePath, const char* tgaPath) {
    return AceToTga(acePath, tgaPath, true);
}

int _BmpsToTga(const char* colourBmpPath, const char* alphaBmpPath, const char* tgaPath) {
    return BmpsToTga(colourBmpPath, alphaBmpPath, tgaPath, false);
}

int _BmpsToTgaSquare(const char* colourBmpPath, const char* alphaBmpPath, const char* tgaPath) {
    return BmpsToTga(colourBmpPath, alphaBmpPath, tgaPath, true);
}

int _CheckAce(const char* acePath, void* infoBlock) {
    return Guarded([&] {
        AceImage image;
        if (infoBlock == nullptr || !Decode(acePath, image)) return false;
        auto* block = static_cast<unsigned char*>(infoBlock);
        std::memset(block, 0, kInfoBlockBytes);
        PutLe32(block, static_cast<std::uint32_t>(image.width));
        PutLe32(block + 4, static_cast<std::uint32_t>(image.height));
        PutLe32(block + 8, 24);
        const std::size_t n = std::min(image.description.size(), kDescriptionBytes - 1);
        std::memcpy(block + 20, image.description.data(), n);
        return true;
    });
}

}  // extern "C"
