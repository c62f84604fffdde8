#pragma once

#include "core/files/WholeFile.h"
#include "core/settings/KeyValueStore.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// The user's settings with the lists the user keeps only on this machine (D-Days, to-dos) taken
// out of the settings file: each of the chosen keys, and every key that begins with one of them
// followed by "." (the side copies of an unreadable list), holds its binary value in a file of its
// own in `folder`, named after the key. Everything else goes to the inner store.
//
// A damaged settings file can then not take the lists with it. A list file is written atomically
// (a new file, flushed to disk, renamed over the old one), owner-only (0600), and the version it
// replaces stays beside it as "<key>.previous" — only when that version is a regular file of this
// user, so a file that could not be read never takes the place of a good previous version, and
// only over this user's regular file (another user's file, a link or a folder there stays).
// "<key>.previous" can be read through the store but changes only that way.
//
// At construction a chosen key still found in the inner store (an older installation) moves to
// its file: it is written, read back, and only then removed from the inner store. A file that
// exists but cannot be read (another user's, a link, a folder, an I/O error) reads as empty data
// with readProblem() saying what is wrong, and is never written over: it can only be moved to a
// side key (move()), as it is. A write that fails says why (a full disk, a read-only folder).
//
// Only binary values live in files; other values of a chosen key go to the inner store.
// Safe to call from several threads at once.
class ListFileKeyValueStore final : public KeyValueStore {
public:
    // Writes the file (WholeFile::replace); tests hand in one that fails the way a full disk does.
    using Writer = std::function<std::optional<WholeFile::WriteFailure>(
        const std::filesystem::path& path, std::string_view bytes, mode_t mode, const std::function<void()>& beforeReplace)>;

    ListFileKeyValueStore(KeyValueStore& inner, std::filesystem::path folder, std::vector<std::string> keys,
                          Writer writer = {});

    std::optional<KeyValue> value(std::string_view key) const override;
    KeyValueWrite setValue(std::string_view key, KeyValue value) override;
    void remove(std::string_view key) override;
    std::optional<std::string> readProblem(std::string_view key) const override;
    KeyValueWrite move(std::string_view from, std::string_view to) override;

    // The file that holds a chosen key's value; none for keys of the inner store.
    std::optional<std::filesystem::path> fileFor(std::string_view key) const;

private:
    struct FileRead {
        enum class Outcome { absent, found, failed };
        Outcome outcome = Outcome::absent;
        std::string bytes;   // found
        std::string problem; // failed: what is wrong, in words for the user
    };
    FileRead readFile(const std::filesystem::path& path) const;
    std::optional<std::string> writeFile(const std::filesystem::path& path, const std::string& bytes) const;
    void migrate(const std::string& key);

    KeyValueStore& inner_;
    std::filesystem::path folder_;
    std::vector<std::string> keys_;
    Writer writer_;
    mutable std::mutex mutex_;
    // Keys whose file could not be read, with what is wrong with it.
    mutable std::map<std::string, std::string, std::less<>> unreadableFiles_;
};

} // namespace pelimo
