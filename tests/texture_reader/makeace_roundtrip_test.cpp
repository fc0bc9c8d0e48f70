// The converter stand-in and the reader agree: BMP → ACE → BMP gives the same pixels.
#include <string>

#include <gtest/gtest.h>

#include "texture_reader/pellux.h"
#include "tools/fixtures/images/bmp_file.h"

#include "pellux_test_support.h"

namespace pellux_test {
namespace {

// Needs the makeace tool already built; the test is skipped, not failed, when its binary is
// absent.
TEST(MakeaceRoundTrip, BmpToAceToBmpKeepsThePixels) {
    const fs::path makeace = PROJECT_BINARY_DIR "/tools/makeace";
    if (!fs::exists(makeace)) GTEST_SKIP() << "build the makeace target first";
    TempDir dir;
    // The sizes cover an odd width (37 and 300 pixels, whose 24-bit rows need padding in a BMP), a
    // single pixel and a square, with two of them also taking the -zlib flag.
    for (const auto& [w, h, zlib] :
         {std::tuple{37, 21, false}, {64, 64, true}, {1, 1, true}, {300, 7, false}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << (zlib ? " -zlib" : ""));
        fixtures::BmpPixels in;
        in.width = w;
        in.height = h;
        in.rgb = MakePicture(w, h, AceLayout::Rgb24).rgb;
        const fs::path bmp = dir / "in.bmp", ace = dir / "out.ace", back = dir / "back.bmp";
        std::string error;
        ASSERT_TRUE(fixtures::WriteBmp24File(bmp, in, error)) << error;
        // Both paths are wrapped in single quotes so the shell keeps any spaces in them; the flag
        // is appended only when zlib is set.
        const std::string command = std::string("'").append(makeace.string()) + "' '" +
                                    bmp.string() + "' '" + ace.string() + "'" +
                                    (zlib ? " -zlib" : "");
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_EQ(_AceToBmp(ace.c_str(), back.c_str()), 1);
        fixtures::BmpPixels out;
        ASSERT_TRUE(fixtures::ReadBmp24File(back, out, error)) << error;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_TRUE(out.rgb == in.rgb);
        unsigned char info[1024];
        // The check writes a text at offset 20 of info; for 37 x 21 uncompressed it must read "ACE
        // : 37x21 24 bit".
        ASSERT_EQ(_CheckAce(ace.c_str(), info), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 20)),
                  "ACE : " + std::to_string(w) + "x" + std::to_string(h) + " 24 bit" +
                      (zlib ? " (Compressed)" : ""));
    }
}

}  // namespace
}  // namespace pellux_test
