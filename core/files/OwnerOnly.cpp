/*
 * Narrows permissions across a folder tree: narrow strips group and other bits from one entry, and
 * restrict applies it to the folder and each entry below, counting the changes.
 */
#include "core/files/OwnerOnly.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pelimo::OwnerOnly {
namespace {

constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

bool narrow(const std::filesystem::path& path)
{
    struct stat info {};
    // lstat does not follow links, so a link is seen and skipped, as is anything another user
    // owns.
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & groupAndOthers) == 0)
        return false;
    // Masking with 07777 keeps the setuid, setgid and sticky bits and drops only the file-type
    // bits.
    return ::chmod(path.c_str(), info.st_mode & 07777 & ~groupAndOthers) == 0;
}

} // namespace

std::size_t restrict(const std::filesystem::path& folder)
{
    std::size_t changed = narrow(folder) ? 1 : 0;
    std::error_code error;
    // The iterator follows no symbolic link to a folder unless told to.
    std::filesystem::recursive_directory_iterator entries(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // An iteration error ends the walk early; entries already narrowed stay changed.
    for (const std::filesystem::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
        if (narrow(entries->path()))
            ++changed;
    }
    return changed;
}

} // namespace pelimo::OwnerOnly
