#include "core/files/OwnerOnly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void make(const fs::path& path, mode_t mode)
{
    std::ofstream(path) << "x";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(OwnerOnly, NarrowsWhatThisUserOwnsAndLeavesLinksAndOthersAlone)
{
    char base[] = "/tmp/pelimo-owner-only-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const fs::path root = fs::path(base) / "Pelimo";
    const fs::path outside = fs::path(base) / "outside.txt";
    fs::create_directories(root / "Attachments" / "deep");
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "Attachments").c_str(), 0775);
    make(root / "Pelimo.conf", 0644);
    make(root / "pelimo-inbox.sqlite-wal", 0664);
    make(root / "run.sh", 0755);
    make(root / "already", 0600);
    make(root / "Attachments" / "deep" / "image", 0644);
    make(outside, 0644);
    fs::create_symlink(outside, root / "link");
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        make(root / "theirs", 0644);
        ASSERT_EQ(::chown((root / "theirs").c_str(), 4242, 4242), 0);
    }

    EXPECT_EQ(OwnerOnly::restrict(root), 7u);

    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(root / "Attachments"), 0700u);
    EXPECT_EQ(modeOf(root / "Attachments" / "deep"), 0700u);
    EXPECT_EQ(modeOf(root / "Pelimo.conf"), 0600u);
    EXPECT_EQ(modeOf(root / "pelimo-inbox.sqlite-wal"), 0600u);
    EXPECT_EQ(modeOf(root / "run.sh"), 0700u);
    EXPECT_EQ(modeOf(root / "already"), 0600u);
    EXPECT_EQ(modeOf(root / "Attachments" / "deep" / "image"), 0600u);
    EXPECT_EQ(modeOf(outside), 0644u); // a link's target is not the application's
    if (privileged) {
        EXPECT_EQ(modeOf(root / "theirs"), 0644u);
    }
    // Once narrowed, nothing is left to do.
    EXPECT_EQ(OwnerOnly::restrict(root), 0u);
    fs::remove_all(base);
}

} // namespace
} // namespace pelimo
