/*
 * Applies schema migrations and records each one in a ledger table. It reads the applied
 * identifiers, creates the ledger when none was read, then runs each pending migration's
 * statements and its ledger row in one write. A DatabaseError from that write becomes a
 * MigrationError naming the migration.
 */
#include "core/store/Migrator.h"

#include "core/store/DatabaseQueue.h"

#include <algorithm>

namespace pelimo {

namespace {

bool ledgerExists(Connection& connection)
{
    auto& stmt = connection.statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    Connection::ResetOnExit reset{stmt};
    Connection::bindAll(stmt, std::string(Migrator::kLedgerTable));
    return stmt.executeStep();
}

std::vector<std::string> readLedger(Connection& connection)
{
    std::vector<std::string> identifiers;
    // Without a ledger no migration has run, and selecting from the missing table would fail.
    if (!ledgerExists(connection))
        return identifiers;
    auto& stmt = connection.statement(std::string("SELECT identifier FROM ") + Migrator::kLedgerTable + " ORDER BY rowid");
    while (stmt.executeStep())
        identifiers.push_back(stmt.getColumn(0).getString());
    return identifiers;
}

} // namespace

Migrator::Migrator(std::vector<Migration> migrations)
    : m_migrations(std::move(migrations))
{
}

void Migrator::migrate(DatabaseQueue& queue) const
{
    std::vector<std::string> applied = queue.read(readLedger);
    // An empty list may also mean an existing but empty ledger, so the write checks again before
    // creating the table.
    if (applied.empty()) {
        queue.write([](Connection& connection) {
            if (!ledgerExists(connection))
                connection.executeScript(std::string("CREATE TABLE ") + kLedgerTable
                                         + " (identifier TEXT NOT NULL PRIMARY KEY)");
        });
    }

    for (const Migration& migration : m_migrations) {
        if (std::find(applied.begin(), applied.end(), migration.identifier) != applied.end())
            continue;
        try {
            // The statements and the ledger row share one write, so a failing statement leaves
            // neither behind.
            queue.write([&](Connection& connection) {
                for (const std::string& statement : migration.statements)
                    connection.executeScript(statement);
                connection.run(std::string("INSERT INTO ") + kLedgerTable + " (identifier) VALUES (?)", kLedgerTable,
                               migration.identifier);
            });
        } catch (const DatabaseError& error) {
            // Throwing ends the loop: later migrations are not attempted, and earlier ones stay
            // committed.
            throw MigrationError(migration.identifier, error);
        }
    }
}

std::vector<std::string> Migrator::appliedIdentifiers(DatabaseQueue& queue)
{
    return queue.read(readLedger);
}

} // namespace pelimo
