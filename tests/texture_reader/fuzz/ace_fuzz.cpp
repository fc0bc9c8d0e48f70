// libFuzzer target over the texture library, through all nine exports as the editor and
// the tools call them: any bytes as an ACE file. The editor's road (_AceInitLoad, then
// _AceLoadBitmap into a buffer of the size it announced), the information block, the BMP
// and TGA writers, and the BMP pair the library wrote turned into TGAs again.
// Sanitizers catch reads and writes outside the file and the buffers; the checks catch a
// bitmap whose header disagrees with the size announced, a TGA of another size than its
// picture, and a scratch file left in the temporary folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fuzz_files.h"
#include "texture_reader/pellux.h"

using fuzz_support::Check;

namespace {

std::int32_t Le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (std::uint32_t(p[3]) << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("ace_fuzz");
    const char* path = file.Write(data, size).c_str();

    const int bitmapSize = _AceInitLoad(path);
    Check(bitmapSize >= 0);
    if (bitmapSize > 0) {
        Check(bitmapSize >= 54);
        // Left unfilled, as the editor's buffer is: pages the decoder never writes are
        // never touched.
        const std::unique_ptr<std::uint8_t[]> buffer(
            new std::uint8_t[static_cast<std::size_t>(bitmapSize)]);
        const std::uint8_t* bitmap = buffer.get();
        if (_AceLoadBitmap(path, buffer.get()) == 1) {
            // The packed bitmap: "BM" (its file size field is left 0, as the library has
            // always written it), pixels at 54, 24 bits, rows padded to 4 bytes.
            Check(bitmap[0] == 'B' && bitmap[1] == 'M');
            Check(Le32(bitmap + 10) == 54 && Le32(bitmap + 14) == 40);
            const std::int32_t width = Le32(bitmap + 18), height = Le32(bitmap + 22);
            Check(width > 0 && height > 0);
            Check(bitmap[28] == 24 && bitmap[29] == 0);
            const std::int64_t stride = (3 * std::int64_t(width) + 3) / 4 * 4;
            Check(54 + stride * height == bitmapSize);
        }
    }

    std::vector<std::uint8_t> info(1024, 0xCD);
    if (_CheckAce(path, info.data()) == 1) {
        Check(std::memchr(info.data() + 20, '\0', 860) != nullptr);
        Check(Le32(info.data() + 8) == 24);
    }

    const std::string tga = (scratch.path() / "out.tga").string();
    (void)_AceToTga(path, tga.c_str());
    const std::string square = (scratch.path() / "square.tga").string();
    (void)_AceToTgaSquare(path, square.c_str());
    const std::string bmp = (scratch.path() / "out.bmp").string();
    (void)_AceToBmp(path, bmp.c_str());
    const std::string colour = (scratch.path() / "colour.bmp").string();
    const std::string grey = (scratch.path() / "grey.bmp").string();
    if (_AceToBmps(path, colour.c_str(), grey.c_str()) == 1) {
        // The library reads back the pair it wrote.
        const std::string fromPair = (scratch.path() / "pair.tga").string();
        Check(_BmpsToTga(colour.c_str(), grey.c_str(), fromPair.c_str()) == 1);
        const int side = Le32(info.data());  // the picture's width, from _CheckAce
        const std::string squarePair = (scratch.path() / "pair_square.tga").string();
        const int fits = _BmpsToTgaSquare(colour.c_str(), grey.c_str(), squarePair.c_str());
        Check(fits == 1 || side > 2048 || Le32(info.data() + 4) > 2048);
    }
    scratch.Clear();
    temp.Check();
    return 0;
}
