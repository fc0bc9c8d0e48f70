// The converter stand-in, run as the editor runs it: a separate program with an argument
// vector, judged by its exit code and the file it leaves.
#include <zlib.h>

#include <cstring>

#include <gtest/gtest.h>

#include "texture_reader/pellux.h"
#include "tools/fixtures/images/bmp_file.h"

#include "tools_test_support.h"

namespace {

namespace fs = std::filesystem;
using tools_test::Le32;
using tools_test::ReadBytes;
using tools_test::RunProgram;
using tools_test::TempDir;

const fs::path kMakeace = PROJECT_BINARY_DIR "/tools/makeace";

fixtures::BmpPixels Picture(int w, int h) {
    fixtures::BmpPixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.rgb.push_back(std::uint8_t(x * 31 + y));
            p.rgb.push_back(std::uint8_t(y * 29 + 5));
            p.rgb.push_back(std::uint8_t((x ^ y) * 17));
        }
    return p;
}

fs::path WriteBmp(const TempDir& dir, const std::string& name, const fixtures::BmpPixels& p) {
    const fs::path path = dir / name;
    std::string error;
    EXPECT_TRUE(fixtures::WriteBmp24File(path, p, error)) << error;
    return path;
}

// Pixels through the texture library, the way the editor loads a texture.
fixtures::BmpPixels LoadThroughPellux(const fs::path& ace) {
    const int size = _AceInitLoad(ace.c_str());
    EXPECT_GT(size, 54) << ace;
    fixtures::BmpPixels out;
    if (size <= 54) return out;
    std::vector<std::uint8_t> buffer(std::size_t(size), 0);
    EXPECT_EQ(_AceLoadBitmap(ace.c_str(), buffer.data()), 1);
    std::string error;
    EXPECT_TRUE(fixtures::DecodeBmp24(buffer, out, error)) << error;
    return out;
}

bool HasLeftovers(const TempDir& dir) {
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

// The header fields and the offset table the texture reader takes the image from: the
// 24-bit planar layout, one table entry per row of every level, counted from byte 16.
TEST(Makeace, WritesPlanarAceWithFullLevelChain) {
    TempDir dir;
    const fixtures::BmpPixels picture = Picture(8, 4);
    const fs::path bmp = WriteBmp(dir, "in.bmp", picture);
    const fs::path ace = dir / "out.ace";
    const auto run = RunProgram(kMakeace, {bmp.string(), ace.string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::vector<std::uint8_t> f = ReadBytes(ace);
    ASSERT_GE(f.size(), 216u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 16), "SIMISA@@@@@@@@@@");
    EXPECT_EQ(Le32(f, 24), 8u);
    EXPECT_EQ(Le32(f, 28), 4u);
    EXPECT_EQ(Le32(f, 32), 0x0Eu);
    EXPECT_EQ(Le32(f, 36), 3u);

    // Levels 8×4, 4×2, 2×1, 1×1: 4 + 2 + 1 + 1 rows.
    const int widths[] = {8, 8, 8, 8, 4, 4, 2, 1};
    const std::size_t table = 216, entries = 8;
    ASSERT_GE(f.size(), table + 4 * entries);
    EXPECT_GE(Le32(f, table) + 16, table + 4 * entries) << "image data overlaps the table";
    for (std::size_t i = 0; i + 1 < entries; ++i)
        EXPECT_EQ(Le32(f, table + 4 * (i + 1)) - Le32(f, table + 4 * i), 3u * unsigned(widths[i]))
            << "row entry " << i;
    EXPECT_EQ(Le32(f, table + 4 * (entries - 1)) + 16 + 3, f.size()) << "last row ends the file";

    // Level 0, row by row from the top: the red, green and blue planes.
    for (int y = 0; y < 4; ++y) {
        const std::size_t row = Le32(f, table + 4 * std::size_t(y)) + 16;
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(f[row + std::size_t(c * 8 + x)],
                          picture.rgb[std::size_t(y * 8 + x) * 3 + std::size_t(c)])
                    << "x " << x << " y " << y << " channel " << c;
    }
    EXPECT_FALSE(HasLeftovers(dir));
}

// The compressed form: the expanded length at byte 8, and a zlib stream from byte 16 that
// expands to the plain file's bytes after its signature.
TEST(Makeace, ZlibOutputExpandsToThePlainFile) {
    TempDir dir;
    const fs::path bmp = WriteBmp(dir, "in.bmp", Picture(13, 7));
    ASSERT_EQ(
        RunProgram(kMakeace, {bmp.string(), (dir / "plain.ace").string()}, dir.path()).exitCode, 0);
    const auto run =
        RunProgram(kMakeace, {bmp.string(), (dir / "packed.ace").string(), "-zlib"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::vector<std::uint8_t> plain = ReadBytes(dir / "plain.ace");
    const std::vector<std::uint8_t> packed = ReadBytes(dir / "packed.ace");
    ASSERT_GT(packed.size(), 16u);
    EXPECT_NE(std::memcmp(&packed[8], "@@@@", 4), 0) << "a compressed file must not look plain";
    const uLong expandedLength = Le32(packed, 8);
    ASSERT_EQ(expandedLength, plain.size() - 16);
    std::vector<std::uint8_t> expanded(expandedLength);
    uLongf got = expandedLength;
    ASSERT_EQ(uncompress(expanded.data(), &got, &packed[16], uLong(packed.size() - 16)), Z_OK);
    ASSERT_EQ(got, expandedLength);
    EXPECT_TRUE(std::equal(expanded.begin(), expanded.end(), plain.begin() + 16));
}

// What the editor sees: the texture library reads both forms back to the same pixels.
TEST(Makeace, TextureLibraryReadsBackTheSamePixels) {
    TempDir dir;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{8, 4}, {5, 3}, {64, 64}}) {
        const fixtures::BmpPixels picture = Picture(w, h);
        const fs::path bmp = WriteBmp(dir, "in.bmp", picture);
        for (const bool zlib : {false, true}) {
            const fs::path ace = dir / "t.ace";
            std::vector<std::string> args{bmp.string(), ace.string()};
            if (zlib) args.push_back("-zlib");
            ASSERT_EQ(RunProgram(kMakeace, args, dir.path()).exitCode, 0);
            const fixtures::BmpPixels back = LoadThroughPellux(ace);
            EXPECT_EQ(back.width, w);
            EXPECT_EQ(back.height, h);
            EXPECT_EQ(back.rgb, picture.rgb) << w << "x" << h << (zlib ? " -zlib" : " plain");
        }
    }
}

// A failed run exits non-zero with a message, creates no output and leaves no temporary
// file; an output that existed before stays as it was.
TEST(Makeace, BadInputLeavesNoOutput) {
    TempDir dir;
    const std::vector<std::uint8_t> good = fixtures::EncodeBmp24(Picture(6, 6));
    std::vector<std::uint8_t> eightBit = good;
    eightBit[28] = 8;
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 80);
    tools_test::WriteBytes(dir / "eight.bmp", eightBit);
    tools_test::WriteBytes(dir / "cut.bmp", truncated);
    tools_test::WriteBytes(dir / "good.bmp", good);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string out = (dir / "out.ace").string();
    const std::vector<Case> cases = {
        {{(dir / "missing.bmp").string(), out}, "missing.bmp"},
        {{(dir / "eight.bmp").string(), out}, "24-bit"},
        {{(dir / "cut.bmp").string(), out, "-zlib"}, "truncated"},
        {{(dir / "good.bmp").string(), (dir / "no-such-folder" / "out.ace").string()}, "cannot"},
        {{(dir / "good.bmp").string()}, "usage"},
        {{(dir / "good.bmp").string(), out, "-fast"}, "unknown option"},
        {{}, "usage"},
    };
    for (const Case& c : cases) {
        const auto run = RunProgram(kMakeace, c.args, dir.path());
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_NE(run.exitCode, -1) << "makeace did not run: " << kMakeace;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(out)) << c.message;
        EXPECT_FALSE(HasLeftovers(dir)) << c.message;
    }

    tools_test::WriteBytes(dir / "out.ace", {1, 2, 3});
    EXPECT_NE(RunProgram(kMakeace, {(dir / "eight.bmp").string(), out}, dir.path()).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "out.ace"), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
