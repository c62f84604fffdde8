/*
 * Tests ReminderSchedule, which keeps calendar-triggered NotificationRequests in firing order,
 * reports the next firing, hands out due requests through takeDue, and recomputes firings through
 * rearm after the clock moves. A one-shot request is dropped once it has been taken, or refused at
 * add if its minute has already passed; a repeating request moves to its next match after the time
 * it was taken. All reminders here read their components in the Gregorian calendar in Asia/Seoul.
 */
#include "core/notify/ReminderSchedule.h"
#include "tests/core/notify/TestTime.h"

#include <gtest/gtest.h>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

// The identifier is also used as the title, so the checks can compare identifiers only.
NotificationRequest reminder(const std::string& id, DateComponents when, bool repeats)
{
    NotificationRequest request;
    request.identifier = id;
    request.content.title = id;
    request.trigger = CalendarTrigger{when, TriggerCalendar::gregorian("Asia/Seoul"), repeats};
    return request;
}

std::vector<std::string> identifiers(const std::vector<NotificationRequest>& requests)
{
    std::vector<std::string> ids;
    for (const auto& r : requests)
        ids.push_back(r.identifier);
    return ids;
}

// Only hour and minute are set and the coarser fields are free, so this matches 07:00 every day.
const DateComponents daily7 = {.hour = 7, .minute = 0};
// Every field down to the minute is set, so this matches exactly one minute.
const DateComponents march10at0930 = {.era = 1, .year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 30};

TEST(ReminderSchedule, OneShotFiresOnceAtItsMinute)
{
    ReminderSchedule schedule;
    // add returns true when it keeps the request; at 08:00 the 09:30 minute is still ahead.
    ASSERT_TRUE(schedule.add(reminder("once", march10at0930, false), seoul(2026, 3, 10, 8, 0)));
    EXPECT_EQ(schedule.nextFiring(), seoul(2026, 3, 10, 9, 30));

    // One second early nothing is due, while at exactly 09:30 the request is due, so a firing
    // equal to now counts.
    EXPECT_TRUE(schedule.takeDue(seoul(2026, 3, 10, 9, 29, 59)).empty());
    EXPECT_EQ(identifiers(schedule.takeDue(seoul(2026, 3, 10, 9, 30))), std::vector<std::string>{"once"});
    EXPECT_TRUE(schedule.pending().empty());
    // Once taken, a one-shot request is gone and does not fire again the next day.
    EXPECT_TRUE(schedule.takeDue(seoul(2026, 3, 11, 9, 30)).empty());
}

TEST(ReminderSchedule, OneShotInThePastIsNotKept)
{
    ReminderSchedule schedule;
    // At 10:00 the 09:30 minute has already passed, so add refuses the request and returns false.
    EXPECT_FALSE(schedule.add(reminder("late", march10at0930, false), seoul(2026, 3, 10, 10, 0)));
    EXPECT_TRUE(schedule.pending().empty());
}

TEST(ReminderSchedule, RepeatingStaysAndMovesToItsNextMatch)
{
    ReminderSchedule schedule;
    schedule.add(reminder("daily", daily7, true), seoul(2026, 3, 9, 6, 0));
    // The repeating request is returned and kept; its next match after 9 March 07:00 is 10 March
    // 07:00.
    EXPECT_EQ(identifiers(schedule.takeDue(seoul(2026, 3, 9, 7, 0))), std::vector<std::string>{"daily"});
    EXPECT_EQ(schedule.nextFiring(), seoul(2026, 3, 10, 7, 0));
}

// A machine asleep over three mornings shows the reminder once on waking, then keeps the rhythm.
TEST(ReminderSchedule, ResumeAfterSuspendFiresMissedRemindersOnce)
{
    ReminderSchedule schedule;
    schedule.add(reminder("daily", daily7, true), seoul(2026, 3, 9, 6, 0));
    schedule.add(reminder("once", march10at0930, false), seoul(2026, 3, 9, 6, 0));

    // The 07:00 firings on 9 through 12 March are all missed, yet daily appears once. It comes
    // before once because it fell due first, on 9 March against 10 March. Its next firing is then
    // computed after 12 March 12:00, which gives 13 March 07:00.
    const auto due = schedule.takeDue(seoul(2026, 3, 12, 12, 0));
    EXPECT_EQ(identifiers(due), (std::vector<std::string>{"daily", "once"}));
    EXPECT_EQ(identifiers(schedule.pending()), std::vector<std::string>{"daily"});
    EXPECT_EQ(schedule.nextFiring(), seoul(2026, 3, 13, 7, 0));
}

TEST(ReminderSchedule, ClockSetBackRearmsFromTheNewTime)
{
    ReminderSchedule schedule;
    schedule.add(reminder("daily", daily7, true), seoul(2026, 3, 9, 6, 0));
    schedule.add(reminder("once", march10at0930, false), seoul(2026, 3, 9, 6, 0));
    schedule.takeDue(seoul(2026, 3, 9, 7, 0)); // next daily: 10 March

    // rearm recomputes each kept request from the given time, so daily goes back to 9 March 07:00
    // even though it had already moved on to 10 March; the one-shot is still ahead and stays.
    schedule.rearm(seoul(2026, 3, 9, 6, 30)); // someone set the clock back an hour
    EXPECT_EQ(schedule.nextFiring(), seoul(2026, 3, 9, 7, 0));
    EXPECT_EQ(identifiers(schedule.pending()), (std::vector<std::string>{"daily", "once"}));
}

TEST(ReminderSchedule, PendingIsInFiringOrderAndReplacesByIdentifier)
{
    ReminderSchedule schedule;
    const Timestamp now = seoul(2026, 3, 9, 6, 0);
    // The requests are added out of order, and pending lists them by next firing rather than by
    // insertion.
    schedule.add(reminder("b", {.hour = 8, .minute = 0}, true), now);
    schedule.add(reminder("a", {.hour = 7, .minute = 0}, true), now);
    schedule.add(reminder("c", {.hour = 9, .minute = 0}, true), now);
    EXPECT_EQ(identifiers(schedule.pending()), (std::vector<std::string>{"a", "b", "c"}));

    // Adding "a" again replaces the earlier entry instead of adding a second one, and its 10:00
    // firing moves it to the end.
    schedule.add(reminder("a", {.hour = 10, .minute = 0}, true), now);
    EXPECT_EQ(identifiers(schedule.pending()), (std::vector<std::string>{"b", "c", "a"}));

    // Unknown identifiers are ignored, and an empty list removes nothing.
    schedule.remove({"b", "unknown"});
    schedule.remove({});
    EXPECT_EQ(identifiers(schedule.pending()), (std::vector<std::string>{"c", "a"}));
}

TEST(ReminderSchedule, RequestWithoutTriggerIsNotKept)
{
    ReminderSchedule schedule;
    NotificationRequest immediate;
    immediate.identifier = "now";
    // A request with no trigger has nothing to schedule, so add refuses it.
    EXPECT_FALSE(schedule.add(immediate, seoul(2026, 3, 9, 6, 0)));
}

} // namespace
} // namespace pelimo::test
