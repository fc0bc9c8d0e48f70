// Input files are opened only when they are regular files: a FIFO named like an input
// would otherwise block the open until some writer appears.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
Stream Open(const std::filesystem::path& p) {
    return Stream(plat::OpenRegularFileForReading(p), &std::fclose);
}

TEST(OpenRegularFileForReading, OpensFilesAndLinksToThemAndReadsThemWhole) {
    test_support::TempFolder tmp("regular_open");
    const auto file = tmp.Write("a.rvk", "RAVOK");
    std::filesystem::create_symlink(file, tmp / "link.rvk");
    for (const auto& p : {file, tmp / "link.rvk"}) {
        Stream s = Open(p);
        ASSERT_TRUE(s) << p;
        char buf[8] = {};
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, s.get()), 5u);
        EXPECT_STREQ(buf, "RAVOK");
    }
}

TEST(OpenRegularFileForReading, RefusesPipesFoldersDevicesAndMissingFilesAtOnce) {
    test_support::TempFolder tmp("regular_open");
    const auto fifo = tmp / "N45W122.hgt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, tmp / "to_fifo.tif");
    std::filesystem::create_directory(tmp / "folder.rvk");
    // Each of these returns at once; before, the FIFO held the caller forever.
    for (const auto& p : {fifo, tmp / "to_fifo.tif", tmp / "folder.rvk",
                          std::filesystem::path("/dev/null"), tmp / "missing.rvk"})
        EXPECT_FALSE(Open(p)) << p;
}

// Why a file cannot be read, in the system's words, for a message that names the cause
// before a reader blames the contents; nothing for a file that opens.
TEST(WhyFileCannotBeRead, GivesTheSystemsReasonOrNothing) {
    test_support::TempFolder tmp("regular_why");
    const auto file = tmp.Write("a.hgt", "x");
    std::filesystem::create_symlink(file, tmp / "link.hgt");
    std::filesystem::create_symlink(tmp / "gone.hgt", tmp / "dangling.hgt");
    ASSERT_EQ(::mkfifo((tmp / "pipe.hgt").c_str(), 0600), 0);
    std::filesystem::create_directory(tmp / "folder.hgt");
    const auto unreadable = tmp.Write("secret.hgt", "x");
    ::chmod(unreadable.c_str(), 0);
    const bool root = ::geteuid() == 0;  // whom permissions do not stop
    const struct {
        std::filesystem::path path;
        std::optional<std::string> why;
    } cases[] = {
        {file, std::nullopt},
        {tmp / "link.hgt", std::nullopt},
        {tmp / "nothere.hgt", "No such file or directory"},
        {tmp / "nowhere" / "nothere.hgt", "No such file or directory"},
        {tmp / "a.hgt" / "below.hgt", "Not a directory"},
        {tmp / "dangling.hgt", "No such file or directory"},
        {tmp / "folder.hgt", "Is a directory"},
        {tmp / "pipe.hgt", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {unreadable, root ? std::nullopt : std::optional<std::string>("Permission denied")},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::WhyFileCannotBeRead(c.path), c.why) << c.path;
}

// The descriptor form refuses the same names and closes what no library took over.
TEST(RegularFileDescriptor, OpensOnlyRegularFilesAndClosesUnlessReleased) {
    test_support::TempFolder tmp("regular_fd");
    const auto file = tmp.Write("a.tif", "II*");
    const auto fifo = tmp / "b.tif";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(tmp / "folder.tif");
    for (const auto& p :
         {fifo, tmp / "folder.tif", std::filesystem::path("/dev/null"), tmp / "missing.tif"})
        EXPECT_FALSE(plat::RegularFileDescriptor::Open(p)) << p;

    int kept = -1;
    {
        auto fd = plat::RegularFileDescriptor::Open(file);
        ASSERT_TRUE(fd);
        char buf[4] = {};
        EXPECT_EQ(::read(fd->Get(), buf, sizeof buf), 3);
        EXPECT_STREQ(buf, "II*");
        kept = fd->Get();
    }
    EXPECT_EQ(::fcntl(kept, F_GETFD), -1) << "closed when it went";

    auto fd = plat::RegularFileDescriptor::Open(file);
    ASSERT_TRUE(fd);
    const int released = fd->Release();
    fd.reset();
    EXPECT_NE(::fcntl(released, F_GETFD), -1) << "released, so left open";
    ::close(released);
}

}  // namespace
