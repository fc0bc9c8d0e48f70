// A picture file as Pillow (the Debian interpreter's python3-pil), an independent
// decoder, reads it, to compare the programs' own reading and writing against.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

namespace test_support {

// Its size, mode and RGB bytes, top row first; width 0 when Pillow could not read it.
struct PillowPicture {
    int width = 0, height = 0;
    std::string mode;
    std::vector<std::uint8_t> rgb;
};

inline std::string PillowPython() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline PillowPicture ReadWithPillow(const std::filesystem::path& file) {
    const std::filesystem::path script = file.string() + ".py";
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image\n"
                             "im = Image.open(sys.argv[1])\n"
                             "mode = im.mode\n"
                             "im = im.convert('RGB')\n"
                             "sys.stdout.write('%s %d %d\\n' % (mode, im.size[0], im.size[1]))\n"
                             "sys.stdout.flush()\n"
                             "sys.stdout.buffer.write(im.tobytes())\n";
    PillowPicture picture;
    const std::string command =
        PillowPython() + " '" + script.string() + "' '" + file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return picture;
    std::string out;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
    const std::size_t eol = out.find('\n');
    char mode[16] = {};
    int w = 0, h = 0;
    if (eol == std::string::npos ||
        std::sscanf(out.substr(0, eol).c_str(), "%15s %d %d", mode, &w, &h) != 3)
        return picture;
    picture.mode = mode;
    picture.width = w;
    picture.height = h;
    picture.rgb.assign(out.begin() + std::ptrdiff_t(eol + 1), out.end());
    return picture;
}

// The buffer's pixels as RGB bytes, top row first.
inline std::vector<std::uint8_t> RgbBytes(const plat::PixelBuffer& b) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const plat::Colour c = b.GetPixel(x, y);
            out.insert(out.end(), {plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)});
        }
    return out;
}

}  // namespace test_support
