#include "core/files/WholeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

namespace fs = std::filesystem;
using Outcome = WholeFile::Read::Outcome;
using Step = WholeFile::WriteFailure::Step;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pelimo-wholefile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Everything in the folder: a failed replace leaves no temporary file behind.
    std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }

    fs::path folder;
};

TEST_F(WholeFileTest, ReadsOnlyARegularFileWithinTheLimit)
{
    put(folder / "small", "abc");
    put(folder / "large", std::string(11, 'x'));
    fs::create_symlink(folder / "small", folder / "link");
    fs::create_directory(folder / "folder");

    const struct {
        const char* name;
        Outcome outcome;
        std::string bytes;
    } cases[] = {
        {"small", Outcome::found, "abc"},
        {"missing", Outcome::absent, ""},
        {"large", Outcome::notRegularOrTooLarge, ""}, // over the limit of 10
        {"link", Outcome::cannotOpen, ""}, // never through a symbolic link
        {"folder", Outcome::notRegularOrTooLarge, ""},
    };
    for (const auto& c : cases) {
        const WholeFile::Read read = WholeFile::read(folder / c.name, 10);
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
    }
    EXPECT_EQ(WholeFile::read(folder / "link", 10).error, ELOOP);
}

TEST_F(WholeFileTest, ReplacesTheFileWithTheModeAskedFor)
{
    const fs::path path = folder / "list";
    put(path, "old");
    std::string seenBeforeReplace;
    const auto failure = WholeFile::replace(path, "new contents", 0600, [&] { seenBeforeReplace = contents(path); });
    ASSERT_FALSE(failure);
    EXPECT_EQ(seenBeforeReplace, "old"); // the old file stays until the one rename
    EXPECT_EQ(contents(path), "new contents");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), 1u);

    ASSERT_FALSE(WholeFile::replace(folder / "entry.desktop", "[Desktop Entry]\n", 0644));
    ASSERT_EQ(::stat((folder / "entry.desktop").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(WholeFileTest, AFailedReplaceLeavesTheOldFileAndNoTemporaryOne)
{
    // A folder where nothing can be created.
    const auto missing = WholeFile::replace(folder / "absent" / "file", "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->step, Step::create);
    EXPECT_EQ(missing->error, ENOENT);

    // A folder in the way of the rename.
    fs::create_directory(folder / "taken");
    put(folder / "taken" / "inside", "kept");
    const auto blocked = WholeFile::replace(folder / "taken", "x");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->step, Step::replace);
    EXPECT_EQ(contents(folder / "taken" / "inside"), "kept");
    EXPECT_EQ(entries(), 1u);
}

} // namespace
} // namespace pelimo
