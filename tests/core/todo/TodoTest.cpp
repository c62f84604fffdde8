#include "core/todo/Todo.h"
#include "core/todo/TodoEnvelope.h"
#include "core/todo/TodoReminders.h"
#include "core/todo/TodoSections.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
const Calendar newYork = *Calendar::forTimeZone("America/New_York");

Timestamp at(const Calendar& calendar, int y, int m, int d, int h = 0, int min = 0) {
  return *calendar.wallTime(CivilDate{y, m, d}, h, min);
}

Todo todo(std::string title, Timestamp createdAt) {
  Todo t;
  t.title = std::move(title);
  t.createdAt = createdAt;
  return t;
}

std::vector<std::string> titles(const std::vector<Todo>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.title);
  return out;
}

// ---- record ----

TEST(TodoRecord, MinimalObjectAndOptionalBooleans) {
  const Todo minimal = decodeTodo(nlohmann::json::parse(
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"우유","done":false,"createdAt":10.5})"));
  // Absent optional keys decode to empty fields, modifiedAt falls back to createdAt while
  // updatedAt is absent, and a to-do without a source app id is manual.
  EXPECT_FALSE(minimal.notes || minimal.dueAt || minimal.reminderAt || minimal.important || minimal.sourceAppId);
  EXPECT_EQ(minimal.modifiedAt(), minimal.createdAt);
  EXPECT_TRUE(minimal.isManual());
  // Encoding writes only present keys, in sorted order, and writes the id in upper case though it
  // was read in lower case.
  EXPECT_EQ(dumpJson(encodeTodo(minimal)),
            R"({"createdAt":10.5,"done":false,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"우유"})");

  const std::string base = R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","done":true,"createdAt":0)";
  // hasTime has three states: null decodes like absent and is not re-encoded, while an explicit
  // false survives the round trip, so the two records compare unequal though neither is timed.
  const Todo nullTime = decodeTodo(nlohmann::json::parse("{" + base + R"(,"hasTime":null})"));
  const Todo falseTime = decodeTodo(nlohmann::json::parse("{" + base + R"(,"hasTime":false})"));
  EXPECT_FALSE(nullTime.hasTime);
  EXPECT_EQ(falseTime.hasTime, false);
  EXPECT_FALSE(nullTime.isTimed() || falseTime.isTimed());
  EXPECT_FALSE(encodeTodo(nullTime).contains("hasTime"));
  EXPECT_EQ(encodeTodo(falseTime).at("hasTime"), false);
  EXPECT_NE(nullTime, falseTime);
}

TEST(TodoRecord, UnreadableObjects) {
  // Each is refused: a missing "done", a string "done", a string "hasTime", and an id that is not
  // a UUID.
  for (const char* text : {R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","createdAt":0})",
                           R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","done":"no","createdAt":0})",
                           R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","done":true,"createdAt":0,"hasTime":"yes"})",
                           R"({"id":"nope","title":"t","done":true,"createdAt":0})"}) {
    EXPECT_THROW(decodeTodo(nlohmann::json::parse(text)), DecodingError) << text;
  }
}

TEST(TodoRecord, EqualityKeepsEveryField) {
  Todo a = todo("a", at(seoul, 2025, 1, 1));
  a.sourceAppName = "채널";
  EXPECT_TRUE(a.isManual()); // a name without an id is still manual
  Todo b = a;
  EXPECT_EQ(a, b);
  b.updatedAt = a.createdAt;
  EXPECT_NE(a, b);
  b = a;
  b.important = false;
  EXPECT_NE(a, b);
  // A full round trip keeps every field, sourceAppName included.
  EXPECT_EQ(decodeTodo(nlohmann::json::parse(dumpJson(encodeTodo(a)))), a);
}

// ---- sections ----

TEST(TodoSections, GroupingAtMidnight) {
  const Timestamp now = at(seoul, 2025, 6, 10, 15);
  const Timestamp tomorrow = at(seoul, 2025, 6, 11);
  Todo doneYesterday = todo("done yesterday", now);
  doneYesterday.dueAt = at(seoul, 2025, 6, 9);
  doneYesterday.done = true;
  Todo atTomorrow = todo("at tomorrow", now);
  atTomorrow.dueAt = tomorrow;
  Todo secondBefore = todo("a second before", now);
  secondBefore.dueAt = tomorrow - seconds(1);
  Todo overdue = todo("overdue", now);
  overdue.dueAt = at(seoul, 2025, 6, 1);

  // The to-do due one second before the next midnight is still today, and the one due exactly at
  // midnight is upcoming. The overdue one joins today and sorts first by due date. Done items go
  // to completed whatever their date, and a done item is never overdue.
  const auto s = TodoCalc::sections({doneYesterday, atTomorrow, secondBefore, overdue}, now, seoul);
  EXPECT_EQ(titles(s.today), (std::vector<std::string>{"overdue", "a second before"}));
  EXPECT_EQ(titles(s.upcoming), (std::vector<std::string>{"at tomorrow"}));
  EXPECT_EQ(titles(s.completed), (std::vector<std::string>{"done yesterday"}));
  EXPECT_FALSE(TodoCalc::isOverdue(doneYesterday, now, seoul));
}

TEST(TodoSections, DaylightSavingDayEndsAtItsMidnight) {
  // 2025-11-02 has 25 hours in New York: a to-do due at 23:30 that day is still today.
  const Timestamp now = at(newYork, 2025, 11, 2, 8);
  // Midnight is found in the calendar, not by adding 24 hours, so the extra hour keeps 23:30 in
  // today.
  Todo late = todo("late", now);
  late.dueAt = at(newYork, 2025, 11, 2, 23, 30);
  Todo next = todo("next", now);
  next.dueAt = at(newYork, 2025, 11, 3);
  const auto s = TodoCalc::sections({late, next}, now, newYork);
  EXPECT_EQ(titles(s.today), (std::vector<std::string>{"late"}));
  EXPECT_EQ(titles(s.upcoming), (std::vector<std::string>{"next"}));
}

TEST(TodoSections, UpcomingAndCompletedOrder) {
  const Timestamp now = at(seoul, 2025, 6, 10, 9); // a Tuesday
  Todo nextWeek = todo("next week", now);
  nextWeek.dueAt = at(seoul, 2025, 6, 17);
  Todo tomorrow = todo("tomorrow", now);
  tomorrow.dueAt = at(seoul, 2025, 6, 11);
  const Todo monday = todo("monday undated", at(seoul, 2025, 6, 9));
  const Todo tuesday = todo("tuesday undated", at(seoul, 2025, 6, 10));
  Todo doneOld = todo("done, created old", at(seoul, 2025, 1, 1));
  doneOld.done = true;
  Todo doneNew = todo("done, created new", at(seoul, 2025, 3, 1));
  doneNew.done = true;
  Todo doneWithDate = todo("done with date", at(seoul, 2024, 1, 1));
  doneWithDate.done = true;
  doneWithDate.completedAt = at(seoul, 2025, 2, 1);
  // Upcoming lists dated items by due date, then undated ones newest creation first. Completed
  // sorts newest first by completedAt, falling back to createdAt: "done with date" was created
  // earliest but completed between the other two creations, so it sits between them.
  const auto s = TodoCalc::sections({monday, nextWeek, doneOld, tuesday, doneWithDate, tomorrow, doneNew}, now, seoul);
  EXPECT_TRUE(s.today.empty());
  EXPECT_EQ(titles(s.upcoming),
            (std::vector<std::string>{"tomorrow", "next week", "tuesday undated", "monday undated"}));
  EXPECT_EQ(titles(s.completed),
            (std::vector<std::string>{"done, created new", "done with date", "done, created old"}));
}

TEST(TodoSections, EqualDueDatesKeepListOrder) {
  const Timestamp now = at(seoul, 2025, 6, 10, 9);
  Todo first = todo("first", now);
  first.dueAt = at(seoul, 2025, 6, 12);
  Todo second = todo("second", now);
  second.dueAt = first.dueAt;
  // Equal due dates keep input order, in upcoming and in today alike.
  EXPECT_EQ(titles(TodoCalc::sections({first, second}, now, seoul).upcoming),
            (std::vector<std::string>{"first", "second"}));
  // Due at 8:00 with now at 9:00 on the same day makes both overdue, so they appear in today.
  first.dueAt = second.dueAt = at(seoul, 2025, 6, 10, 8);
  EXPECT_EQ(titles(TodoCalc::sections({second, first}, now, seoul).today),
            (std::vector<std::string>{"second", "first"}));
}

TEST(TodoSections, Overdue) {
  Todo wholeDay = todo("whole day", at(seoul, 2025, 6, 1));
  wholeDay.dueAt = at(seoul, 2025, 6, 10);
  // A whole-day due date becomes overdue only from the next midnight; hasTime false behaves the
  // same.
  EXPECT_FALSE(TodoCalc::isOverdue(wholeDay, at(seoul, 2025, 6, 10, 23, 59), seoul));
  EXPECT_TRUE(TodoCalc::isOverdue(wholeDay, at(seoul, 2025, 6, 11), seoul));
  EXPECT_EQ(titles(TodoCalc::sections({wholeDay}, at(seoul, 2025, 6, 11), seoul).today),
            (std::vector<std::string>{"whole day"}));
  wholeDay.hasTime = false; // same as absent
  EXPECT_FALSE(TodoCalc::isOverdue(wholeDay, at(seoul, 2025, 6, 10, 23, 59), seoul));

  Todo timed = todo("timed", at(seoul, 2025, 6, 1));
  timed.dueAt = at(seoul, 2025, 6, 10, 9);
  timed.hasTime = true;
  // A timed to-do is overdue from one second after its due instant, not at it.
  EXPECT_FALSE(TodoCalc::isOverdue(timed, at(seoul, 2025, 6, 10, 9), seoul));
  EXPECT_TRUE(TodoCalc::isOverdue(timed, at(seoul, 2025, 6, 10, 9) + seconds(1), seoul));

  Todo done = timed;
  done.done = true;
  const Todo undated = todo("undated", at(seoul, 2025, 6, 1));
  const std::vector<Todo> list{timed, done, undated, wholeDay};
  // Two days later the timed and whole-day to-dos are overdue, the done one is excluded and the
  // undated one never counts, giving 2; openCount counts every not-done item, giving 3.
  EXPECT_EQ(TodoCalc::overdueCount(list, at(seoul, 2025, 6, 12), seoul), 2);
  EXPECT_EQ(TodoCalc::openCount(list), 3);
  EXPECT_EQ(TodoCalc::openCount({}), 0);
}

// ---- reminders ----

TEST(TodoReminders, PlanningRules) {
  const Timestamp now = at(seoul, 2025, 6, 10, 8);
  Todo atNow = todo("at now", now);
  atNow.reminderAt = now;
  Todo secondLater = todo("a second later", now);
  secondLater.reminderAt = now + seconds(1);
  Todo done = todo("done", now);
  done.reminderAt = now + hours(5);
  done.done = true;
  Todo ten = todo("ten", now);
  ten.reminderAt = at(seoul, 2025, 6, 10, 10);
  Todo nine = todo("nine", now);
  nine.reminderAt = at(seoul, 2025, 6, 10, 9);
  Todo alsoNine = todo("also nine", now);
  alsoNine.reminderAt = nine.reminderAt;

  // A reminder exactly at now is skipped, and so is a done to-do. The other four sort by fire time
  // with ties in list order, and badges number them upward from one past the fifth argument.
  const auto plan = TodoCalc::plannedReminders({atNow, ten, done, nine, secondLater, alsoNine}, now, 60, 3, seoul);
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(plan[0].title, "a second later");
  EXPECT_EQ(plan[1].title, "nine");
  EXPECT_EQ(plan[2].title, "also nine");
  EXPECT_EQ(plan[3].title, "ten");
  for (std::size_t p = 0; p < plan.size(); ++p) EXPECT_EQ(plan[p].badge, 4 + static_cast<std::int64_t>(p));
  EXPECT_EQ(plan[1].id, "todo-" + nine.id.text());
  EXPECT_EQ(plan[1].todoId, nine.id.text());
  EXPECT_EQ(plan[1].fireAt, *nine.reminderAt);
  // A limit of zero plans nothing.
  EXPECT_TRUE(TodoCalc::plannedReminders({ten, nine}, now, 0, 3, seoul).empty());
}

TEST(TodoReminders, LimitKeepsTheEarliest) {
  const Timestamp now = at(seoul, 2025, 6, 10, 8);
  std::vector<Todo> list;
  // The list is built in descending order, and reminder i fires i+1 minutes out; sorting keeps t0
  // through t59 and drops t60, the latest.
  for (int i = 60; i >= 0; --i) {
    Todo t = todo("t" + std::to_string(i), now);
    t.reminderAt = now + minutes(i + 1);
    list.push_back(t);
  }
  const auto plan = TodoCalc::plannedReminders(list, now, 60, 0, seoul);
  ASSERT_EQ(plan.size(), 60u);
  EXPECT_EQ(plan.front().title, "t0");
  EXPECT_EQ(plan.back().title, "t59");
}

TEST(TodoReminders, TiesAtTheLimitKeepListOrder) {
  const Timestamp now = at(seoul, 2025, 6, 10, 8);
  std::vector<Todo> list;
  for (int i = 0; i < 30; ++i) {
    Todo t = todo("t" + std::to_string(i), now);
    // Every third item (t0, t3 and so on) is at 90 minutes and the other twenty at 10, so a limit
    // of 7 keeps the first seven ten-minute items in list order.
    t.reminderAt = now + minutes(i % 3 == 0 ? 90 : 10); // twenty on the same minute, ten later
    list.push_back(t);
  }
  const auto plan = TodoCalc::plannedReminders(list, now, 7, 0, seoul);
  ASSERT_EQ(plan.size(), 7u);
  const std::vector<std::string> expected{"t1", "t2", "t4", "t5", "t7", "t8", "t10"};
  for (std::size_t p = 0; p < plan.size(); ++p) EXPECT_EQ(plan[p].title, expected[p]);
}

TEST(TodoReminders, BodiesAndIdentifiers) {
  Todo t = todo("", at(seoul, 2025, 6, 1));
  // Without a due date the body is generic; with one it is formatted in the calendar and locale,
  // adding the time only when hasTime is true.
  EXPECT_EQ(TodoCalc::reminderBody(t, seoul, "ko_KR"), "할 일 알림");
  t.dueAt = at(seoul, 2025, 7, 25);
  EXPECT_EQ(TodoCalc::reminderBody(t, seoul, "ko_KR"), "기한 7월 25일");
  t.dueAt = at(seoul, 2025, 7, 25, 15, 5);
  t.hasTime = true;
  EXPECT_EQ(TodoCalc::reminderBody(t, seoul, "ko_KR"), "기한 7월 25일 오후 3:05");
  const Uuid id = *Uuid::fromText("abcdef00-0000-4000-8000-000000000001");
  EXPECT_EQ(TodoCalc::reminderIdentifier(id), "todo-ABCDEF00-0000-4000-8000-000000000001");
  EXPECT_EQ(TodoCalc::reminderIdentifiers(id), (std::vector<std::string>{"todo-ABCDEF00-0000-4000-8000-000000000001"}));
}

// ---- envelope ----

TEST(TodoEnvelope, LoadAndMerge) {
  const Timestamp now = at(seoul, 2025, 6, 10, 8);
  TodoEnvelope stored;
  Todo a = todo("a", now - hours(10));
  // upsert stamps updatedAt with the time passed in, not with createdAt, and the set schemaVersion
  // survives encoding.
  stored.upsert(a, now - hours(1));
  stored.schemaVersion = 7;
  const auto loaded = loadTodoEnvelope(stored.encode());
  EXPECT_EQ(loaded.envelope, stored);
  EXPECT_FALSE(loaded.unreadable);
  EXPECT_EQ(loaded.envelope.items.at(0).updatedAt, now - hours(1));

  // A missing schemaVersion, missing tombstones, an item without "done", or text that is not JSON
  // each make the load unreadable, with an empty default envelope.
  for (const std::string bad : {R"({"items":[],"tombstones":{}})", R"({"items":[],"schemaVersion":1})",
                                R"({"items":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","createdAt":0}],"schemaVersion":1,"tombstones":{}})",
                                "]["}) {
    const auto broken = loadTodoEnvelope(bad);
    EXPECT_TRUE(broken.unreadable) << bad;
    EXPECT_EQ(broken.envelope, TodoEnvelope{}) << bad;
  }
  // Nothing stored is an empty list, not an unreadable one.
  EXPECT_FALSE(loadTodoEnvelope(std::nullopt).unreadable);

  // A remote copy marked done with the same stamp does not win; a remote tombstone newer than the
  // local copy deletes it; the result carries the larger version.
  TodoEnvelope remote;
  Todo remoteA = stored.items[0];
  remoteA.done = true;
  remote.items = {remoteA};
  // remoteA keeps a's updatedAt, so neither copy is newer and the local one is kept.
  auto merged = TodoMerge::merge(stored, remote, now);
  EXPECT_FALSE(merged.items.at(0).done);
  EXPECT_EQ(merged.schemaVersion, 7);
  remote.items.clear();
  remote.tombstones[a.id.text()] = now;
  // The tombstone at now is newer than a's update an hour earlier, so the item goes and the
  // tombstone is kept.
  merged = TodoMerge::merge(stored, remote, now);
  EXPECT_TRUE(merged.items.empty());
  EXPECT_EQ(merged.tombstones.at(a.id.text()), now);
  // Merging when exactly tombstoneRetention has passed since the tombstone drops it.
  merged = TodoMerge::merge(stored, remote, now + TodoMerge::tombstoneRetention);
  EXPECT_TRUE(merged.tombstones.empty());
}

} // namespace
} // namespace pelimo
