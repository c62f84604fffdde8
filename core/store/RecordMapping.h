#pragma once

// Generic row mapping for the store's records. A record declares its table name and its columns
// as the model's field table (coding::field("column_name", &Record::member)), key column first;
// the functions here walk that table to build SQL, bind a record and read one back, so no record
// writes its own mapping code.

#include "core/store/Connection.h"
#include "core/store/DatabaseError.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace pelimo::rows {

template<class R>
constexpr std::size_t columnCount = std::tuple_size_v<decltype(R::fields())>;

template<class R, class Visit>
void forEachColumn(Visit&& visit)
{
    std::apply([&](const auto&... f) { (visit(f), ...); }, R::fields());
}

template<class R>
std::string keyColumn()
{
    return std::string(std::get<0>(R::fields()).name);
}

// "a, b, c"
template<class R>
const std::string& columnList()
{
    static const std::string list = [] {
        std::string out;
        forEachColumn<R>([&](const auto& f) {
            if (!out.empty())
                out += ", ";
            out += f.name;
        });
        return out;
    }();
    return list;
}

// "SELECT a, b, c FROM table"; add WHERE, ORDER BY and LIMIT after it.
template<class R>
const std::string& selectSql()
{
    static const std::string sql = "SELECT " + columnList<R>() + " FROM " + R::tableName;
    return sql;
}

// "INSERT [OR IGNORE] INTO table (a, b, c) VALUES (?,?,?)", bound with bindColumns.
template<class R>
const std::string& insertSql(bool orIgnore = false)
{
    static const std::string plain = std::string("INSERT INTO ") + R::tableName + " (" + columnList<R>() + ") VALUES ("
                                     + Connection::placeholders(columnCount<R>) + ")";
    static const std::string ignoring = std::string("INSERT OR IGNORE INTO ") + R::tableName + " (" + columnList<R>()
                                        + ") VALUES (" + Connection::placeholders(columnCount<R>) + ")";
    return orIgnore ? ignoring : plain;
}

// "UPDATE table SET b = ?, c = ? WHERE a = ?": every column by the key, bound with bindForUpdate.
template<class R>
const std::string& updateByKeySql()
{
    static const std::string sql = [] {
        std::string sets;
        bool first = true;
        forEachColumn<R>([&](const auto& f) {
            if (first) {
                first = false;
                return;
            }
            if (!sets.empty())
                sets += ", ";
            sets += std::string(f.name) + " = ?";
        });
        return std::string("UPDATE ") + R::tableName + " SET " + sets + " WHERE " + keyColumn<R>() + " = ?";
    }();
    return sql;
}

// Binds every column in table order from parameter 1.
template<class R>
void bindColumns(SQLite::Statement& stmt, const R& record)
{
    int index = 1;
    forEachColumn<R>([&](const auto& f) { Connection::bindValue(stmt, index++, record.*(f.member)); });
}

// Binds the non-key columns from parameter 1, then the key, to match updateByKeySql.
template<class R>
void bindForUpdate(SQLite::Statement& stmt, const R& record)
{
    int index = 1;
    bool first = true;
    forEachColumn<R>([&](const auto& f) {
        if (first) {
            first = false;
            return;
        }
        Connection::bindValue(stmt, index++, record.*(f.member));
    });
    Connection::bindValue(stmt, index, record.*(std::get<0>(R::fields()).member));
}

namespace detail {
[[noreturn]] inline void throwMissing(std::string_view table, std::string_view column)
{
    throw DatabaseError(std::string("NULL in required column ") + std::string(table) + "." + std::string(column),
                        SQLITE_MISMATCH);
}

template<class T>
void readColumn(const SQLite::Column& column, T& out, std::string_view table, std::string_view name)
{
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        out = Connection::optionalText(column);
    } else {
        if (column.isNull())
            throwMissing(table, name);
        if constexpr (std::is_same_v<T, std::string>)
            out = column.getString();
        else if constexpr (std::is_same_v<T, bool>)
            out = column.getInt64() != 0;
        else if constexpr (std::is_same_v<T, std::int64_t>)
            out = column.getInt64();
        else
            static_assert(sizeof(T) == 0, "column type without a mapping");
    }
}
} // namespace detail

// Reads the current row of a statement built on selectSql (columns in table order). A NULL in a
// column that the record does not declare optional fails with DatabaseError.
template<class R>
R readRecord(SQLite::Statement& stmt)
{
    R record;
    int index = 0;
    forEachColumn<R>(
        [&](const auto& f) { detail::readColumn(stmt.getColumn(index++), record.*(f.member), R::tableName, f.name); });
    return record;
}

// True when every column holds the same bytes (the model's == compares text up to canonical
// equivalence, which is not enough to skip a write).
template<class R>
bool sameColumns(const R& a, const R& b)
{
    bool same = true;
    forEachColumn<R>([&](const auto& f) { same = same && a.*(f.member) == b.*(f.member); });
    return same;
}

} // namespace pelimo::rows
