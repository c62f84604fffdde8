/*
 * Tests BackupFileIO against a real temporary folder. Writes replace the target, leave it
 * owner-only, and leave no temporary file behind, even when they fail. Targets that are not
 * regular files are refused and left as they were. Reads check the size against
 * BackupCodec::maxSize, fail within a bounded time on pipes and devices, and report errors as
 * BackupFileError. saveBackupFile and loadBackupFile pair the byte calls with BackupCodec. Each
 * test gets a fresh folder in SetUp, which TearDown removes.
 */
#include "core/backup/BackupFileIO.h"

#include "core/backup/BackupCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/sysmacros.h>

namespace pelimo {
namespace {

namespace fs = std::filesystem;

class BackupFileIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X characters in place, so the template must be a writable
        // array, not a string literal.
        char tmpl[] = "/tmp/pelimo-backup-io-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes everything the test made, including fifos, links and device nodes.
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(BackupFileIOTest, WritesOwnerOnlyAndReadsBack)
{
    const std::string path = dir / "Pelimo-백업-2026-12-12.pelimo";
    BackupFileIO::writeBackupBytes(path, "first");
    // The second write replaces the first rather than appending to it.
    BackupFileIO::writeBackupBytes(path, "second, replacing the first");
    EXPECT_EQ(BackupFileIO::readBackupBytes(path), "second, replacing the first");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 ignores the file-type bits; 0600 is read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(BackupFileIOTest, FailedWriteLeavesNothingBehind)
{
    const std::string path = dir / "missing-folder" / "b.pelimo";
    // The parent folder does not exist, so the write fails, and an empty dir shows that no
    // temporary file was left in it.
    EXPECT_THROW(BackupFileIO::writeBackupBytes(path, "x"), BackupFileError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

// Exporting onto something that is not a regular file refuses it and leaves it as it was (a
// rename would have replaced a device node such as /dev/full with the backup).
TEST_F(BackupFileIOTest, ExportOntoAnythingButARegularFileIsRefusedUntouched)
{
    struct Target {
        const char* name;
        // make creates the target at the path and returns false if it cannot. type is what
        // symlink_status must still report after the write is refused.
        std::function<bool(const fs::path&)> make;
        fs::file_type type;
    };
    const std::vector<Target> targets = {
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, fs::file_type::directory},
        {"symlink to a file",
         [this](const fs::path& p) {
             // The link target holds known content, so the end of the test can check that the link
             // was not followed and written through.
             std::ofstream(dir / "real.pelimo") << "kept";
             fs::create_symlink(dir / "real.pelimo", p);
             return true;
         },
         fs::file_type::symlink},
        // A character device like /dev/full; only where this process may make device nodes.
        {"device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) == 0; },
         fs::file_type::character},
    };
    for (const Target& target : targets) {
        const fs::path path = dir / (std::string(target.name) + ".pelimo");
        // Only the device may fail to be made, since creating device nodes needs privileges. Any
        // other failure here fails the test.
        if (!target.make(path)) {
            EXPECT_STREQ(target.name, "device") << "could not make the target";
            continue;
        }
        try {
            BackupFileIO::writeBackupBytes(path, "backup");
            ADD_FAILURE() << target.name << " was written over";
        } catch (const BackupFileError& error) {
            EXPECT_NE(std::string(error.what()).find("고르세요"), std::string::npos) << target.name;
        }
        // symlink_status does not follow links, so this checks the link itself, not its target, is
        // unchanged.
        EXPECT_EQ(fs::symlink_status(path).type(), target.type) << target.name;
    }
    std::ifstream real(dir / "real.pelimo");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "kept");
    // Only what the test made is in the folder: no temporary file was left.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".pelimo."), std::string::npos) << entry.path();
}

TEST_F(BackupFileIOTest, OversizedFileIsRefusedBeforeReading)
{
    const fs::path path = dir / "big.pelimo";
    { std::ofstream(path) << "x"; }
    // One byte over maxSize must be refused from the size alone.
    fs::resize_file(path, BackupCodec::maxSize + 1); // sparse: nothing to read anyway
    try {
        BackupFileIO::readBackupBytes(path);
        FAIL() << "expected tooLarge";
    } catch (const BackupCodec::DecodeError& e) {
        EXPECT_EQ(e.kind(), BackupCodec::DecodeError::Kind::tooLarge);
    }
    fs::resize_file(path, BackupCodec::maxSize);
    // A file of exactly maxSize is read, so the limit is inclusive.
    EXPECT_EQ(BackupFileIO::readBackupBytes(path).size(), BackupCodec::maxSize);
}

TEST_F(BackupFileIOTest, FifoAndDeviceDoNotHangOrExhaustMemory)
{
    const fs::path fifo = dir / "pipe.pelimo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero"), std::string("/dev/null")}) {
        // Each read runs on its own thread, so a blocking open or an endless read shows up as a
        // timeout instead of stalling the test run.
        auto reading = std::async(std::launch::async, [path] { return BackupFileIO::readBackupBytes(path); });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
        // A fifo with no writer, the endless /dev/zero and the empty /dev/null must all throw
        // BackupFileError within the wait.
        EXPECT_THROW(reading.get(), BackupFileError) << path;
    }
}

TEST_F(BackupFileIOTest, ReadErrorsAreFileErrors)
{
    EXPECT_THROW(BackupFileIO::readBackupBytes(dir / "absent.pelimo"), BackupFileError);
    // Reading a folder is a file error too.
    EXPECT_THROW(BackupFileIO::readBackupBytes(dir), BackupFileError);
    try {
        BackupFileIO::readBackupBytes(dir / "absent.pelimo");
    } catch (const BackupFileError& e) {
        // A missing file gives exactly this message, the same text the controller test shows
        // appended after its generic read-failure sentence.
        EXPECT_STREQ(e.what(), "파일이 없습니다.");
    }
}

TEST_F(BackupFileIOTest, SaveAndLoadAWholeFile)
{
    const std::string path = dir / "b.pelimo";
    const BackupFile file = BackupFile::create(Timestamp{std::chrono::seconds(1'800'000'000)}, {"macos", "1.0"},
                                               BackupFile::Sections::create({}, {}, std::vector<BackupSubscription>{}));
    BackupFileIO::saveBackupFile(path, file);
    EXPECT_EQ(BackupFileIO::loadBackupFile(path), file);

    BackupFileIO::writeBackupBytes(path, "not json");
    // Bytes that read fine but do not decode raise the codec's DecodeError, not BackupFileError.
    EXPECT_THROW(BackupFileIO::loadBackupFile(path), BackupCodec::DecodeError);
}

} // namespace
} // namespace pelimo
