#include "platform/secrets/TokenFile.h"

#include "platform/secrets/SecretsLog.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A token file is a few hundred bytes; anything much larger is not ours.
constexpr off_t maxTokenFileSize = 64 * 1024;

} // namespace

TokenFile::TokenFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

TokenLoad TokenFile::read() const
{
    FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT)
            return TokenLoad::absent();
        qCWarning(lcSecrets) << "cannot open the token file" << m_path.c_str() << ":" << std::strerror(error);
        return TokenLoad::unavailable();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxTokenFileSize) {
        qCWarning(lcSecrets) << "the token file" << m_path.c_str() << "is not a token file";
        return TokenLoad::unavailable();
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            qCWarning(lcSecrets) << "cannot read the token file" << m_path.c_str() << ":" << std::strerror(error);
            return TokenLoad::unavailable();
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > static_cast<std::size_t>(maxTokenFileSize))
            return TokenLoad::unavailable();
    }
    if (!g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr))
        return TokenLoad::absent();
    return TokenLoad::found(std::move(content));
}

bool TokenFile::write(const std::string& token) const
{
    std::error_code ec;
    const std::filesystem::path folder = m_path.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            qCWarning(lcSecrets) << "cannot create" << folder.c_str() << ":" << ec.message().c_str();
            return false;
        }
    }

    // mkstemp creates the file with mode 0600, so the token is never readable by others, not
    // even for a moment before a chmod.
    std::string temporary = m_path.string() + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        qCWarning(lcSecrets) << "cannot create a token file in" << folder.c_str() << ":" << std::strerror(error);
        return false;
    }
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 && writeAll(fd.get(), token)
        && ::fsync(fd.get()) == 0;
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        qCWarning(lcSecrets) << "cannot write the token file" << m_path.c_str() << ":" << std::strerror(error);
        return false;
    }
    return true;
}

bool TokenFile::remove() const
{
    if (::unlink(m_path.c_str()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    qCWarning(lcSecrets) << "cannot delete the token file" << m_path.c_str() << ":" << std::strerror(error);
    return false;
}

} // namespace pelimo
