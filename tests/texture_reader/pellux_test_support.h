// Shared helpers of the texture reader tests: a temporary folder, generated pictures whose
// decoded form is known exactly, and an independent image reader (Pillow).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "texture_reader/ace_image.h"
#include "tools/fixtures/images/ace_writer.h"

namespace pellux_test {

namespace fs = std::filesystem;
using fixtures::AceLayout;
using fixtures::AceLevels;
using fixtures::RgbImage;

using TempDir = test_support::TempFolder;

inline bool IsDxt(AceLayout layout) {
    return layout == AceLayout::Dxt1 || layout == AceLayout::Dxt1Alpha;
}

// A picture that each layout stores without loss. For DXT1 every 4 × 4 block holds at most
// two colours, all exact in 5-6-5 bits and never the bright-green key; with alpha, a
// scattered set of pixels is transparent.
inline RgbImage MakePicture(int w, int h, AceLayout layout) {
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    image.alpha.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * w + x;
            std::uint8_t* rgb = &image.rgb[p * 3];
            if (IsDxt(layout)) {
                const int bx = x / 4, by = y / 4, pick = (x * 3 + y * 5 + bx) % 3 == 0 ? 1 : 0;
                rgb[0] = static_cast<std::uint8_t>(((bx * 37 + by * 11 + pick * 9) % 32) << 3);
                rgb[1] = static_cast<std::uint8_t>(((bx * 13 + by * 29 + pick * 21) % 64) << 2);
                rgb[2] = static_cast<std::uint8_t>(((bx * 7 + by * 17 + pick * 5) % 31 + 1) << 3);
                image.alpha[p] = layout == AceLayout::Dxt1Alpha && (x + 2 * y) % 7 == 0 ? 0 : 255;
            } else {
                rgb[0] = static_cast<std::uint8_t>(x * 7 + y * 13);
                rgb[1] = static_cast<std::uint8_t>(x * 3 + y * 29 + 71);
                rgb[2] = static_cast<std::uint8_t>(x * 11 + y * 5 + 142);
                image.alpha[p] = static_cast<std::uint8_t>(x * 37 + y * 19);
            }
        }
    }
    return image;
}

// What the reader must give for a picture made by MakePicture.
inline pellux::AceImage Expected(const RgbImage& picture, AceLayout layout) {
    pellux::AceImage e;
    e.width = picture.width;
    e.height = picture.height;
    e.rgb = picture.rgb;
    e.alpha = picture.alpha;
    for (std::size_t p = 0; p < e.alpha.size(); ++p) {
        switch (layout) {
        case AceLayout::Rgb24:
        case AceLayout::Dxt1:
            e.alpha[p] = 255;
            break;
        case AceLayout::Rgb24Mask:
            e.alpha[p] = e.alpha[p] >= 128 ? 255 : 0;
            break;
        case AceLayout::Rgba32:
            break;
        case AceLayout::Dxt1Alpha:
            if (e.alpha[p] == 0) e.rgb[p * 3] = e.rgb[p * 3 + 1] = e.rgb[p * 3 + 2] = 0;
            break;
        }
    }
    return e;
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture as Pillow reads it: mode ("RGB", "RGBA", "L"), size and pixels top row first.
struct PillowImage {
    std::string mode;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

// The Debian interpreter, where python3-pil installs; another python3 may lack Pillow.
inline std::string PillowPython() {
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool PillowAvailable() {
    return std::system((PillowPython() + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0;
}

inline PillowImage ReadWithPillow(const fs::path& file) {
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "if im.mode == 'P': im = im.convert('L')\n"
        "sys.stdout.write('%s %d %d\\n' % (im.mode, im.size[0], im.size[1]))\n"
        "sys.stdout.flush()\n"
        "sys.stdout.buffer.write(im.tobytes())\n";
    const fs::path scriptFile = file.string() + ".read.py";
    std::ofstream(scriptFile) << script;
    const std::string command =
        PillowPython() + " '" + scriptFile.string() + "' '" + file.string() + "'";
    PillowImage image;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return image;
    std::string out;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
    fs::remove(scriptFile);
    const std::size_t eol = out.find('\n');
    char mode[16] = {};
    if (eol == std::string::npos || std::sscanf(out.substr(0, eol).c_str(), "%15s %d %d", mode,
                                                &image.width, &image.height) < 3) {
        return image;
    }
    image.mode = mode;
    image.bytes.assign(out.begin() + static_cast<std::ptrdiff_t>(eol + 1), out.end());
    return image;
}

}  // namespace pellux_test
