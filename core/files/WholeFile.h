#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

// Files read or written whole: a regular file read at once, within a size limit, and a file
// replaced in one rename, so that a reader finds either the old contents or all of the new.
namespace pelimo::WholeFile {

// Writes all of `bytes` to `fd`, through interrupted and partial writes. False with errno set when a
// write fails.
bool writeAll(int fd, std::string_view bytes);

struct Read {
    enum class Outcome {
        found,
        absent,
        cannotOpen,
        notRegularOrTooLarge, // a link, a folder, a device, or more than the limit
        cannotRead,
    };
    Outcome outcome;
    int error = 0; // errno, for cannotOpen and cannotRead
    std::string bytes; // when found
    // What was opened, when it could be: its owner and its type bits (S_IFMT of st_mode).
    std::optional<uid_t> owner;
    mode_t type = 0;
};

// The bytes of the regular file at `path`, never through a symbolic link, if it holds at most
// `maxSize` bytes.
Read read(const std::filesystem::path& path, std::size_t maxSize);

struct WriteFailure {
    enum class Step { create, write, replace };
    Step step; // creating the new file beside `path`, writing it, or renaming it over `path`
    int error; // errno
};

// Replaces the file at `path` with one holding `bytes`. The new file is written beside it, created
// owner-only (0600) and then given `mode`, flushed to disk and renamed over `path`; the folder is
// flushed too, so that the rename outlasts a crash. `beforeReplace` runs once the new file is
// complete, just before the rename. On failure the new file is gone and `path` is as it was.
std::optional<WriteFailure> replace(const std::filesystem::path& path, std::string_view bytes,
                                    mode_t mode = 0600, const std::function<void()>& beforeReplace = {});

} // namespace pelimo::WholeFile
