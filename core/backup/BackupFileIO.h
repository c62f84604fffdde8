#pragma once

// Reading and writing backup files on disk. A backup is chosen by the user and may be anything:
// a FIFO or a device must not hang the reader and a huge file must not be loaded, so the size is
// checked before reading and no more than the limit plus one byte is ever read. Backups hold
// personal data, so they are written owner-only and atomically.

#include "core/backup/BackupFormat.h"

#include <stdexcept>
#include <string>

namespace pelimo {

// A failure of the file system while reading or writing a backup; what() is a Korean sentence
// fit to follow "파일을 읽지 못했습니다. " or a similar lead-in.
class BackupFileError : public std::runtime_error {
public:
    BackupFileError(int errorNumber, const std::string& description)
        : std::runtime_error(description), errorNumber_(errorNumber) {}
    // errno of the failing call; 0 when the refusal is ours (not a regular file).
    int errorNumber() const noexcept { return errorNumber_; }

private:
    int errorNumber_;
};

namespace BackupFileIO {

// The bytes of the file at `path`. Throws BackupCodec::DecodeError (tooLarge) for a file larger
// than BackupCodec::maxSize, before reading it; BackupFileError for anything that is not a
// regular file and for read errors.
std::string readBackupBytes(const std::string& path);

// readBackupBytes, then BackupCodec::decode.
BackupFile loadBackupFile(const std::string& path);

// Replaces the file at `path` with `bytes`: a temporary file beside it, mode 0600, written in
// full and synced, then renamed over the target. Only a new name or a regular file is written:
// anything else there (a device, a pipe, a folder, a symbolic link) is refused untouched. On
// failure the target is unchanged and the temporary file removed. Throws BackupFileError.
void writeBackupBytes(const std::string& path, const std::string& bytes);

// BackupCodec::encode, then writeBackupBytes.
void saveBackupFile(const std::string& path, const BackupFile& file);

} // namespace BackupFileIO
} // namespace pelimo
