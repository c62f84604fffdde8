/*
 * Keeps the binary values of chosen keys as one file per key in a folder, and passes every other
 * key, and every non-binary value, to the inner store. fileFor decides which keys are backed by
 * files. readFile and writeFile turn raw file outcomes into a found, absent or failed result or a
 * message for the user, and they refuse links, folders, non-regular files and other users' files.
 * The constructor runs migrate for each chosen key, so the inner store must already be usable.
 * value records in unreadableFiles_ each key whose file failed to read, and setValue, remove and
 * move consult that map under mutex_, so a file is refused for writing only after a read has seen
 * it fail.
 */
#include "platform/settings/ListFileKeyValueStore.h"

#include "core/files/FileDescriptor.h"
#include "core/files/FileErrorText.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

// Logging category for every warning and info message in this file.
Q_LOGGING_CATEGORY(lcListFiles, "com.pelimo.mac.settings")

// A list of a few thousand items is well under a megabyte; anything this large is not ours.
constexpr std::size_t maxListFileSize = 64 * 1024 * 1024;

// Appended to a list file's path to name the kept earlier version. Keys ending in it still map to
// files through fileFor, but setValue, remove and move refuse them.
constexpr std::string_view previousSuffix = ".previous";

// Key names become file names: plain ASCII letters, digits, '.', '-' and '_', not starting with '.'.
bool usableAsFileName(std::string_view key)
{
    // An empty key, a key longer than 200 characters or a key starting with '.' is rejected, so no
    // key can name '.', '..' or a hidden file.
    if (key.empty() || key.size() > 200 || key.front() == '.')
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_';
    });
}

// Builds the message for a file owned by another uid. The account name is added when getpwuid_r
// finds one within the 1024-byte buffer; otherwise only the form 'uid 1001' is shown.
std::string ownerProblem(uid_t owner)
{
    std::string who = "uid " + std::to_string(owner);
    passwd entry {};
    passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(owner, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        who = std::string(found->pw_name) + ", " + who;
    return "다른 사용자(" + who + ")의 파일입니다.";
}

// What keeps a file of this type and owner from being one of this user's list files.
std::optional<std::string> typeOrOwnerProblem(mode_t type, uid_t owner)
{
    // The order of the checks makes a link or folder be reported as such first; only a regular
    // file reaches the owner test.
    if (type == S_IFLNK)
        return "파일 자리에 심볼릭 링크가 있습니다.";
    if (type == S_IFDIR)
        return "파일 자리에 폴더가 있습니다.";
    if (type != S_IFREG)
        return "일반 파일이 아닙니다.";
    // Another user's file in this user's folder is not this user's list, even where it can be read.
    if (owner != ::geteuid())
        return ownerProblem(owner);
    // None means a regular file owned by the effective user.
    return std::nullopt;
}

// What is wrong with whatever stands at `path`; none when it is a list file of this user or absent.
std::optional<std::string> entryProblem(const std::filesystem::path& path)
{
    struct stat info {};
    // lstat does not follow links, so a symlink is judged as the link itself. Any lstat failure,
    // not only a missing entry, counts as nothing standing there.
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return typeOrOwnerProblem(info.st_mode & S_IFMT, info.st_uid);
}

// Flushes the folder's directory entries to disk. When the folder cannot be opened, the sync is
// skipped without a message.
void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
}

} // namespace

// An empty writer falls back to WholeFile::replace. Migration runs once per construction, after
// every member is set, because migrate relies on fileFor, readFile and writeFile.
ListFileKeyValueStore::ListFileKeyValueStore(KeyValueStore& inner, std::filesystem::path folder,
                                             std::vector<std::string> keys, Writer writer)
    : inner_(inner)
    , folder_(std::move(folder))
    , keys_(std::move(keys))
    , writer_(writer ? std::move(writer) : Writer(&WholeFile::replace))
{
    for (const std::string& key : keys_)
        migrate(key);
}

std::optional<std::filesystem::path> ListFileKeyValueStore::fileFor(std::string_view key) const
{
    if (!usableAsFileName(key))
        return std::nullopt;
    for (const std::string& chosen : keys_) {
        if (key == chosen || (key.size() > chosen.size() + 1 && key.starts_with(chosen) && key[chosen.size()] == '.'))
            return folder_ / std::string(key);
    }
    return std::nullopt;
}

ListFileKeyValueStore::FileRead ListFileKeyValueStore::readFile(const std::filesystem::path& path) const
{
    WholeFile::Read read = WholeFile::read(path, maxListFileSize);
    FileRead result;
    // WholeFile's outcomes are narrowed to three. Absent passes through without a message, found
    // is accepted only after the type and owner check, and every other case becomes failed, with a
    // problem text and a warning.
    switch (read.outcome) {
    case WholeFile::Read::Outcome::absent:
        return result;
    case WholeFile::Read::Outcome::found:
        // A missing owner is taken to be this user, so then only the type is checked.
        if (auto problem = typeOrOwnerProblem(read.type, read.owner.value_or(::geteuid()))) {
            result.problem = std::move(*problem);
            break;
        }
        result.outcome = FileRead::Outcome::found;
        result.bytes = std::move(read.bytes);
        return result;
    case WholeFile::Read::Outcome::cannotOpen:
        // Not opened: a link (never followed), or another user's file this user may not read.
        result.problem = entryProblem(path).value_or(FileErrorText::describe(read.error));
        break;
    case WholeFile::Read::Outcome::notRegularOrTooLarge:
        // Type and owner problems come first; only a file whose type and owner are both fine is
        // reported as too large.
        result.problem = typeOrOwnerProblem(read.type, read.owner.value_or(::geteuid()))
                             .value_or("파일이 너무 커서 목록 파일이 아닙니다.");
        break;
    case WholeFile::Read::Outcome::cannotRead:
        result.problem = FileErrorText::describe(read.error);
        break;
    }
    // Only the break cases reach this point, and each of them is a failure.
    result.outcome = FileRead::Outcome::failed;
    qCWarning(lcListFiles) << "cannot read" << path.c_str() << ":" << result.problem.c_str();
    return result;
}

std::optional<std::string> ListFileKeyValueStore::writeFile(const std::filesystem::path& path,
                                                            const std::string& bytes) const
{
    std::error_code ec;
    // create_directories returns true only when it made the folder, so only a folder created here
    // is set to owner-only; an existing folder keeps its mode.
    if (std::filesystem::create_directories(folder_, ec))
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    // ec can come from either call, so failing to restrict a newly made folder also stops the
    // write.
    if (ec) {
        qCWarning(lcListFiles) << "cannot create" << folder_.c_str() << ":" << ec.message().c_str();
        return FileErrorText::describe(ec.value());
    }
    // Whatever stands in the file's place and is not this user's list file is left alone.
    if (auto problem = entryProblem(path)) {
        // Nothing is written when a link, a folder, a non-regular file or another user's file
        // stands at the path.
        qCWarning(lcListFiles) << "not writing over" << path.c_str() << ":" << problem->c_str();
        return problem;
    }
    // The version being replaced stays as "<key>.previous": a second name for the same file, so
    // the list is never without its current file, not even for a moment.
    const auto keepPrevious = [&path] {
        const std::string previous = path.string() + std::string(previousSuffix);
        struct stat current {};
        // Nothing is kept when there is no current file, or when it is not a regular file of this
        // user, so a file that could not be read never becomes the previous version.
        if (::lstat(path.c_str(), &current) != 0 || typeOrOwnerProblem(current.st_mode & S_IFMT, current.st_uid))
            return;
        // Nor does it take the place of anything that is not this user's list file: the list is
        // saved without a previous version instead.
        if (auto problem = entryProblem(previous)) {
            qCWarning(lcListFiles) << "not replacing" << previous.c_str() << ":" << problem->c_str();
            return;
        }
        ::unlink(previous.c_str());
        // A hard link gives the previous name the same file without copying it. The old previous
        // version is unlinked first because link fails on a name that exists.
        if (::link(path.c_str(), previous.c_str()) == 0)
            return;
        std::error_code failed;
        // When linking fails, the bytes are copied instead, and only a successful copy is then
        // restricted to owner read and write.
        std::filesystem::copy_file(path, previous, std::filesystem::copy_options::overwrite_existing, failed);
        if (failed)
            qCWarning(lcListFiles) << "cannot keep the previous version of" << path.c_str();
        else
            std::filesystem::permissions(previous, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         failed);
    };
    // The new file is asked for with mode 0600. A returned failure names the step that failed and
    // its errno.
    const auto failure = writer_(path, bytes, S_IRUSR | S_IWUSR, keepPrevious);
    if (!failure)
        return std::nullopt;
    // The step only chooses the wording of the log; the returned text comes from the errno alone.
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
    return FileErrorText::describe(failure->error);
}

// Moves a value from the inner store into its file only when no file exists yet. A found file wins
// and the inner copy is dropped, and a failed read leaves both untouched. An absent file is
// written and read back, and the inner copy is removed only when the bytes match exactly.
void ListFileKeyValueStore::migrate(const std::string& key)
{
    const auto path = fileFor(key);
    if (!path)
        return;
    const auto stored = inner_.data(key);
    // Nothing to move when the inner store holds no data under the key.
    if (!stored)
        return;
    const FileRead read = readFile(*path);
    if (read.outcome == FileRead::Outcome::found) {
        // Moved before; the file is what counts. The settings copy can only be older.
        inner_.remove(key);
        return;
    }
    if (read.outcome == FileRead::Outcome::failed)
        return;
    // writeFile returns nothing on success, hence the negation; a failed write keeps the inner
    // copy for the next construction.
    if (!writeFile(*path, *stored)) {
        const FileRead check = readFile(*path);
        if (check.outcome == FileRead::Outcome::found && check.bytes == *stored) {
            inner_.remove(key);
            qCInfo(lcListFiles) << "moved" << key.c_str() << "out of the settings file into" << path->c_str();
        }
    }
}

std::optional<KeyValue> ListFileKeyValueStore::value(std::string_view key) const
{
    const auto path = fileFor(key);
    // Keys that are not backed by files go straight to the inner store, without taking the lock.
    if (!path)
        return inner_.value(key);
    std::lock_guard lock(mutex_);
    // Reading under the lock keeps unreadableFiles_ in step with the latest read of each key.
    FileRead read = readFile(*path);
    switch (read.outcome) {
    case FileRead::Outcome::found:
        unreadableFiles_.erase(std::string(key));
        return KeyValue{KeyValueData{std::move(read.bytes)}};
    case FileRead::Outcome::failed:
        // A failed read returns empty data rather than nothing, and records the problem for
        // readProblem and for setValue's refusal to write over the file.
        unreadableFiles_.insert_or_assign(std::string(key), std::move(read.problem));
        return KeyValue{KeyValueData{}};
    // With no file present, the inner store's value is returned, for example a non-binary value
    // stored under a chosen key.
    case FileRead::Outcome::absent:
        unreadableFiles_.erase(std::string(key));
        break;
    }
    return inner_.value(key);
}

std::optional<std::string> ListFileKeyValueStore::readProblem(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    // The transparent comparator lets find take the string_view directly. The entry only reflects
    // the last value() call for the key.
    const auto found = unreadableFiles_.find(key);
    if (found == unreadableFiles_.end())
        return std::nullopt;
    return found->second;
}

KeyValueWrite ListFileKeyValueStore::setValue(std::string_view key, KeyValue value)
{
    const auto path = fileFor(key);
    auto* data = std::get_if<KeyValueData>(&value);
    // Non-binary values of chosen keys, and every value of other keys, go to the inner store.
    if (!path || !data)
        return inner_.setValue(key, std::move(value));
    // Checked before locking; a previous version changes only through keepPrevious in writeFile.
    if (key.ends_with(previousSuffix))
        return KeyValueWrite::failed("이전 버전은 목록을 저장할 때만 바뀝니다.");
    std::lock_guard lock(mutex_);
    // A file last seen as unreadable is never written over, and its recorded problem is returned
    // as the failure.
    if (const auto unreadable = unreadableFiles_.find(key); unreadable != unreadableFiles_.end()) {
        qCWarning(lcListFiles) << "not writing over" << path->c_str() << ", which could not be read";
        return KeyValueWrite::failed(unreadable->second);
    }
    if (auto failure = writeFile(*path, data->bytes))
        return KeyValueWrite::failed(std::move(*failure));
    return {};
}

void ListFileKeyValueStore::remove(std::string_view key)
{
    const auto path = fileFor(key);
    if (path) {
        std::lock_guard lock(mutex_);
        // Returns early when the file was last unreadable, when the key names a previous version,
        // or when something other than this user's list file stands at the path. The early return
        // also skips the inner store, which keeps its value.
        if (unreadableFiles_.contains(key) || key.ends_with(previousSuffix) || entryProblem(*path))
            return;
        // Removing means renaming the file onto '<key>.previous', which replaces the older
        // previous version.
        if (::access(path->c_str(), F_OK) == 0) {
            // The removed value stays recoverable as the previous version.
            const std::string previous = path->string() + std::string(previousSuffix);
            ::unlink(previous.c_str());
            // A failed rename is only logged; the inner key is removed anyway.
            if (::rename(path->c_str(), previous.c_str()) != 0)
                qCWarning(lcListFiles) << "cannot remove" << path->c_str() << ":" << std::strerror(errno);
        }
    }
    inner_.remove(key);
}

KeyValueWrite ListFileKeyValueStore::move(std::string_view from, std::string_view to)
{
    const auto source = fileFor(from);
    const auto target = fileFor(to);
    // When either key is not backed by a file, KeyValueStore::move handles the move.
    if (!source || !target)
        return KeyValueStore::move(from, to);
    if (from.ends_with(previousSuffix) || to.ends_with(previousSuffix))
        return KeyValueWrite::failed("이전 버전은 목록을 저장할 때만 바뀝니다.");
    std::lock_guard lock(mutex_);
    struct stat info {};
    // A missing source counts as a successful move with nothing to do; any other lstat error fails
    // the move.
    if (::lstat(source->c_str(), &info) != 0) {
        if (errno == ENOENT) {
            unreadableFiles_.erase(std::string(from));
            return {};
        }
        return KeyValueWrite::failed(FileErrorText::describe(errno));
    }
    int renamed = -1;
    // An existing target is replaced only when both files read as found with identical bytes.
    if (::lstat(target->c_str(), &info) == 0) {
        // Only a copy of the same bytes made earlier may be replaced.
        const FileRead moved = readFile(*source);
        const FileRead there = readFile(*target);
        if (moved.outcome != FileRead::Outcome::found || there.outcome != FileRead::Outcome::found ||
            moved.bytes != there.bytes)
            return KeyValueWrite::failed("옮길 자리에 다른 파일이 있습니다.");
        renamed = ::rename(source->c_str(), target->c_str());
    } else {
        // The name was free a moment ago; RENAME_NOREPLACE keeps it from being taken meanwhile
        // where the file system supports it.
        renamed = ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE);
        // EINVAL or ENOSYS means the flag or the call is not supported, so plain rename is used,
        // which can overwrite a target created in the meantime.
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
            renamed = ::rename(source->c_str(), target->c_str());
    }
    if (renamed != 0) {
        // errno is saved before logging can change it.
        const int error = errno;
        qCWarning(lcListFiles) << "cannot move" << source->c_str() << "to" << target->c_str() << ":"
                               << std::strerror(error);
        return KeyValueWrite::failed(FileErrorText::describe(error));
    }
    // Syncing the folder makes the rename last through a crash.
    syncFolder(folder_);
    // Both keys lose their unreadable records; the file now lives under the target name and is
    // read afresh.
    unreadableFiles_.erase(std::string(from));
    unreadableFiles_.erase(std::string(to));
    qCInfo(lcListFiles) << "moved" << source->c_str() << "aside to" << target->c_str();
    return {};
}

} // namespace pelimo
