#include "platform/settings/ListFileKeyValueStore.h"

#include "core/files/WholeFile.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

Q_LOGGING_CATEGORY(lcListFiles, "com.pelimo.mac.settings")

// A list of a few thousand items is well under a megabyte; anything this large is not ours.
constexpr std::size_t maxListFileSize = 64 * 1024 * 1024;

// Key names become file names: plain ASCII letters, digits, '.', '-' and '_', not starting with '.'.
bool usableAsFileName(std::string_view key)
{
    if (key.empty() || key.size() > 200 || key.front() == '.')
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_';
    });
}

} // namespace

ListFileKeyValueStore::ListFileKeyValueStore(KeyValueStore& inner, std::filesystem::path folder,
                                             std::vector<std::string> keys)
    : inner_(inner)
    , folder_(std::move(folder))
    , keys_(std::move(keys))
{
    for (const std::string& key : keys_)
        migrate(key);
}

std::optional<std::filesystem::path> ListFileKeyValueStore::fileFor(std::string_view key) const
{
    if (!usableAsFileName(key) || key.ends_with(".previous"))
        return std::nullopt;
    for (const std::string& chosen : keys_) {
        if (key == chosen || (key.size() > chosen.size() + 1 && key.starts_with(chosen) && key[chosen.size()] == '.'))
            return folder_ / std::string(key);
    }
    return std::nullopt;
}

ListFileKeyValueStore::Read ListFileKeyValueStore::readFile(const std::filesystem::path& path,
                                                            std::string& bytes) const
{
    WholeFile::Read read = WholeFile::read(path, maxListFileSize);
    switch (read.outcome) {
    case WholeFile::Read::Outcome::found:
        bytes = std::move(read.bytes);
        return Read::found;
    case WholeFile::Read::Outcome::absent:
        return Read::absent;
    case WholeFile::Read::Outcome::cannotOpen:
        qCWarning(lcListFiles) << "cannot open" << path.c_str() << ":" << std::strerror(read.error);
        break;
    case WholeFile::Read::Outcome::notRegularOrTooLarge:
        qCWarning(lcListFiles) << path.c_str() << "is not a list file";
        break;
    case WholeFile::Read::Outcome::cannotRead:
        qCWarning(lcListFiles) << "cannot read" << path.c_str() << ":" << std::strerror(read.error);
        break;
    }
    return Read::failed;
}

bool ListFileKeyValueStore::writeFile(const std::filesystem::path& path, const std::string& bytes) const
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        qCWarning(lcListFiles) << "cannot create" << folder_.c_str() << ":" << ec.message().c_str();
        return false;
    }
    // The version being replaced stays as "<key>.previous": a second name for the same file, so
    // the list is never without its current file, not even for a moment.
    const auto keepPrevious = [&path] {
        const std::string previous = path.string() + ".previous";
        if (::access(path.c_str(), F_OK) != 0)
            return;
        ::unlink(previous.c_str());
        if (::link(path.c_str(), previous.c_str()) == 0)
            return;
        std::error_code failed;
        std::filesystem::copy_file(path, previous, std::filesystem::copy_options::overwrite_existing, failed);
        if (failed)
            qCWarning(lcListFiles) << "cannot keep the previous version of" << path.c_str();
        else
            std::filesystem::permissions(previous, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         failed);
    };
    const auto failure = WholeFile::replace(path, bytes, S_IRUSR | S_IWUSR, keepPrevious);
    if (!failure)
        return true;
    switch (failure->step) {
    case WholeFile::WriteFailure::Step::create:
        qCWarning(lcListFiles) << "cannot create a file in" << folder_.c_str() << ":" << std::strerror(failure->error);
        break;
    case WholeFile::WriteFailure::Step::write:
        qCWarning(lcListFiles) << "cannot write" << path.c_str() << ":" << std::strerror(failure->error);
        break;
    case WholeFile::WriteFailure::Step::replace:
        qCWarning(lcListFiles) << "cannot replace" << path.c_str() << ":" << std::strerror(failure->error);
        break;
    }
    return false;
}

void ListFileKeyValueStore::migrate(const std::string& key)
{
    const auto path = fileFor(key);
    if (!path)
        return;
    const auto stored = inner_.data(key);
    if (!stored)
        return;
    std::string bytes;
    const Read read = readFile(*path, bytes);
    if (read == Read::found) {
        // Moved before; the file is what counts. The settings copy can only be older.
        inner_.remove(key);
        return;
    }
    if (read == Read::failed)
        return;
    std::string check;
    if (writeFile(*path, *stored) && readFile(*path, check) == Read::found && check == *stored) {
        inner_.remove(key);
        qCInfo(lcListFiles) << "moved" << key.c_str() << "out of the settings file into" << path->c_str();
    }
}

std::optional<KeyValue> ListFileKeyValueStore::value(std::string_view key) const
{
    const auto path = fileFor(key);
    if (!path)
        return inner_.value(key);
    std::lock_guard lock(mutex_);
    std::string bytes;
    switch (readFile(*path, bytes)) {
    case Read::found:
        return KeyValue{KeyValueData{std::move(bytes)}};
    case Read::failed:
        unreadableFiles_.emplace(key);
        return KeyValue{KeyValueData{}};
    case Read::absent:
        break;
    }
    return inner_.value(key);
}

void ListFileKeyValueStore::setValue(std::string_view key, KeyValue value)
{
    const auto path = fileFor(key);
    auto* data = std::get_if<KeyValueData>(&value);
    if (!path || !data) {
        inner_.setValue(key, std::move(value));
        return;
    }
    std::lock_guard lock(mutex_);
    if (unreadableFiles_.contains(key)) {
        qCWarning(lcListFiles) << "not writing over" << path->c_str() << ", which could not be read";
        return;
    }
    writeFile(*path, data->bytes);
}

void ListFileKeyValueStore::remove(std::string_view key)
{
    const auto path = fileFor(key);
    if (path) {
        std::lock_guard lock(mutex_);
        if (unreadableFiles_.contains(key))
            return;
        if (::access(path->c_str(), F_OK) == 0) {
            // The removed value stays recoverable as the previous version.
            const std::string previous = path->string() + ".previous";
            ::unlink(previous.c_str());
            if (::rename(path->c_str(), previous.c_str()) != 0)
                qCWarning(lcListFiles) << "cannot remove" << path->c_str() << ":" << std::strerror(errno);
        }
    }
    inner_.remove(key);
}

} // namespace pelimo
