#pragma once

#include "core/settings/KeyValueStore.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

// The user's settings with the lists the user keeps only on this machine (D-Days, to-dos) taken
// out of the settings file: each of the chosen keys, and every key that begins with one of them
// followed by "." (the side copies of an unreadable list), holds its binary value in a file of its
// own in `folder`, named after the key. Everything else goes to the inner store.
//
// A damaged settings file can then not take the lists with it. A list file is written atomically
// (a new file, flushed to disk, renamed over the old one), owner-only (0600), and the version it
// replaces stays beside it as "<key>.previous".
//
// At construction a chosen key still found in the inner store (an older installation) moves to
// its file: it is written, read back, and only then removed from the inner store. A file that
// exists but cannot be read reads as empty data, and its key refuses writes for the rest of the
// run, so what is in it is never written over.
//
// Only binary values live in files; other values of a chosen key go to the inner store.
// Safe to call from several threads at once.
class ListFileKeyValueStore final : public KeyValueStore {
public:
    ListFileKeyValueStore(KeyValueStore& inner, std::filesystem::path folder, std::vector<std::string> keys);

    std::optional<KeyValue> value(std::string_view key) const override;
    void setValue(std::string_view key, KeyValue value) override;
    void remove(std::string_view key) override;

    // The file that holds a chosen key's value; none for keys of the inner store.
    std::optional<std::filesystem::path> fileFor(std::string_view key) const;

private:
    enum class Read { absent, found, failed };
    Read readFile(const std::filesystem::path& path, std::string& bytes) const;
    bool writeFile(const std::filesystem::path& path, const std::string& bytes) const;
    void migrate(const std::string& key);

    KeyValueStore& inner_;
    std::filesystem::path folder_;
    std::vector<std::string> keys_;
    mutable std::mutex mutex_;
    mutable std::set<std::string, std::less<>> unreadableFiles_;
};

} // namespace pelimo
