#include "core/backup/BackupFileIO.h"

#include "core/backup/BackupCodec.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo::BackupFileIO {
namespace {

std::string describe(int err)
{
    switch (err) {
    case ENOENT: return "파일이 없습니다.";
    case EACCES:
    case EPERM: return "파일에 접근할 권한이 없습니다.";
    case EISDIR: return "폴더는 백업 파일이 아닙니다.";
    case ENOSPC:
    case EDQUOT: return "디스크 공간이 부족합니다.";
    case EROFS: return "읽기 전용 위치입니다.";
    default: return std::generic_category().message(err);
    }
}

[[noreturn]] void fail(int err)
{
    throw BackupFileError(err, describe(err));
}

// Closes on every way out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

std::string readBackupBytes(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        fail(errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        fail(errno);
    if (S_ISDIR(st.st_mode))
        fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw BackupFileError(0, "일반 파일이 아닙니다.");
    BackupCodec::checkSize(static_cast<std::uint64_t>(st.st_size));
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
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
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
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
    std::string temp = path + ".XXXXXX";
    Fd file{::mkostemp(temp.data(), O_CLOEXEC)}; // created 0600
    if (file.fd < 0)
        fail(errno);
    try {
        if (::fchmod(file.fd, S_IRUSR | S_IWUSR) != 0)
            fail(errno);
        writeAll(file.fd, bytes);
        if (::fsync(file.fd) != 0)
            fail(errno);
        const int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0)
            fail(errno);
        if (::rename(temp.c_str(), path.c_str()) != 0)
            fail(errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here leaves a complete file in place either way.
    Fd dir{::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

void saveBackupFile(const std::string& path, const BackupFile& file)
{
    writeBackupBytes(path, BackupCodec::encode(file));
}

} // namespace pelimo::BackupFileIO
