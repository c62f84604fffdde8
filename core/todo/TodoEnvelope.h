#pragma once

// The to-do store's list: an envelope of to-dos and tombstones (see core/dday/TombstoneEnvelope.h
// for the form and the merge rules, shared with D-Days), kept in the user settings under
// "pel.todos.v1" and mirrored to the cloud copy under "pel.todos.envelope.v1".

#include "core/dday/TombstoneEnvelope.h"
#include "core/todo/Todo.h"

#include <optional>
#include <string>

namespace pelimo {

using TodoEnvelope = TombstoneEnvelope<Todo>;

// Loads the store's list from the stored bytes (absent when the key holds nothing): readable
// data exactly as read; absent data an empty envelope (version 1); unreadable data an empty
// envelope with `unreadable` set, and the store must then leave the stored bytes as they are.
LoadedEnvelope<Todo> loadTodoEnvelope(const std::optional<std::string>& data);

namespace TodoMerge {
inline constexpr auto tombstoneRetention = kTombstoneRetention;
// See mergeEnvelopes(): the store passes its own list (version 1) as local and the cloud copy
// as remote; the backup restore passes the local list and the backup's to-dos.
TodoEnvelope merge(const TodoEnvelope& local, const TodoEnvelope& remote, Timestamp now);
} // namespace TodoMerge

} // namespace pelimo
