// libFuzzer target over the two exports that turn a BMP pair into a TGA (_BmpsToTga,
// _BmpsToTgaSquare): the input is split into a colour BMP and a grey one (its first two
// bytes give the colour file's length). Sanitizers catch reads outside the files; the
// checks catch a TGA whose size disagrees with the picture the colour header describes,
// and a scratch file left in the temporary folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/fuzz_files.h"
#include "texture_reader/pellux.h"

using fuzz_support::Check;

namespace {

std::int64_t Le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (std::uint32_t(p[3]) << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile colour, grey;
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("bmp_pair_fuzz");
    if (size < 2) return 0;
    std::size_t split = std::size_t(data[0]) | (std::size_t(data[1]) << 8);
    data += 2;
    size -= 2;
    if (split > size) split = size;
    const std::string colourPath = colour.Write(data, split);
    const std::string greyPath = grey.Write(data + split, size - split);

    const std::filesystem::path tga = scratch.path() / "out.tga";
    const std::filesystem::path square = scratch.path() / "square.tga";
    const bool plain = _BmpsToTga(colourPath.c_str(), greyPath.c_str(), tga.c_str()) == 1;
    const bool onCanvas =
        _BmpsToTgaSquare(colourPath.c_str(), greyPath.c_str(), square.c_str()) == 1;
    if (plain) {
        // Nothing was decoded in this process: the TGA has 32 bits, width x height pixels.
        Check(split >= 54);
        const std::int64_t w = Le32(data + 18), h = Le32(data + 22);
        Check(w > 0 && h > 0 && w * h <= 2048 * 2048);
        Check(std::int64_t(std::filesystem::file_size(tga)) == 18 + w * h * 4);
        if (onCanvas) {
            std::int64_t side = 64;
            while (side < w || side < h) side *= 2;
            Check(side <= 2048);
            Check(std::int64_t(std::filesystem::file_size(square)) == 18 + side * side * 4);
        }
    } else {
        Check(!onCanvas);
    }
    scratch.Clear();
    temp.Check();
    return 0;
}
