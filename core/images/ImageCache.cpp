#include "core/images/ImageCache.h"

#include "core/digest/Sha256.h"
#include "core/files/FileDescriptor.h"
#include "core/files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view fileExtension = ".jpg";
constexpr std::size_t maxPlainIdLength = 128;

bool isPlainToken(std::string_view id)
{
    if (id.empty() || id.size() > maxPlainIdLength)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The entry's extension is exactly ".jpg" (lower case); ".JPG", ".jpeg" and the temporary files
// of a write in progress are not part of the cache.
bool isCacheEntry(const fs::path& path)
{
    return path.extension() == fileExtension;
}

bool isCacheEntry(const std::string& name)
{
    return isCacheEntry(fs::path(name));
}

[[noreturn]] void throwWriteError(const std::string& what, int error)
{
    throw ImageCacheError(what + ": " + std::strerror(error));
}

// The cache directory itself, never through a symbolic link: when the directory entry is a link
// (or missing), the handle is invalid and the cache does nothing. Every later step works relative
// to this handle, so nothing outside the real directory is read, written or removed.
FileDescriptor openCacheDirectory(const fs::path& directory)
{
    return FileDescriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The entry's status without following a link; nothing unless it is a regular file.
std::optional<struct stat> regularFileAt(int directory, const char* name)
{
    struct stat status {};
    if (::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status;
}

// The names in the directory, "." and ".." left out.
std::vector<std::string> entryNames(int directory)
{
    std::vector<std::string> names;
    const int listing = ::dup(directory);
    if (listing < 0)
        return names;
    DIR* stream = ::fdopendir(listing);
    if (stream == nullptr) {
        ::close(listing);
        return names;
    }
    ::rewinddir(stream);
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
}

fs::file_time_type modificationTime(const struct stat& status)
{
    // file_time_type counts from the same epoch as the system clock on Linux (libstdc++).
    const auto sinceEpoch = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(sinceEpoch));
}

// Removes a regular file of the directory; links and anything else stay.
void removeRegularFile(int directory, const std::string& name)
{
    if (regularFileAt(directory, name.c_str()))
        ::unlinkat(directory, name.c_str(), 0);
}

std::string temporaryName(const std::string& target)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + target + ".";
    for (int i = 0; i < 8; ++i)
        name += letters[random() % letters.size()];
    return name;
}

} // namespace

ImageCache::ImageCache(fs::path baseDirectory)
    : baseDirectory_(std::move(baseDirectory))
{
    std::error_code ignored;
    fs::create_directories(baseDirectory_, ignored);
}

std::string ImageCache::fileStem(std::string_view messageId)
{
    if (isPlainToken(messageId))
        return std::string(messageId);
    // The "." keeps a hashed name apart from every plain token, which cannot contain one.
    return "sha256." + sha256Hex(messageId);
}

fs::path ImageCache::makeFilePath(std::string_view messageId) const
{
    return baseDirectory_ / (fileStem(messageId) + std::string(fileExtension));
}

bool ImageCache::containsFile(std::string_view messageId) const
{
    const FileDescriptor directory = openCacheDirectory(baseDirectory_);
    if (directory.get() < 0)
        return false;
    return regularFileAt(directory.get(), makeFilePath(messageId).filename().c_str()).has_value();
}

void ImageCache::writeFile(std::string_view data, std::string_view messageId) const
{
    const FileDescriptor directory = openCacheDirectory(baseDirectory_);
    if (directory.get() < 0)
        throwWriteError("cannot open the image cache", errno);
    const std::string target = makeFilePath(messageId).filename().string();
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = ::openat(directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    FileDescriptor file(fd);
    if (file.get() < 0)
        throwWriteError("cannot create a file in the image cache", errno);

    auto fail = [&](const char* what) {
        const int error = errno;
        ::unlinkat(directory.get(), temporary.c_str(), 0);
        throwWriteError(what, error);
    };
    if (!WholeFile::writeAll(file.get(), data))
        fail("cannot write a cached image");
    if (::fsync(file.get()) != 0)
        fail("cannot flush a cached image");
    if (!file.close())
        fail("cannot close a cached image");
    if (::renameat(directory.get(), temporary.c_str(), directory.get(), target.c_str()) != 0)
        fail("cannot move a cached image into place");
}

void ImageCache::removeFiles(const std::vector<std::string>& messageIds) const noexcept
{
    const FileDescriptor directory = openCacheDirectory(baseDirectory_);
    if (directory.get() < 0)
        return;
    for (const std::string& id : messageIds) {
        try {
            removeRegularFile(directory.get(), makeFilePath(id).filename().string());
        } catch (...) {
            // Hashing or allocation failed: the file stays, as with any failed removal.
        }
    }
}

std::vector<CachedFile> ImageCache::listFiles() const
{
    std::vector<CachedFile> files;
    const FileDescriptor directory = openCacheDirectory(baseDirectory_);
    if (directory.get() < 0)
        return files;
    for (const std::string& name : entryNames(directory.get())) {
        if (!isCacheEntry(name))
            continue;
        const auto status = regularFileAt(directory.get(), name.c_str());
        if (!status)
            continue; // a link or a folder named like an image is not ours
        files.push_back({baseDirectory_ / name, static_cast<std::uintmax_t>(status->st_size), modificationTime(*status)});
    }
    return files;
}

void ImageCache::removeOrphans(const std::unordered_set<std::string>& keepMessageIds) const noexcept
{
    try {
        const FileDescriptor directory = openCacheDirectory(baseDirectory_);
        if (directory.get() < 0)
            return;
        std::unordered_set<std::string> keepStems;
        keepStems.reserve(keepMessageIds.size());
        for (const std::string& id : keepMessageIds)
            keepStems.insert(fileStem(id));
        for (const std::string& name : entryNames(directory.get())) {
            if (isCacheEntry(name) && keepStems.count(fs::path(name).stem().string()) == 0)
                removeRegularFile(directory.get(), name);
        }
    } catch (...) {
        // Out of memory while listing: leave the cache as it is; the next start tries again.
    }
}

void ImageCache::removeOrphanedFiles(const LiveMessages& live) const noexcept
{
    try {
        const FileDescriptor directory = openCacheDirectory(baseDirectory_);
        if (directory.get() < 0)
            return;
        std::vector<std::string> entries;
        std::vector<std::string> named;
        bool hashed = false;
        for (std::string& name : entryNames(directory.get())) {
            if (!isCacheEntry(name))
                continue;
            std::string stem = fs::path(name).stem().string();
            if (isPlainToken(stem))
                named.push_back(std::move(stem));
            else
                hashed = true;
            entries.push_back(std::move(name));
        }
        if (entries.empty())
            return;
        const std::unordered_set<std::string> keep = live(hashed ? std::nullopt : std::optional(std::move(named)));
        std::unordered_set<std::string> keepStems;
        keepStems.reserve(keep.size());
        for (const std::string& id : keep)
            keepStems.insert(fileStem(id));
        for (const std::string& name : entries) {
            if (!keepStems.contains(fs::path(name).stem().string()))
                removeRegularFile(directory.get(), name);
        }
    } catch (...) {
        // The messages could not be read, or memory ran out: the cache stays as it is; the next
        // start tries again.
    }
}

void ImageCache::pruneToSize(std::uintmax_t limitBytes) const noexcept
{
    try {
        const FileDescriptor directory = openCacheDirectory(baseDirectory_);
        if (directory.get() < 0)
            return;
        struct Counted {
            std::string name;
            std::uintmax_t size;
            fs::file_time_type modified;
        };
        std::vector<Counted> counted;
        std::uintmax_t total = 0;
        for (const CachedFile& file : listFiles()) {
            if (!file.size || !file.modified)
                continue;
            total += *file.size;
            counted.push_back({file.path.filename().string(), *file.size, *file.modified});
        }
        if (total <= limitBytes)
            return;
        std::stable_sort(counted.begin(), counted.end(),
                         [](const Counted& a, const Counted& b) { return a.modified < b.modified; });
        for (const Counted& file : counted) {
            if (total <= limitBytes)
                break;
            removeRegularFile(directory.get(), file.name);
            // Subtracted even when the removal failed, so a stuck file cannot make pruning take
            // every newer file with it.
            total -= file.size;
        }
    } catch (...) {
        // As in removeOrphans.
    }
}

void ImageCache::removeAllFiles() const noexcept
{
    try {
        // Every regular file of the real directory, the cached images and left-over temporary
        // files alike; links, folders and whatever they point to stay.
        std::error_code ignored;
        fs::create_directories(baseDirectory_, ignored);
        const FileDescriptor directory = openCacheDirectory(baseDirectory_);
        if (directory.get() < 0)
            return;
        for (const std::string& name : entryNames(directory.get()))
            removeRegularFile(directory.get(), name);
    } catch (...) {
    }
}

std::uintmax_t ImageCache::computeTotalSize() const noexcept
{
    try {
        std::uintmax_t total = 0;
        for (const CachedFile& file : listFiles())
            total += file.size.value_or(0);
        return total;
    } catch (...) {
        return 0;
    }
}

} // namespace pelimo
