// makeace: the stand-in for MSTS's BMP-to-ACE converter that the route editor runs when
// it saves textures.
//
//   makeace in.bmp out.ace [-zlib]
//
// Reads a 24-bit BMP and writes a 24-bit planar ACE texture with its full chain of
// smaller levels, zlib-compressed with -zlib. The output appears only when it is
// complete (written to a temporary file beside it, flushed, then renamed), so the exit
// code 0 always means a whole, readable file; any other code leaves an existing file
// of that name as it was.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "tools/fixtures/images/ace_writer.h"
#include "tools/fixtures/images/bmp_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "makeace: %s\n", message.c_str());
    return kExitFailure;
}

// Written beside the target (so the rename stays on one file system) and flushed to
// disk before it takes the target's name.
bool ReplaceFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
                 std::string& error) {
    plat::OutputFile file;
    if (!file.Open(target, "makeace")) {
        error = "cannot create a file beside " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> paths;
    bool compress = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-zlib") {
            compress = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "makeace: unknown option %s\n", argv[i]);
            return kExitUsage;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: makeace in.bmp out.ace [-zlib]\n");
        return kExitUsage;
    }
    const std::filesystem::path input(paths[0]), output(paths[1]);

    fixtures::BmpPixels picture;
    std::string error;
    if (!fixtures::ReadBmp24File(input, picture, error)) return Fail(error);

    fixtures::RgbImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgb = std::move(picture.rgb);
    std::vector<std::uint8_t> ace = fixtures::EncodeAce(image, fixtures::AceLayout::Rgb24);
    if (ace.empty()) return Fail("cannot encode " + input.string() + " as an ACE texture");
    if (compress) {
        ace = fixtures::CompressAce(ace);
        if (ace.empty()) return Fail("cannot compress the texture");
    }
    if (!ReplaceFile(output, ace, error)) return Fail(error);
    return 0;
}
