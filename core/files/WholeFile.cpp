/*
 * Implements whole-file reading and atomic replacement on POSIX calls. read opens without
 * following links, checks type and size on the open descriptor, then reads in chunks. replace
 * writes a temporary sibling, flushes and renames it, then flushes the folder. Interrupted reads
 * and writes are retried, and failures report errno.
 */
#include "core/files/WholeFile.h"

#include "core/files/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo::WholeFile {

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a short write loops for the remainder.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A zero-byte write would loop forever, so it is reported as an I/O error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

Read read(const std::filesystem::path& path, std::size_t maxSize)
{
    // With O_NOFOLLOW, a symbolic link at path fails to open here (ELOOP) and is reported as
    // cannotOpen.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) {
        const int error = errno;
        return {error == ENOENT ? Read::Outcome::absent : Read::Outcome::cannotOpen, error, {}, std::nullopt, 0};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return {Read::Outcome::cannotRead, errno, {}, std::nullopt, 0};
    // Type and size come from the open descriptor, so they describe the very file that is read.
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxSize)
        return {Read::Outcome::notRegularOrTooLarge, 0, {}, info.st_uid, info.st_mode & S_IFMT};
    Read result{Read::Outcome::found, 0, {}, info.st_uid, info.st_mode & S_IFMT};
    // st_size only sizes the buffer; the loop reads until end of file.
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {Read::Outcome::cannotRead, errno, {}, info.st_uid, info.st_mode & S_IFMT};
        if (n == 0)
            break;
        result.bytes.append(buffer, static_cast<std::size_t>(n));
        // The file grew past the limit while it was read.
        if (result.bytes.size() > maxSize)
            return {Read::Outcome::notRegularOrTooLarge, 0, {}, info.st_uid, info.st_mode & S_IFMT};
    }
    return result;
}

std::optional<WriteFailure> replace(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                                    const std::function<void()>& beforeReplace)
{
    // mkostemp creates the file 0600: it is never readable by others, not even before the chmod.
    std::string temporary = path.string() + ".XXXXXX";
    // mkostemp replaces the six Xs in place, so temporary then names the created file, in the same
    // folder as path.
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.valid())
        return WriteFailure{WriteFailure::Step::create, errno};
    int error = 0;
    // Short-circuiting stops at the first failing step, whose errno is captured.
    if (::fchmod(file.get(), mode) != 0 || !writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        error = errno;
    // A close failure counts only when nothing failed before, so the earlier errno is kept.
    if (!file.close() && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return WriteFailure{WriteFailure::Step::write, error};
    }
    if (beforeReplace)
        beforeReplace();
    // rename needs both names on one file system, which keeping the temporary beside path ensures.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return WriteFailure{WriteFailure::Step::replace, error};
    }
    // A failure here still leaves a complete file in place.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
    return std::nullopt;
}

} // namespace pelimo::WholeFile
