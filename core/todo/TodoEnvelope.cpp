#include "core/todo/TodoEnvelope.h"

namespace pelimo {

LoadedEnvelope<Todo> loadTodoEnvelope(const std::optional<std::string>& data) {
  LoadedEnvelope<Todo> loaded;
  if (!data) return loaded;
  try {
    loaded.envelope = TodoEnvelope::decode(*data);
  } catch (const DecodingError& e) {
    loaded.unreadable = e.what();
  }
  return loaded;
}

namespace TodoMerge {
TodoEnvelope merge(const TodoEnvelope& local, const TodoEnvelope& remote, Timestamp now) {
  return mergeEnvelopes(local, remote, now);
}
} // namespace TodoMerge

} // namespace pelimo
