#pragma once

#include "core/identity/TokenStore.h"

#include <filesystem>
#include <string>

namespace pelimo {

// A token kept in a file only its owner may read or write (mode 0600), for machines where no
// Secret Service can keep it. Writes replace the file atomically, so a crash leaves either the
// old token or the new one, never a torn one.
class TokenFile {
public:
    explicit TokenFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // found, absent (no file, or not UTF-8 text), or unavailable (the file exists but cannot be read).
    TokenLoad read() const;
    bool write(const std::string& token) const;
    // True when no file remains.
    bool remove() const;

private:
    std::filesystem::path m_path;
};

} // namespace pelimo
