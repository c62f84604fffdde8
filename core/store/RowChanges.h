#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// One row that a transaction inserted, updated or deleted in a traced table, with the values of the
// traced columns (in the order they were named) before and after the change, as SQLite's text of
// each value (NULL as none).
struct RowChange {
    using Values = std::vector<std::optional<std::string>>;

    std::optional<std::int64_t> rowidBefore; // none for an insert
    std::optional<std::int64_t> rowidAfter;  // none for a delete
    Values before;                           // empty for an insert
    Values after;                            // empty for a delete
    // Bit k: traced column k holds another value after the change. Inserts and deletes set every bit
    // and otherColumnsChanged.
    std::uint64_t changedColumns = ~std::uint64_t{0};
    // A column that is not traced may have changed: false only for an update whose statement named
    // its SET list, and that list has traced columns only (Connection::runSetting).
    bool otherColumnsChanged = true;

    bool changed(std::size_t column) const { return (changedColumns >> column) & 1u; }
};

// What one committed transaction did to one table.
struct TableChange {
    // Every changed row is in `rows`. False when rows changed that are not listed (the table is
    // not traced, too many rows changed, or a statement failed part-way): whoever follows the table
    // must read it again.
    bool rowsKnown = true;
    std::vector<RowChange> rows;
};

// The tables one committed transaction changed, by name.
using ChangeSet = std::map<std::string, TableChange, std::less<>>;

} // namespace pelimo
