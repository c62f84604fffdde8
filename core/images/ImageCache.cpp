#include "core/images/ImageCache.h"

#include "core/digest/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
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

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close (a delayed write error) is seen.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

[[noreturn]] void throwWriteError(const std::string& what, int error)
{
    throw ImageCacheError(what + ": " + std::strerror(error));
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
    std::error_code ec;
    return fs::exists(makeFilePath(messageId), ec);
}

void ImageCache::writeFile(std::string_view data, std::string_view messageId) const
{
    const fs::path target = makeFilePath(messageId);
    std::string temporary = (baseDirectory_ / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0)
        throwWriteError("cannot create a file in the image cache", errno);

    auto fail = [&](const char* what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throwWriteError(what, error);
    };
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(file.get(), p, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write a cached image");
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(file.get()) != 0)
        fail("cannot flush a cached image");
    if (!file.close())
        fail("cannot close a cached image");
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        fail("cannot move a cached image into place");
}

void ImageCache::removeFiles(const std::vector<std::string>& messageIds) const noexcept
{
    for (const std::string& id : messageIds) {
        try {
            std::error_code ignored;
            fs::remove(makeFilePath(id), ignored);
        } catch (...) {
            // Hashing or allocation failed: the file stays, as with any failed removal.
        }
    }
}

std::vector<CachedFile> ImageCache::listFiles() const
{
    std::vector<CachedFile> files;
    std::error_code ec;
    fs::directory_iterator it(baseDirectory_, ec);
    if (ec)
        return files;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry& entry = *it;
        if (!isCacheEntry(entry.path()))
            continue;
        CachedFile file{entry.path(), std::nullopt, std::nullopt};
        std::error_code sizeError;
        const auto size = entry.file_size(sizeError);
        if (!sizeError)
            file.size = size;
        std::error_code timeError;
        const auto modified = entry.last_write_time(timeError);
        if (!timeError)
            file.modified = modified;
        files.push_back(std::move(file));
    }
    return files;
}

void ImageCache::removeOrphans(const std::unordered_set<std::string>& keepMessageIds) const noexcept
{
    try {
        std::unordered_set<std::string> keepStems;
        keepStems.reserve(keepMessageIds.size());
        for (const std::string& id : keepMessageIds)
            keepStems.insert(fileStem(id));
        for (const CachedFile& file : listFiles()) {
            if (keepStems.count(file.path.stem().string()) == 0) {
                std::error_code ignored;
                fs::remove(file.path, ignored);
            }
        }
    } catch (...) {
        // Out of memory while listing: leave the cache as it is; the next start tries again.
    }
}

void ImageCache::pruneToSize(std::uintmax_t limitBytes) const noexcept
{
    try {
        struct Counted {
            fs::path path;
            std::uintmax_t size;
            fs::file_time_type modified;
        };
        std::vector<Counted> counted;
        std::uintmax_t total = 0;
        for (CachedFile& file : listFiles()) {
            if (!file.size || !file.modified)
                continue;
            total += *file.size;
            counted.push_back({std::move(file.path), *file.size, *file.modified});
        }
        if (total <= limitBytes)
            return;
        std::stable_sort(counted.begin(), counted.end(),
                         [](const Counted& a, const Counted& b) { return a.modified < b.modified; });
        for (const Counted& file : counted) {
            if (total <= limitBytes)
                break;
            std::error_code ignored;
            fs::remove(file.path, ignored);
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
    std::error_code ignored;
    fs::remove_all(baseDirectory_, ignored);
    fs::create_directories(baseDirectory_, ignored);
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
