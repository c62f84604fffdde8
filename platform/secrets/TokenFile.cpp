/*
 * Reads, writes and deletes one token file, maps each read outcome to a TokenLoad, and logs
 * failures under lcSecrets. A read is capped in size and must be valid UTF-8. A write first
 * creates the parent folder, then replaces the file with owner-only permissions. A remove counts a
 * file that is already missing as success.
 */
#include "platform/secrets/TokenFile.h"

#include "core/files/WholeFile.h"
#include "platform/secrets/SecretsLog.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

// A token file is a few hundred bytes; anything much larger is not ours.
constexpr std::size_t maxTokenFileSize = 64 * 1024;

} // namespace

TokenFile::TokenFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

TokenLoad TokenFile::read() const
{
    // The 64 KiB cap goes to WholeFile, and its notRegularOrTooLarge outcome reads as unavailable,
    // not absent.
    WholeFile::Read read = WholeFile::read(m_path, maxTokenFileSize);
    switch (read.outcome) {
    case WholeFile::Read::Outcome::found:
        break;
    case WholeFile::Read::Outcome::absent:
        return TokenLoad::absent();
    case WholeFile::Read::Outcome::cannotOpen:
        qCWarning(lcSecrets) << "cannot open the token file" << m_path.c_str() << ":" << std::strerror(read.error);
        return TokenLoad::unavailable();
    case WholeFile::Read::Outcome::notRegularOrTooLarge:
        qCWarning(lcSecrets) << "the token file" << m_path.c_str() << "is not a token file";
        return TokenLoad::unavailable();
    case WholeFile::Read::Outcome::cannotRead:
        qCWarning(lcSecrets) << "cannot read the token file" << m_path.c_str() << ":" << std::strerror(read.error);
        return TokenLoad::unavailable();
    }
    // Bytes that are not valid UTF-8 count as no token (absent) rather than unavailable, just as a
    // Secret Service item that is not text does.
    if (!g_utf8_validate(read.bytes.data(), static_cast<gssize>(read.bytes.size()), nullptr))
        return TokenLoad::absent();
    return TokenLoad::found(std::move(read.bytes));
}

bool TokenFile::write(const std::string& token) const
{
    std::error_code ec;
    const std::filesystem::path folder = m_path.parent_path();
    // A bare file name has an empty parent path, so no folder creation is attempted for it.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            qCWarning(lcSecrets) << "cannot create" << folder.c_str() << ":" << ec.message().c_str();
            return false;
        }
    }
    // Owner-only from the moment it exists: the token is never readable by others.
    const auto failure = WholeFile::replace(m_path, token, S_IRUSR | S_IWUSR);
    if (!failure)
        return true;
    if (failure->step == WholeFile::WriteFailure::Step::create)
        qCWarning(lcSecrets) << "cannot create a token file in" << folder.c_str() << ":" << std::strerror(failure->error);
    else
        qCWarning(lcSecrets) << "cannot write the token file" << m_path.c_str() << ":" << std::strerror(failure->error);
    return false;
}

bool TokenFile::remove() const
{
    // A file that is already gone counts as removed, so clearing twice still reports success.
    if (::unlink(m_path.c_str()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    qCWarning(lcSecrets) << "cannot delete the token file" << m_path.c_str() << ":" << std::strerror(error);
    return false;
}

} // namespace pelimo
