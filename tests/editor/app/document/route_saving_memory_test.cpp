// An allocation that fails while the save builds a texture's picture file is reported
// with the save's own message; nothing escapes, and the texture stays marked.
#include <gtest/gtest.h>

#include "doc_test_support.h"
#include "support/allocation_watch.h"

namespace doc_test {
namespace {

using test_support::FailLargeAllocations;

TEST(SaveRouteEdits, AnAllocationFailureIsReportedAsTheMemoryAllocationError) {
    test_support::TempFolder dir("doc_save_memory");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    d.app().settings.tempBaseDirectory = (dir / "work").string();
    fs::create_directories(dir / "work");
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    CTextureRecord* r = d.doc.textures.FindTexture(inst.textures.at(0));
    ASSERT_TRUE(r);
    // A 512 x 256 picture: its BMP file takes 384 KiB in one piece.
    plat::PixelBuffer picture(512, 256);
    picture.Fill(plat::Rgb(10, 200, 30));
    ASSERT_TRUE(SetTextureBitmap(0, 0, 512, 256, picture, *r, kSeasonSummer));
    d.doc.SetModified(true);
    d.prompter.ExpectMessage(plat::Answer::Ok);
    bool saved = true;
    {
        FailLargeAllocations failing(300 * 1024);
        EXPECT_NO_THROW(saved = d.doc.SaveRouteEdits());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(d.prompter.MessageTexts(),
              std::vector<std::string>{"Error saving textures - memory allocation error."});
    EXPECT_TRUE(d.converter.Calls().empty());
    EXPECT_EQ(r->status[kSeasonSummer], kTextureLoadedChanged) << "kept for the next save";
    EXPECT_TRUE(d.doc.IsModified());

    // With memory again the next save writes it.
    EXPECT_TRUE(d.doc.SaveRouteEdits());
    EXPECT_EQ(d.converter.Calls().size(), 1u);
}

}  // namespace
}  // namespace doc_test
