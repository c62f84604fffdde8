#include "core/backup/BackupFileIO.h"

#include "core/backup/BackupCodec.h"
#include "core/files/FileDescriptor.h"
#include "core/files/FileErrorText.h"
#include "core/files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo::BackupFileIO {
namespace {

std::string describe(int err)
{
    if (err == EISDIR)
        return "폴더는 백업 파일이 아닙니다.";
    return FileErrorText::describe(err);
}

[[noreturn]] void fail(int err)
{
    throw BackupFileError(err, describe(err));
}

} // namespace

std::string readBackupBytes(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        fail(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        fail(errno);
    if (S_ISDIR(st.st_mode))
        fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw BackupFileError(0, "일반 파일이 아닙니다.");
    BackupCodec::checkSize(static_cast<std::uint64_t>(st.st_size));
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail(errno);

    // The file may grow after the size check: read at most one byte past the limit, which is
    // enough to tell that it is too large.
    const std::size_t cap = BackupCodec::maxSize + 1;
    std::string bytes;
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, cap));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= cap)
                break;
            bytes.resize(std::min(cap, bytes.size() * 2 + 4096));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    BackupCodec::checkSize(bytes.size());
    return bytes;
}

BackupFile loadBackupFile(const std::string& path)
{
    return BackupCodec::decode(readBackupBytes(path));
}

void writeBackupBytes(const std::string& path, const std::string& bytes)
{
    // The new file is renamed over the target: whatever stands there goes. Only a regular file
    // may be replaced so; a device, a pipe, a folder or a link is left alone.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        throw BackupFileError(0, S_ISLNK(existing.st_mode)
                                     ? "심볼릭 링크 위에는 저장하지 않습니다. 새 이름이나 일반 파일을 고르세요."
                                     : "일반 파일이 아니어서 덮어쓰지 않았습니다. 새 이름이나 일반 파일을 고르세요.");
    }
    if (const auto failure = WholeFile::replace(path, bytes, S_IRUSR | S_IWUSR))
        fail(failure->error);
}

void saveBackupFile(const std::string& path, const BackupFile& file)
{
    writeBackupBytes(path, BackupCodec::encode(file));
}

} // namespace pelimo::BackupFileIO
