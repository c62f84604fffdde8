#pragma once

// Turns the D-Day or to-do section of a read backup into the whole envelope the matching store is
// to hold afterwards, with the numbers shown to the user. Pure: the caller hands the result to the
// store's replace-all operation (and keeps the old envelope for undo).
//
//   merge   adds and refreshes items; per id the newer copy wins (the local one on a tie), a local
//           tombstone at or after a record's stamp keeps it out; nothing is taken away.
//   replace the store holds exactly the file's items afterwards, each stamped `now`, except local
//           items whose record the reader dropped or the conversion rejected: those stay as they
//           are, so a damaged file never deletes what it failed to restore.

#include "core/backup/BackupFormat.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"
#include "core/dday/TombstoneEnvelope.h"
#include "core/todo/Todo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelimo::BackupApply {

enum class Mode : std::uint8_t { merge = 0, replace = 1 };

struct Counts {
    std::int64_t added = 0;   // from the file, not held before, held now
    std::int64_t updated = 0; // from the file, in place of a local item
    std::int64_t skipped = 0; // dropped by the reader, rejected by the conversion, or (merge) not newer / kept out
    std::int64_t deleted = 0; // local items removed (replace only)

    friend bool operator==(const Counts&, const Counts&) = default;
};

template<class Item>
using Result = std::pair<TombstoneEnvelope<Item>, Counts>;

// `dropped` and `droppedIDs` are the section's droppedDDays / droppedDDayIDs from the reader.
// `now` is the one instant of the call: every time written and every tombstone's age come from it.
Result<DDay> applyDDays(const std::vector<BackupDDay>& incoming, const std::vector<DDay>& items,
                        const Tombstones& tombstones, std::int64_t schemaVersion, Mode mode, Timestamp now,
                        const Calendar& calendar, std::int64_t dropped, const std::vector<std::string>& droppedIDs);

Result<Todo> applyTodos(const std::vector<BackupTodo>& incoming, const std::vector<Todo>& items,
                        const Tombstones& tombstones, std::int64_t schemaVersion, Mode mode, Timestamp now,
                        const Calendar& calendar, std::int64_t dropped, const std::vector<std::string>& droppedIDs);

// One item per id, in the order of first appearance, each holding the last item with that id.
std::vector<DDay> dedupeDDays(const std::vector<DDay>& items);
std::vector<Todo> dedupeTodos(const std::vector<Todo>& items);

// Younger than the 180 days a tombstone is kept (one dated after `now` counts as recent).
bool isRecentTombstone(Timestamp deletedAt, Timestamp now);

} // namespace pelimo::BackupApply
