#pragma once

#include "core/backup/BackupFormat.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelimo {

// Limits that the record conversion applies to single records, in user-perceived characters.
namespace BackupLimits {
inline constexpr std::size_t maxTitleLength = 200;
inline constexpr std::size_t maxNotesLength = 10000;
} // namespace BackupLimits

namespace BackupCodec {

// The largest backup accepted, in bytes (8 MiB); one byte more is too large.
inline constexpr std::size_t maxSize = 8u * 1024u * 1024u;

// The one error of reading a backup.
class DecodeError : public std::runtime_error {
public:
    enum class Kind { unsupportedVersion, notBackupFile, tooLarge };

    static DecodeError unsupportedVersion(std::int64_t version);
    static DecodeError notBackupFile();
    static DecodeError tooLarge();

    Kind kind() const noexcept { return kind_; }
    // The file's version; meaningful only for unsupportedVersion.
    std::int64_t version() const noexcept { return version_; }

    friend bool operator==(const DecodeError& a, const DecodeError& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::unsupportedVersion || a.version_ == b.version_);
    }

private:
    DecodeError(Kind kind, std::int64_t version, const char* what)
        : std::runtime_error(what), kind_(kind), version_(version) {}

    Kind kind_;
    std::int64_t version_;
};

// The JSON text of the document: pretty-printed, keys sorted, "/" and non-ASCII unescaped,
// date-times in UTC with whole seconds, optional members without a value left out.
std::string encode(const BackupFile& file);

// Reads a backup: the size, then the header ("format", then "version"), then the document with
// its sections read leniently. Throws only DecodeError.
BackupFile decode(std::string_view bytes);

// Throws tooLarge when a byte count exceeds maxSize.
void checkSize(std::uint64_t byteCount);

} // namespace BackupCodec
} // namespace pelimo
