#include "core/backup/BackupFileIO.h"

#include "core/backup/BackupCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <sys/types.h>

namespace pelimo {
namespace {

namespace fs = std::filesystem;

class BackupFileIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pelimo-backup-io-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(BackupFileIOTest, WritesOwnerOnlyAndReadsBack)
{
    const std::string path = dir / "Pelimo-백업-2026-12-12.pelimo";
    BackupFileIO::writeBackupBytes(path, "first");
    BackupFileIO::writeBackupBytes(path, "second, replacing the first");
    EXPECT_EQ(BackupFileIO::readBackupBytes(path), "second, replacing the first");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(BackupFileIOTest, FailedWriteLeavesNothingBehind)
{
    const std::string path = dir / "missing-folder" / "b.pelimo";
    EXPECT_THROW(BackupFileIO::writeBackupBytes(path, "x"), BackupFileError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST_F(BackupFileIOTest, OversizedFileIsRefusedBeforeReading)
{
    const fs::path path = dir / "big.pelimo";
    { std::ofstream(path) << "x"; }
    fs::resize_file(path, BackupCodec::maxSize + 1); // sparse: nothing to read anyway
    try {
        BackupFileIO::readBackupBytes(path);
        FAIL() << "expected tooLarge";
    } catch (const BackupCodec::DecodeError& e) {
        EXPECT_EQ(e.kind(), BackupCodec::DecodeError::Kind::tooLarge);
    }
    fs::resize_file(path, BackupCodec::maxSize);
    EXPECT_EQ(BackupFileIO::readBackupBytes(path).size(), BackupCodec::maxSize);
}

TEST_F(BackupFileIOTest, FifoAndDeviceDoNotHangOrExhaustMemory)
{
    const fs::path fifo = dir / "pipe.pelimo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero"), std::string("/dev/null")}) {
        auto reading = std::async(std::launch::async, [path] { return BackupFileIO::readBackupBytes(path); });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
        EXPECT_THROW(reading.get(), BackupFileError) << path;
    }
}

TEST_F(BackupFileIOTest, ReadErrorsAreFileErrors)
{
    EXPECT_THROW(BackupFileIO::readBackupBytes(dir / "absent.pelimo"), BackupFileError);
    EXPECT_THROW(BackupFileIO::readBackupBytes(dir), BackupFileError);
    try {
        BackupFileIO::readBackupBytes(dir / "absent.pelimo");
    } catch (const BackupFileError& e) {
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
    EXPECT_THROW(BackupFileIO::loadBackupFile(path), BackupCodec::DecodeError);
}

} // namespace
} // namespace pelimo
