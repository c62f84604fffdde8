#pragma once

#include <string>
#include <vector>

namespace pelimo {

class DatabaseQueue;

// One schema step: an identifier for the ledger and its statements, run in order without
// arguments.
struct Migration {
    std::string identifier;
    std::vector<std::string> statements;
};

// Brings a database up to date. The identifiers of applied migrations are kept in a ledger table
// inside the same database; a migration found there never runs again. Each pending migration runs
// in its own transaction together with its ledger row, so a failing one leaves the database as it
// was after the one before it. The migrator never erases or rebuilds anything on its own.
class Migrator {
public:
    static constexpr const char* kLedgerTable = "schema_migrations";

    explicit Migrator(std::vector<Migration> migrations);

    // Applies the pending migrations in registration order. Throws MigrationError for the first
    // one that fails (the later ones are not attempted), DatabaseError when the ledger cannot be
    // read.
    void migrate(DatabaseQueue& queue) const;

    // The identifiers in the ledger, in the order they were applied; empty when there is no ledger.
    static std::vector<std::string> appliedIdentifiers(DatabaseQueue& queue);

private:
    std::vector<Migration> m_migrations;
};

} // namespace pelimo
