#pragma once

// A to-do the user keeps on this machine: a title with optional notes, an optional due date (a
// whole day, or an instant when hasTime is true), at most one reminder, an importance mark, a
// completion state and an optional link to the channel whose message it was saved from. A plain
// value; the field table drives its JSON (the stores' form: field names as keys, dates as seconds
// since 2001-01-01 UTC), equality and hash. Optional booleans keep absent and false apart for
// equality and JSON; the logic counts only true.

#include "core/dday/PersonalCoding.h"
#include "core/model/Json.h"
#include "core/model/Timestamp.h"
#include "core/model/Uuid.h"

#include <chrono>
#include <optional>
#include <string>

namespace pelimo {

struct Todo {
  Uuid id = Uuid::random();
  std::string title;
  std::optional<std::string> notes;
  // When hasTime is true the instant counts, otherwise only its calendar day (the editor stores
  // the start of that day).
  std::optional<Timestamp> dueAt;
  std::optional<bool> hasTime;
  std::optional<Timestamp> reminderAt;
  bool done = false;
  std::optional<Timestamp> completedAt; // cleared when reopened
  std::optional<bool> important;
  std::optional<std::string> sourceAppId;
  std::optional<std::string> sourceAppName;
  std::optional<std::string> sourceAppIcon;
  Timestamp createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  std::optional<Timestamp> updatedAt; // set by every save through the store's envelope

  static constexpr auto fields() {
    return std::tuple{
        coding::field("id", &Todo::id),
        coding::field("title", &Todo::title),
        coding::field("notes", &Todo::notes),
        coding::field("dueAt", &Todo::dueAt),
        coding::field("hasTime", &Todo::hasTime),
        coding::field("reminderAt", &Todo::reminderAt),
        coding::field("done", &Todo::done),
        coding::field("completedAt", &Todo::completedAt),
        coding::field("important", &Todo::important),
        coding::field("sourceAppId", &Todo::sourceAppId),
        coding::field("sourceAppName", &Todo::sourceAppName),
        coding::field("sourceAppIcon", &Todo::sourceAppIcon),
        coding::field("createdAt", &Todo::createdAt),
        coding::field("updatedAt", &Todo::updatedAt),
    };
  }

  // The stamp merges compare: updatedAt, else createdAt.
  Timestamp modifiedAt() const { return updatedAt.value_or(createdAt); }
  bool isTimed() const { return hasTime.value_or(false); }
  bool isImportant() const { return important.value_or(false); }
  // Made by hand, not saved from a message.
  bool isManual() const { return !sourceAppId.has_value(); }
};

// The store's JSON of one to-do (throws DecodingError on reading; writing cannot fail).
inline Todo decodeTodo(const nlohmann::json& object) { return decodeJson<Todo>(object, kPersonalStoreCoding); }
inline nlohmann::json encodeTodo(const Todo& todo) { return encodeJson(todo, kPersonalStoreCoding); }

} // namespace pelimo
