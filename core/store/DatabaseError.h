#pragma once

#include <stdexcept>
#include <string>

namespace pelimo {

// An error of the local database: SQLite's message with its primary and extended result codes.
// Every store operation throws this (or its subclass MigrationError) and nothing else of its own.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code, int extendedCode = -1)
        : std::runtime_error(message)
        , m_code(code)
        , m_extendedCode(extendedCode < 0 ? code : extendedCode)
    {
    }

    // SQLite's primary result code (SQLITE_CONSTRAINT, SQLITE_NOTADB, ...).
    int code() const noexcept { return m_code; }
    int extendedCode() const noexcept { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// A schema migration that failed; the migrations applied before it stay applied.
class MigrationError : public DatabaseError {
public:
    MigrationError(const std::string& migration, const DatabaseError& cause)
        : DatabaseError("migration " + migration + " failed: " + cause.what(), cause.code(), cause.extendedCode())
        , m_migration(migration)
    {
    }

    const std::string& migration() const noexcept { return m_migration; }

private:
    std::string m_migration;
};

} // namespace pelimo
