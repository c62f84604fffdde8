/*
 * Thin wrappers that bind the shared tombstone envelope's load and merge templates to to-dos.
 */
#include "core/todo/TodoEnvelope.h"

namespace pelimo {

LoadedEnvelope<Todo> loadTodoEnvelope(const std::optional<std::string>& data) { return loadEnvelope<Todo>(data); }

namespace TodoMerge {
TodoEnvelope merge(const TodoEnvelope& local, const TodoEnvelope& remote, Timestamp now) {
  return mergeEnvelopes(local, remote, now);
}
} // namespace TodoMerge

} // namespace pelimo
