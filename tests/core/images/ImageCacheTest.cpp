#include "core/images/ImageCache.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

namespace pelimo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeRaw(const fs::path &path, std::size_t size)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

std::set<std::string> entryNames(const fs::path &dir)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class ImageCacheTest : public ::testing::Test
{
protected:
    test::TempDir temp;
    fs::path dir = temp.path() / "Pelimo" / "Attachments";
    ImageCache cache{dir};

    // A cached file of the given size whose modification time is `age` before a fixed moment.
    fs::path addFile(const std::string &stem, std::size_t size, std::chrono::seconds age)
    {
        const fs::path path = dir / (stem + ".jpg");
        writeRaw(path, size);
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }
};

TEST_F(ImageCacheTest, CreatesItsDirectoryAndWritesWholeFiles)
{
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(cache.containsFile("m1"));

    cache.writeFile("first", "m1");
    EXPECT_TRUE(cache.containsFile("m1"));
    EXPECT_EQ(cache.makeFilePath("m1"), dir / "m1.jpg");
    EXPECT_EQ(readFile(dir / "m1.jpg"), "first");

    cache.writeFile("second, longer", "m1");
    EXPECT_EQ(readFile(dir / "m1.jpg"), "second, longer");
    // No temporary file is left beside it.
    EXPECT_EQ(entryNames(dir), std::set<std::string>{"m1.jpg"});
}

TEST_F(ImageCacheTest, CopiesAddressTheSameFiles)
{
    cache.writeFile("x", "shared");
    const ImageCache copy = cache;
    EXPECT_TRUE(copy.containsFile("shared"));
    EXPECT_TRUE(ImageCache(dir).containsFile("shared"));
}

TEST_F(ImageCacheTest, WriteFailureIsThrownAndLeavesNothing)
{
    // The cache directory's place is taken by a file, so it cannot exist.
    const fs::path blocked = temp.path() / "blocked";
    writeRaw(blocked, 1);
    const ImageCache broken(blocked / "Attachments");
    EXPECT_THROW(broken.writeFile("data", "m1"), ImageCacheError);
    EXPECT_FALSE(broken.containsFile("m1"));
    EXPECT_TRUE(broken.listFiles().empty());
    EXPECT_EQ(broken.computeTotalSize(), 0u);
}

TEST_F(ImageCacheTest, FileNamesOfPlainIdsAndHostileIds)
{
    struct Case {
        std::string id;
        bool plain;
    };
    const Case cases[] = {
        {"01HZX3K9-abc_DEF", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../../etc/passwd", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {"id with space", false},
        {"m1.jpg", false},
        {std::string("nul\0byte", 8), false},
        {"메시지", false},
        {"~", false},
        {"-rf", true}, // a plain token; paths are never handed to a shell
    };
    const std::regex hashed("sha256\\.[0-9a-f]{64}\\.jpg");
    std::set<fs::path> seen;
    for (const Case &c : cases) {
        const fs::path path = cache.makeFilePath(c.id);
        EXPECT_EQ(path.parent_path(), dir) << c.id;
        const std::string name = path.filename().string();
        if (c.plain)
            EXPECT_EQ(name, c.id + ".jpg");
        else
            EXPECT_TRUE(std::regex_match(name, hashed)) << c.id << " -> " << name;
        EXPECT_TRUE(seen.insert(path).second) << "two ids share " << name;

        cache.writeFile("img", c.id);
        EXPECT_TRUE(cache.containsFile(c.id)) << c.id;
    }
    // Every write stayed inside the directory.
    EXPECT_EQ(entryNames(dir).size(), std::size(cases));
    EXPECT_EQ(entryNames(temp.path()), std::set<std::string>{"Pelimo"});
}

TEST_F(ImageCacheTest, RemoveFilesIgnoresMissingOnes)
{
    cache.writeFile("a", "a");
    cache.writeFile("b", "b");
    cache.writeFile("h", "bad/id");
    cache.removeFiles({"a", "missing", "bad/id", ""});
    EXPECT_FALSE(cache.containsFile("a"));
    EXPECT_FALSE(cache.containsFile("bad/id"));
    EXPECT_TRUE(cache.containsFile("b"));
}

TEST_F(ImageCacheTest, ListsOnlyLowerCaseJpgEntries)
{
    cache.writeFile("1234", "kept");
    writeRaw(dir / "upper.JPG", 10);
    writeRaw(dir / "photo.png", 10);
    writeRaw(dir / "photo.jpeg", 10);
    writeRaw(dir / ".m2.jpg.Ab12Cd", 10); // an interrupted write
    writeRaw(dir / ".hidden.jpg", 3);

    std::set<std::string> listed;
    for (const CachedFile &file : cache.listFiles())
        listed.insert(file.path.filename().string());
    EXPECT_EQ(listed, (std::set<std::string>{"kept.jpg", ".hidden.jpg"}));
    EXPECT_EQ(cache.computeTotalSize(), 7u);

    cache.removeOrphans({});
    EXPECT_EQ(entryNames(dir), (std::set<std::string>{"upper.JPG", "photo.png", "photo.jpeg", ".m2.jpg.Ab12Cd"}));
}

TEST_F(ImageCacheTest, RemoveOrphansKeepsFilesOfKnownMessagesIncludingHashedIds)
{
    for (const char *id : {"keep", "drop", "keep/hashed", "drop/hashed"})
        cache.writeFile("x", id);
    cache.removeOrphans({"keep", "keep/hashed", "never-cached"});
    EXPECT_TRUE(cache.containsFile("keep"));
    EXPECT_TRUE(cache.containsFile("keep/hashed"));
    EXPECT_FALSE(cache.containsFile("drop"));
    EXPECT_FALSE(cache.containsFile("drop/hashed"));
}

TEST_F(ImageCacheTest, RemoveOrphansAsksOnlyAboutTheMessagesThatHaveFiles)
{
    using Asked = std::optional<std::vector<std::string>>;
    struct Case {
        const char *name;
        std::vector<std::string> cached;
        Asked asked; // sorted; none: every live message was asked for
        std::set<std::string> survivors;
    };
    const std::set<std::string> live = {"keep", "keep/hashed", "never-cached"};
    const Case cases[] = {
        {"plain names", {"keep", "drop"}, Asked(std::vector<std::string>{"drop", "keep"}), {"keep"}},
        {"a hashed name among them", {"keep", "drop", "keep/hashed", "drop/hashed"}, std::nullopt, {"keep", "keep/hashed"}},
        {"no files", {}, Asked(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cache.removeAllFiles();
        for (const std::string &id : c.cached)
            cache.writeFile("x", id);
        bool called = false;
        Asked asked;
        cache.removeOrphanedFiles([&](const Asked &ids) {
            called = true;
            asked = ids;
            if (asked)
                std::sort(asked->begin(), asked->end());
            std::unordered_set<std::string> answer;
            for (const std::string &id : live)
                if (!ids || std::find(ids->begin(), ids->end(), id) != ids->end())
                    answer.insert(id);
            return answer;
        });
        EXPECT_EQ(called, !c.cached.empty()) << "nothing to ask about without files";
        if (called) {
            EXPECT_EQ(asked, c.asked);
        }
        for (const std::string &id : c.cached)
            EXPECT_EQ(cache.containsFile(id), c.survivors.count(id) > 0) << id;
    }
}

TEST_F(ImageCacheTest, RemoveOrphansKeepsFilesWrittenWhileAskingAndEverythingWhenAskingFails)
{
    cache.writeFile("x", "old");
    cache.removeOrphanedFiles([&](const std::optional<std::vector<std::string>> &) {
        cache.writeFile("x", "arrived-meanwhile"); // its message was stored after the listing
        return std::unordered_set<std::string>{};
    });
    EXPECT_FALSE(cache.containsFile("old"));
    EXPECT_TRUE(cache.containsFile("arrived-meanwhile"));

    cache.removeOrphanedFiles([](const std::optional<std::vector<std::string>> &) -> std::unordered_set<std::string> {
        throw std::runtime_error("database unavailable");
    });
    EXPECT_TRUE(cache.containsFile("arrived-meanwhile"));
}

TEST_F(ImageCacheTest, PruneRemovesOldestFirstUntilWithinLimit)
{
    struct Case {
        const char *name;
        std::uintmax_t limit;
        std::set<std::string> survivors;
    };
    // Sizes 100 (oldest) .. 400 (newest), 1,000 bytes in all.
    const Case cases[] = {
        {"exactly at the limit", 1000, {"a", "b", "c", "d"}},
        {"one byte over", 999, {"b", "c", "d"}},
        {"needs two removals", 800, {"c", "d"}},
        {"limit zero", 0, {}},
    };
    for (const Case &c : cases) {
        cache.removeAllFiles();
        addFile("a", 100, 400s);
        addFile("b", 200, 300s);
        addFile("c", 300, 200s);
        addFile("d", 400, 100s);
        cache.pruneToSize(c.limit);
        std::set<std::string> left;
        for (const CachedFile &file : cache.listFiles())
            left.insert(file.path.stem().string());
        EXPECT_EQ(left, c.survivors) << c.name;
    }
}

TEST_F(ImageCacheTest, PruneNeverTouchesFilesWhoseSizeOrTimeCannotBeRead)
{
    addFile("old", 1000, 1000s);
    // A dangling link: listed, but its size and time cannot be read.
    fs::create_symlink(temp.path() / "nowhere", dir / "dangling.jpg");
    // A directory that looks like a cached file.
    fs::create_directory(dir / "folder.jpg");

    cache.pruneToSize(0);
    EXPECT_FALSE(fs::exists(dir / "old.jpg"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.jpg"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.jpg"));
}

TEST_F(ImageCacheTest, RemoveAllFilesEmptiesAndRecreatesTheDirectory)
{
    cache.writeFile("x", "a");
    writeRaw(dir / "other.png", 1);
    cache.removeAllFiles();
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(entryNames(dir).empty());
}

TEST_F(ImageCacheTest, LinksAreNeverFollowed)
{
    // The user's own pictures in a folder outside the cache.
    const fs::path pictures = temp.path() / "Pictures";
    fs::create_directory(pictures);
    writeRaw(pictures / "family-photo.jpg", 100);
    writeRaw(pictures / "vacation.jpg", 200);
    const std::set<std::string> theirs = {"family-photo.jpg", "vacation.jpg"};

    struct Case {
        const char* name;
        std::function<ImageCache()> make;
    };
    const Case cases[] = {
        {"the cache folder is a link",
         [&] {
             const fs::path linked = temp.path() / "LinkedAttachments";
             fs::create_directory_symlink(pictures, linked);
             return ImageCache(linked);
         }},
        {"entries are links",
         [&] {
             fs::create_symlink(pictures / "family-photo.jpg", dir / "family-photo.jpg");
             fs::create_symlink(pictures / "vacation.jpg", dir / "old.jpg");
             fs::create_directory_symlink(pictures, dir / "folder.jpg");
             return cache;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCache subject = c.make();
        EXPECT_TRUE(subject.listFiles().empty());
        EXPECT_EQ(subject.computeTotalSize(), 0u);
        EXPECT_FALSE(subject.containsFile("family-photo"));
        subject.removeOrphans({});
        subject.pruneToSize(0);
        subject.removeFiles({"family-photo", "vacation", "old"});
        subject.removeAllFiles();
        EXPECT_EQ(entryNames(pictures), theirs);
        EXPECT_EQ(fs::file_size(pictures / "vacation.jpg"), 200u);
    }
    // Nothing is written through a linked cache folder either.
    EXPECT_THROW(ImageCache(temp.path() / "LinkedAttachments").writeFile("x", "new"), ImageCacheError);
    EXPECT_EQ(entryNames(pictures), theirs);
}

TEST_F(ImageCacheTest, MissingDirectoryMakesMaintenanceANoOp)
{
    fs::remove_all(dir);
    EXPECT_TRUE(cache.listFiles().empty());
    EXPECT_EQ(cache.computeTotalSize(), 0u);
    cache.removeOrphans({});
    cache.pruneToSize(0);
    cache.removeFiles({"a"});
    EXPECT_FALSE(fs::exists(dir));
}

} // namespace
} // namespace pelimo
