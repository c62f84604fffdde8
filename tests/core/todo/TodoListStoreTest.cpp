#include "core/settings/InMemoryKeyValueStore.h"
#include "core/todo/TodoListStore.h"
#include "core/todo/TodoReminders.h"
#include "tests/support/ReminderCenter.h"

#include <gtest/gtest.h>

#include <map>

namespace pelimo {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// One fixed zone keeps the at() helper and the store's calendar agreeing on every wall-clock time.
const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");

// Builds an instant from a Seoul wall-clock time; the result of wallTime is dereferenced, so each
// time used must exist in that zone.
Timestamp at(int y, int m, int d, int h = 0, int min = 0) { return *seoul.wallTime(CivilDate{y, m, d}, h, min); }

// Whether a to-do's reminder is waiting, and whether it was withdrawn.
class Center final : public testing::ReminderCenter {
public:
    bool planned(const Todo& todo) const { return pending.contains(TodoCalc::reminderIdentifier(todo.id)); }
    bool withdrawn(const Todo& todo) const { return withdrewPending(TodoCalc::reminderIdentifier(todo.id)); }
};

// A cloud store that keeps what it is given (another device's copy can be put in).
class Cloud final : public CloudKeyValueStore {
public:
    // std::less<> makes the map transparent, so find can take the string_view key without building
    // a std::string.
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> data(std::string_view key) const override
    {
        auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void setData(std::string_view key, std::string bytes) override { values[std::string(key)] = std::move(bytes); }
    // synchronize always reports success, so pushes never fail in these tests.
    bool synchronize() override { return true; }
    void setExternalChangeHandler(std::function<void()> handler) override { changed = std::move(handler); }
    std::function<void()> changed;
};

// Settings whose writes to the side keys are lost (a full disk, say).
class LosingSideCopies final : public KeyValueStore {
public:
    InMemoryKeyValueStore inner;
    std::optional<KeyValue> value(std::string_view key) const override { return inner.value(key); }
    KeyValueWrite setValue(std::string_view key, KeyValue value) override
    {
        // Any key containing ".unreadable" is silently dropped while an empty KeyValueWrite is
        // still returned, so a side copy never lands; other keys are written normally.
        if (std::string_view(key).find(".unreadable") == std::string_view::npos)
            inner.setValue(key, std::move(value));
        return {};
    }
    void remove(std::string_view key) override { inner.remove(key); }
};

Todo todo(std::string title, std::optional<Timestamp> reminder = std::nullopt)
{
    Todo t;
    t.title = std::move(title);
    t.createdAt = at(2026, 3, 1, 8);
    t.reminderAt = reminder;
    return t;
}

class TodoListStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<TodoListStore> open(KeyValueStore& store, bool cloudSync = false)
    {
        // The clock lambda captures this and reads now on every call, so a test moves time by
        // changing now after opening the store.
        auto list = std::make_unique<TodoListStore>(
            PersonalListServices{store, cloud, notifier, [this] { return now; }, [] { return seoul; }});
        // start() runs once before any other call; cloudSync decides whether the store also pushes
        // to and pulls from the Cloud fake.
        list->start(cloudSync);
        return list;
    }
    std::unique_ptr<TodoListStore> open(bool cloudSync = false) { return open(defaults, cloudSync); }

    Timestamp now = at(2026, 3, 10, 12);
    InMemoryKeyValueStore defaults;
    Cloud cloud;
    Center center;
    // Requests scheduled by the notifier land in center.pending, which Center::planned inspects.
    UNNotifier notifier{center, TriggerCalendar::gregorian("Asia/Seoul")};
};

TEST_F(TodoListStoreTest, FirstStartWritesNothingUntilTheFirstChange)
{
    auto list = open();
    EXPECT_TRUE(list->items().empty());
    // A first start over empty settings leaves the key absent; only the upsert below creates it.
    EXPECT_FALSE(defaults.contains("pel.todos.v1"));

    list->upsert(todo("우유", at(2026, 3, 11, 9)));
    const auto stored = defaults.data("pel.todos.v1");
    ASSERT_TRUE(stored);
    const auto loaded = loadTodoEnvelope(stored);
    ASSERT_EQ(loaded.envelope.items.size(), 1u);
    EXPECT_EQ(loaded.envelope.schemaVersion, 1);
    // upsert stamps updatedAt from the injected clock, and the reminder for the next morning is
    // scheduled at once.
    EXPECT_EQ(loaded.envelope.items[0].updatedAt, now);
    EXPECT_TRUE(center.planned(list->items()[0]));

    // The next start reads the same list back.
    auto again = open();
    // A second store opened over the same defaults decodes exactly the saved items.
    EXPECT_EQ(again->items(), list->items());
}

TEST_F(TodoListStoreTest, UnreadableListIsSetAsideAndNeverWrittenOver)
{
    // The item has no id, which decoding refuses, so the whole list loads as unreadable and empty.
    const std::string damaged = R"({"items":[{"title":"no id"}],"schemaVersion":1,"tombstones":{}})";
    defaults.setData("pel.todos.v1", damaged);
    defaults.setData("pel.todos.v1.unreadable", "an older unreadable copy");

    auto list = open();
    EXPECT_TRUE(list->items().empty());
    ASSERT_TRUE(list->unreadable());
    // The earlier copy stays; these bytes go to the next free side key, before any change.
    EXPECT_EQ(list->setAsideKey(), "pel.todos.v1.unreadable.2");
    // The plain ".unreadable" key is already taken, so the bytes go to ".2"; the main key still
    // holds the damaged bytes until the first change.
    EXPECT_EQ(defaults.data("pel.todos.v1.unreadable.2"), damaged);
    EXPECT_EQ(defaults.data("pel.todos.v1.unreadable"), "an older unreadable copy");
    EXPECT_EQ(defaults.data("pel.todos.v1"), damaged);

    list->upsert(todo("새 할 일"));
    EXPECT_FALSE(list->saveFailure());
    // The change replaces the main key but leaves the side copy untouched.
    EXPECT_EQ(defaults.data("pel.todos.v1.unreadable.2"), damaged);
    EXPECT_EQ(loadTodoEnvelope(defaults.data("pel.todos.v1")).envelope.items.size(), 1u);
}

TEST_F(TodoListStoreTest, ChangesStayInMemoryWhenTheUnreadableListCannotBeSetAside)
{
    LosingSideCopies losing;
    losing.inner.setData("pel.todos.v1", "not json");
    auto list = open(losing);
    ASSERT_TRUE(list->unreadable());
    // The side write was dropped, so there is no setAsideKey; the store then keeps changes in
    // memory, reports saveFailure and leaves the main key as it was.
    EXPECT_FALSE(list->setAsideKey());

    list->upsert(todo("새 할 일"));
    EXPECT_EQ(list->items().size(), 1u);
    EXPECT_TRUE(list->saveFailure());
    EXPECT_EQ(losing.inner.data("pel.todos.v1"), "not json");
}

TEST_F(TodoListStoreTest, DayChangeAndWakePlanRemindersBeyondTheFirstSixty)
{
    // One reminder a day for 70 days: only the 60 soonest are registered at a time.
    std::vector<Todo> list;
    for (int day = 0; day < 70; ++day)
        list.push_back(todo("할 일 " + std::to_string(day), at(2026, 3, 11, 9) + hours(24 * day)));
    TodoEnvelope envelope;
    envelope.items = list;
    defaults.setData("pel.todos.v1", envelope.encode());

    auto store = open();
    EXPECT_EQ(center.pending.size(), 60u);
    EXPECT_FALSE(center.planned(list[65]));

    now += hours(24 * 10);
    const auto tick = store->dayTick();
    // After ten days, days 0 through 9 have fired, leaving days 10 through 69: exactly 60, so
    // list[65] joins and list[5] is gone.
    store->dayChanged();
    EXPECT_EQ(store->dayTick(), tick + 1);
    EXPECT_TRUE(center.planned(list[65]));
    EXPECT_FALSE(center.planned(list[5])); // passed
    EXPECT_EQ(center.pending.size(), 60u);

    // A wake on a later day moves the day on as well; a wake the same day re-plans only.
    now += hours(24 * 5);
    // Five more days pass days 10 through 14, leaving 55, all planned; resumed sees a new day and
    // advances dayTick.
    store->resumed();
    EXPECT_EQ(store->dayTick(), tick + 2);
    EXPECT_TRUE(center.planned(list[69]));
    // A second wake on the same day re-plans without advancing dayTick.
    store->resumed();
    EXPECT_EQ(store->dayTick(), tick + 2);
}

TEST_F(TodoListStoreTest, RemindersThatFellDueWhileNotRunningShowAtStart)
{
    Todo missed = todo("놓친 알림", now - hours(2));
    Todo tooOld = todo("하루보다 오래", now - hours(30));
    Todo beforeLastRun = todo("실행 중에 울림", now - hours(6));
    Todo done = todo("완료함", now - hours(1));
    done.done = true;
    Todo ahead = todo("앞으로", now + hours(1));
    TodoEnvelope envelope;
    envelope.items = {missed, tooOld, beforeLastRun, done, ahead};
    defaults.setData("pel.todos.v1", envelope.encode());

    struct Case {
        const char* name;
        std::optional<Timestamp> lastRunning;
        std::vector<std::string> shown;
    };
    // A missed reminder is shown only if it fell due after the last running time, within the last
    // 24 hours and before now, and is not done. With lastRunning five hours ago only the one two
    // hours old qualifies; with two days ago the six-hour one joins, oldest first; the first run
    // and a store that was running show nothing.
    for (const Case& c : {Case{"first run", std::nullopt, {}},
                          Case{"ran until five hours ago", now - hours(5), {"놓친 알림"}},
                          Case{"ran until two days ago", now - hours(48), {"실행 중에 울림", "놓친 알림"}},
                          Case{"was running", now, {}}}) {
        SCOPED_TRACE(c.name);
        // center persists across iterations while each one opens a fresh store on the same
        // defaults, so the shown list is reset.
        center.shown.clear();
        // The marker is stored as the count of Timestamp's duration since the epoch, matching the
        // check below.
        if (c.lastRunning)
            defaults.setInteger("pel.todos.remindersShownUntil", c.lastRunning->time_since_epoch().count());
        else
            defaults.remove("pel.todos.remindersShownUntil");
        auto store = open();
        std::vector<std::string> titles;
        for (const auto& request : center.shown) {
            titles.push_back(request.content.title);
            EXPECT_TRUE(request.content.userInfo.contains("todoId"));
        }
        // "하루보다 오래" is 30 hours old: past the 24-hour window in every case.
        EXPECT_EQ(titles, c.shown);
        // Every start, the first one included, moves the marker to now, so the same reminder is
        // not shown twice.
        EXPECT_EQ(defaults.integer("pel.todos.remindersShownUntil"), now.time_since_epoch().count());
        EXPECT_TRUE(center.planned(ahead));
    }
}

TEST_F(TodoListStoreTest, ItemsThatLeaveTakeTheirRemindersWith)
{
    auto store = open(true);
    const Todo a = todo("A", now + hours(1));
    const Todo b = todo("B", now + hours(2));
    const Todo c = todo("C", now + hours(3));
    for (const Todo& t : {a, b, c})
        store->upsert(t);
    ASSERT_TRUE(center.planned(a) && center.planned(b) && center.planned(c));

    // remove withdraws the reminder and records a tombstone keyed by the id text.
    store->remove(a);
    EXPECT_FALSE(center.planned(a));
    EXPECT_TRUE(store->tombstones().contains(a.id.text()));

    // Restore without B.
    TodoEnvelope replacement = store->envelope();
    std::erase_if(replacement.items, [&](const Todo& t) { return t.id == b.id; });
    // A restore that leaves B out drops B's reminder along with the item.
    store->replaceAll(replacement);
    EXPECT_FALSE(center.planned(b));

    // Another device deleted C: the pull drops it and its reminder.
    TodoEnvelope remote = store->envelope();
    // The remote tombstone is a minute newer than C's last update, so the pull deletes C; now
    // moves two minutes so the pull runs after that stamp.
    remote.remove(c.id, now + minutes(1));
    cloud.values["pel.todos.envelope.v1"] = remote.encode();
    now += minutes(2);
    store->refresh();
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(center.withdrawn(c));
    EXPECT_FALSE(center.planned(c));
    // The merged result is pushed back, so the cloud copy matches the local encoding.
    EXPECT_EQ(cloud.values["pel.todos.envelope.v1"], store->encodedEnvelope());
}

TEST_F(TodoListStoreTest, PullThatChangesNothingWritesNothing)
{
    auto store = open(true);
    store->upsert(todo("A"));
    ASSERT_EQ(cloud.values["pel.todos.envelope.v1"], store->encodedEnvelope());
    // The local key is removed so that any write made by the pull would show up.
    defaults.remove("pel.todos.v1");
    store->refresh();
    // The cloud already holds exactly the local envelope, so the pull changes nothing and the key
    // stays absent, yet lastSyncedAt still records the pull.
    EXPECT_FALSE(defaults.contains("pel.todos.v1"));
    EXPECT_EQ(store->lastSyncedAt(), now);
}

} // namespace
} // namespace pelimo
