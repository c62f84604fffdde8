#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelimo {

// A failed write of a cached image (the directory is missing or not writable, the disk is full).
class ImageCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of the cache directory as the maintenance sees it. Size and modification time are
// read with the listing; either is absent when the file system could not give it.
struct CachedFile {
    std::filesystem::path path;
    std::optional<std::uintmax_t> size;
    std::optional<std::filesystem::file_time_type> modified;
};

// The on-disk store of message images: one directory, one JPEG file per message, no index. The
// directory listing is the whole state, so copies made from the same directory are
// interchangeable and every operation may run on any thread.
//
// A message id names its file only when it is a plain token ([A-Za-z0-9_-], 1 to 128 characters);
// any other id is named by its SHA-256, so text from the service never shapes a path. Only
// entries ending in ".jpg" are looked at; anything else in the directory is left alone.
//
// The cache works only on regular files inside its real directory: when the directory itself is
// a symbolic link, it finds nothing, writes nothing and removes nothing; an entry that is a link
// (or a folder) is neither read, counted nor removed. Removals go through a handle of the
// directory opened without following links (unlinkat), so no path is resolved anew on the way.
class ImageCache {
public:
    // What the application trims the cache to at start-up.
    static constexpr std::uintmax_t startupSizeLimit = 200ull * 1024 * 1024;

    // Keeps the directory and creates it (with missing parents). A failure to create it is not
    // reported: the cache then finds no files and its writes fail.
    explicit ImageCache(std::filesystem::path baseDirectory);

    const std::filesystem::path& baseDirectory() const { return baseDirectory_; }

    // The file name, without extension, under which a message's image is kept: the id itself
    // when it is a plain token, else "sha256." and the hex digest of the id's bytes.
    static std::string fileStem(std::string_view messageId);

    // <baseDirectory>/<fileStem(messageId)>.jpg
    std::filesystem::path makeFilePath(std::string_view messageId) const;
    bool containsFile(std::string_view messageId) const;

    // Writes the bytes as the message's file in one piece: a temporary file in the same
    // directory, flushed to disk, then renamed over any earlier file, so a reader sees the old
    // file or the new one, never a part. Throws ImageCacheError when the write fails.
    void writeFile(std::string_view data, std::string_view messageId) const;

    // Removes the files of these messages; a missing file or a failed removal is ignored.
    void removeFiles(const std::vector<std::string>& messageIds) const noexcept;

    // The ".jpg" entries of the directory in listing order; empty when it cannot be listed.
    std::vector<CachedFile> listFiles() const;

    // Removes every cached file whose message is not in the set (ids as the service sends them).
    void removeOrphans(const std::unordered_set<std::string>& keepMessageIds) const noexcept;

    // Answers which messages still exist: given the ids of the messages that have files, those of
    // them that do; given none (some files carry hashed names, whose ids cannot be read back),
    // every message that does. May throw.
    using LiveMessages = std::function<std::unordered_set<std::string>(const std::optional<std::vector<std::string>>&)>;
    // Removes the cached files of messages that no longer exist, asking `live` about the messages
    // that have files only, so the work follows the cache, not the inbox. Only files listed before
    // asking can go: a file written meanwhile stays. When `live` throws, nothing is removed.
    void removeOrphanedFiles(const LiveMessages& live) const noexcept;

    // Removes the oldest files (by modification time) until the total size is at most the limit.
    // Files whose size or time cannot be read are neither counted nor removed.
    void pruneToSize(std::uintmax_t limitBytes) const noexcept;

    // Removes every regular file of the directory (cached images and left-overs alike).
    void removeAllFiles() const noexcept;

    // Total size of the cached files; a file whose size cannot be read counts 0.
    std::uintmax_t computeTotalSize() const noexcept;

private:
    std::filesystem::path baseDirectory_;
};

} // namespace pelimo
