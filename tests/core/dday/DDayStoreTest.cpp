/*
 * Tests DDayStore against an in-memory key-value store, a null cloud store and a recording
 * reminder center reached through UNNotifier. open builds a store whose clock reads the fixture's
 * now and whose calendar is Seoul, then starts it. Starting loads the saved list or the legacy
 * one, migrates it, plans reminders and shows ones that came due. Each upsert, remove, replaceAll
 * and dayChanged then replans reminders. The keys used are pel.ddays.v2 for the current envelope,
 * pel.ddays.v1 for the legacy list, and pel.ddays.remindersShownUntil as the mark for catching up
 * on reminders.
 */
#include "core/dday/DDayReminders.h"
#include "core/ddaystore/DDayStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/core/dday/TestSupport.h"
#include "tests/support/ReminderCenter.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using std::chrono::hours;
using test::at;
using test::seoul;

// Sets only id, title, date and a fixed createdAt; everything else keeps the DDay defaults.
DDay dday(std::string_view id, std::string title, Timestamp date)
{
    DDay d;
    d.id = test::uuid(id);
    d.title = std::move(title);
    d.date = date;
    d.createdAt = at(seoul(), 2026, 1, 1);
    return d;
}

constexpr std::string_view idA = "00000000-0000-4000-8000-00000000000A";
constexpr std::string_view idB = "00000000-0000-4000-8000-00000000000B";

class DDayStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<DDayStore> open()
    {
        // The clock lambda captures this, so a test that moves now later is seen by the running
        // store.
        auto store = std::make_unique<DDayStore>(
            PersonalListServices{defaults, cloud, notifier, [this] { return now; }, [] { return seoul(); }});
        store->start(false);
        return store;
    }

    std::string base(std::string_view id, int lead) const
    {
        return DDayCalc::reminderIdentifier(test::uuid(id), lead);
    }

    // The fixed clock is 2026-03-10 12:00 in Seoul; updatedAt and tombstones take this value.
    Timestamp now = at(seoul(), 2026, 3, 10, 12);
    InMemoryKeyValueStore defaults;
    NullCloudKeyValueStore cloud;
    testing::ReminderCenter center;
    // Trigger weekdays and times are worked out in the Gregorian calendar for Asia/Seoul.
    UNNotifier notifier{center, TriggerCalendar::gregorian("Asia/Seoul")};
};

TEST_F(DDayStoreTest, NothingStoredStartsEmptyAndWritesNoList)
{
    auto store = open();
    EXPECT_TRUE(store->items().empty());
    EXPECT_FALSE(store->nextUpcoming());
    // Starting with nothing stored writes no empty v2.
    EXPECT_FALSE(defaults.contains("pel.ddays.v2"));
    EXPECT_TRUE(center.pending.empty());
}

TEST_F(DDayStoreTest, LegacyListIsReadAndRewrittenOnlyWhenMigrationChangedIt)
{
    // A plain legacy list: read, nothing written until the first change, and v1 never touched.
    const std::string legacy = "[" + encodeDDay(dday(idA, "여권", at(seoul(), 2026, 5, 1))).dump() + "]";
    defaults.setData("pel.ddays.v1", legacy);
    {
        // The block destroys this store before the second part opens another.
        auto store = open();
        ASSERT_EQ(store->items().size(), 1u);
        EXPECT_FALSE(defaults.contains("pel.ddays.v2"));
        store->upsert(dday(idB, "생일", at(seoul(), 2026, 6, 1)));
        EXPECT_TRUE(defaults.contains("pel.ddays.v2"));
        // The legacy text stays exactly as it was.
        EXPECT_EQ(defaults.data("pel.ddays.v1"), legacy);
    }

    // A reminder time without lead days is migrated at once: lead days filled, v2 written.
    defaults.remove("pel.ddays.v2");
    DDay old = dday(idA, "여권", at(seoul(), 2026, 5, 1));
    old.reminderAt = at(seoul(), 2026, 4, 29, 9);
    defaults.setData("pel.ddays.v1", "[" + encodeDDay(old).dump() + "]");
    auto store = open();
    ASSERT_EQ(store->items().size(), 1u);
    // A reminder on April 29 against a date of May 1 gives lead 2.
    EXPECT_EQ(store->items()[0].reminderLeadDays, std::vector<int>{2});
    const auto written = loadDDayEnvelope(defaults.data("pel.ddays.v2"), std::nullopt);
    ASSERT_FALSE(written.unreadable);
    EXPECT_EQ(written.envelope.items, store->items());
}

// An older list that does not read is said, left as it is under its own key, and never written
// over, also once the new list is saved.
TEST_F(DDayStoreTest, AnUnreadableLegacyListIsSaidAndLeftAsItIs)
{
    // An item without an id makes the whole legacy array fail to decode.
    const std::string damaged = R"([{"title":"no id"})";
    defaults.setData("pel.ddays.v1", damaged);
    auto store = open();
    EXPECT_TRUE(store->items().empty());
    ASSERT_TRUE(store->unreadable());
    // The set-aside key is v1 itself, where the damaged text already sits.
    EXPECT_EQ(store->setAsideKey(), "pel.ddays.v1");

    store->upsert(dday(idB, "새 디데이", at(seoul(), 2026, 6, 1)));
    EXPECT_FALSE(store->saveFailure());
    EXPECT_TRUE(store->unreadable()) << "the notice stays for the run";
    EXPECT_EQ(defaults.data("pel.ddays.v1"), damaged);
    // A fresh store reads the new v2 and does not read the damaged v1 again.
    EXPECT_EQ(open()->items().size(), 1u);
}

TEST_F(DDayStoreTest, UnreadableCurrentListIsSetAsideAndTheLegacyListNotUsedInstead)
{
    const std::string damaged = R"({"items":[{"title":"no id"}],"schemaVersion":1,"tombstones":{}})";
    defaults.setData("pel.ddays.v2", damaged);
    defaults.setData("pel.ddays.v1", "[" + encodeDDay(dday(idA, "옛 목록", at(seoul(), 2026, 5, 1))).dump() + "]");

    auto store = open();
    EXPECT_TRUE(store->items().empty());
    ASSERT_TRUE(store->unreadable());
    // The damaged v2 is copied to a .unreadable key, and the readable v1 is not loaded in its
    // place.
    EXPECT_EQ(store->setAsideKey(), "pel.ddays.v2.unreadable");
    EXPECT_EQ(defaults.data("pel.ddays.v2.unreadable"), damaged);

    store->upsert(dday(idB, "새 디데이", at(seoul(), 2026, 6, 1)));
    EXPECT_EQ(defaults.data("pel.ddays.v2.unreadable"), damaged);
    // Saving writes a new v2 holding just the one item, while the set-aside copy keeps its text.
    EXPECT_EQ(loadDDayEnvelope(defaults.data("pel.ddays.v2"), std::nullopt).envelope.items.size(), 1u);
}

TEST_F(DDayStoreTest, SavingStampsTheChangeAndPlansTheReminders)
{
    auto store = open();
    DDay trip = dday(idA, "여행", at(seoul(), 2026, 3, 11));
    trip.reminderAt = at(seoul(), 2026, 3, 11, 18);
    trip.reminderLeadDays = std::vector<int>{0, 1};
    store->upsert(trip);

    ASSERT_EQ(store->items().size(), 1u);
    // upsert stamps updatedAt with the store's clock, not with the record's own value.
    EXPECT_EQ(store->items()[0].updatedAt, now);
    EXPECT_EQ(store->nextUpcoming()->id, trip.id);
    // Lead 0 tomorrow at 18:00, lead 1 today at 18:00 (still ahead).
    EXPECT_EQ(center.pendingIds(), (std::vector<std::string>{base(idA, 0), base(idA, 1)}));
    // The lead-1 entry carries the ddayId in userInfo so a tapped notification can find its D-Day.
    EXPECT_EQ(center.pending.at(base(idA, 1)).content.body, "내일입니다 · '여행'");
    EXPECT_EQ(center.pending.at(base(idA, 1)).content.userInfo.at("ddayId"), std::string(idA));
}

TEST_F(DDayStoreTest, WeeklySolarDDayGetsOneRepeatingRequestAndOneShotsForOtherLeads)
{
    auto store = open();
    DDay weekly = dday(idA, "운동", at(seoul(), 2026, 3, 13)); // a Friday
    weekly.repeatRule = DDayRepeatRule::weekly;
    weekly.reminderAt = at(seoul(), 2026, 3, 13, 7, 30);
    weekly.reminderLeadDays = std::vector<int>{0, 2};
    store->upsert(weekly);

    // Lead 0 of a weekly solar D-Day is one repeating calendar trigger. Friday is weekday 6,
    // counting Sunday as 1.
    const auto& repeating = center.pending.at(base(idA, 0));
    ASSERT_TRUE(repeating.trigger);
    const CalendarTrigger* calendarTrigger = &*repeating.trigger;
    EXPECT_TRUE(calendarTrigger->repeats);
    EXPECT_EQ(calendarTrigger->components.weekday, 6);
    EXPECT_EQ(calendarTrigger->components.hour, 7);
    EXPECT_EQ(calendarTrigger->components.minute, 30);
    // Lead 2 gets three single requests with suffixes -0 to -2.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(center.pending.contains(base(idA, 2) + "-" + std::to_string(i))) << i;
}

TEST_F(DDayStoreTest, EveryReplanWithdrawsAllIdentifiersOfEveryDDayPendingAndShown)
{
    auto store = open();
    store->upsert(dday(idA, "하나", at(seoul(), 2026, 4, 1)));
    // Clearing the records from the first upsert leaves only what the second replan withdraws.
    center.withdrawnPending.clear();
    center.withdrawnShown.clear();
    store->upsert(dday(idB, "둘", at(seoul(), 2026, 4, 2)));
    // Even A, which is unchanged, has all 24 identifiers withdrawn, both pending and already
    // shown.
    for (const auto& id : DDayCalc::reminderIdentifiers(test::uuid(idA), 3)) {
        EXPECT_TRUE(center.withdrewPending(id)) << id;
        EXPECT_TRUE(center.withdrewShown(id)) << id;
    }
    EXPECT_EQ(DDayCalc::reminderIdentifiers(test::uuid(idA), 3).size(), 24u);
}

TEST_F(DDayStoreTest, DeleteAndReplaceWithdrawTheRemindersOfDDaysThatGo)
{
    auto store = open();
    DDay a = dday(idA, "하나", at(seoul(), 2026, 4, 1));
    a.reminderAt = at(seoul(), 2026, 4, 1, 9);
    a.reminderLeadDays = std::vector<int>{0};
    DDay b = a;
    b.id = test::uuid(idB);
    store->upsert(a);
    store->upsert(b);
    ASSERT_TRUE(center.pending.contains(base(idA, 0)));

    // Removing A withdraws its pending request and leaves a tombstone keyed by the id text.
    store->remove(store->items()[0]);
    EXPECT_FALSE(center.pending.contains(base(idA, 0)));
    EXPECT_EQ(store->tombstones().at(std::string(idA)), now);

    // A replacement without B withdraws B's requests and registers nothing for it.
    store->replaceAll(DDayEnvelope{});
    EXPECT_TRUE(center.pending.empty());
    EXPECT_TRUE(store->items().empty());
}

TEST_F(DDayStoreTest, DayChangeKeepsAWeeklyLeadReminderGoingForWeeks)
{
    DDay weekly = dday(idA, "운동", at(seoul(), 2026, 3, 13));
    weekly.repeatRule = DDayRepeatRule::weekly;
    weekly.reminderAt = at(seoul(), 2026, 3, 13, 7);
    weekly.reminderLeadDays = std::vector<int>{2};
    DDayEnvelope envelope;
    envelope.items = {weekly};
    // The envelope is written before open, so start plans from it.
    defaults.setData("pel.ddays.v2", envelope.encode());
    auto store = open();

    // Five weeks on, the plan made at start has run out; the day change plans the next ones.
    now += hours(24 * 35);
    store->dayChanged();
    const auto planned = std::count_if(center.pending.begin(), center.pending.end(), [&](const auto& entry) {
        // The prefix base(idA, 2) counts the suffixed single requests -0 to -2.
        return entry.first.rfind(base(idA, 2), 0) == 0;
    });
    EXPECT_EQ(planned, 3);
}

TEST_F(DDayStoreTest, RemindersDueWhileNotRunningShowAtStartOnce)
{
    DDay missed = dday(idA, "놓친 디데이", at(seoul(), 2026, 3, 10));
    missed.reminderAt = at(seoul(), 2026, 3, 10, 9); // three hours before now
    missed.reminderLeadDays = std::vector<int>{0};
    DDay ahead = dday(idB, "앞으로", at(seoul(), 2026, 3, 10));
    ahead.reminderAt = at(seoul(), 2026, 3, 10, 15);
    ahead.reminderLeadDays = std::vector<int>{0};
    DDayEnvelope envelope;
    envelope.items = {missed, ahead};
    defaults.setData("pel.ddays.v2", envelope.encode());
    // The catch-up mark is 20 hours before now, stored as the tick count of Timestamp's duration.
    defaults.setInteger("pel.ddays.remindersShownUntil",
                        (now - hours(20)).time_since_epoch().count());

    auto store = open();
    // Only the 09:00 reminder, which falls between the mark and now, is shown; the 15:00 one stays
    // pending.
    ASSERT_EQ(center.shown.size(), 1u);
    EXPECT_EQ(center.shown[0].content.userInfo.at("ddayId"), std::string(idA));
    EXPECT_EQ(center.shown[0].content.body, "오늘입니다 · '놓친 디데이'");
    EXPECT_TRUE(center.pending.contains(base(idB, 0)));

    // The next start has nothing left to show.
    center.shown.clear();
    // The first start moved the mark up to now, so a second start shows nothing.
    auto again = open();
    EXPECT_TRUE(center.shown.empty());
}

} // namespace
} // namespace pelimo
