/*
 * Exercises the D-Day editor's state functions against a fixed clock of Wednesday 2026-03-11 14:20
 * in the Seoul calendar. Each test starts from a state made by newState, editState or draftState,
 * changes fields directly or through setters such as setRepeatRule and setCalendarKind, and then
 * checks targetDate, saveBlock, previewDDay or savedDDay. savedDDay returns nothing whenever
 * saveBlock reports a reason. Otherwise it builds a DDay whose date comes from the repeat rule,
 * and whose identity and source come from the original or from the source argument. The setters
 * keep the choices consistent: a lunar kind limits the repeat rules and clears the month-end flag.
 */
#include "core/ddayscreen/DDayEditor.h"
#include "core/dday/LunarConversion.h"
#include "tests/core/dday/TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using test::at;
using test::seoul;

// Seoul is used both here and in every expected timestamp, so starts of days line up exactly.
const Calendar& cal() { return seoul(); }

// Wednesday 2026-03-11, 14:20.
const Timestamp now = at(seoul(), 2026, 3, 11, 14, 20);

// Every test begins here, so defaults such as the picked date, reminder state and repeat rule all
// come from newState at the same now.
DDayEditorState fresh()
{
    return DDayEditor::newState(now, cal());
}

// The nullptr original and the empty source mark a brand-new D-Day. Leading and trailing spaces
// and the tab are trimmed off the saved title. The 14:20 time is dropped, so the date is the start
// of 2026-03-11. createdAt is now, and updatedAt stays unset.
TEST(DDayEditor, NewDDaySavedUntouchedIsTodaySolarOneOffWithoutReminder)
{
    DDayEditorState state = fresh();
    state.title = "  여권 만료\t";
    const auto saved = DDayEditor::savedDDay(state, nullptr, {}, now, cal());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "여권 만료");
    EXPECT_EQ(saved->date, at(seoul(), 2026, 3, 11));
    EXPECT_FALSE(saved->calendarKind);
    EXPECT_FALSE(saved->lunarYear || saved->lunarMonth || saved->lunarDay || saved->isLeapMonth);
    EXPECT_FALSE(saved->monthlyLastDay);
    EXPECT_FALSE(saved->reminderAt);
    EXPECT_FALSE(saved->reminderLeadDays);
    EXPECT_EQ(saved->symbol, "calendar");
    EXPECT_EQ(saved->createdAt, now);
    EXPECT_FALSE(saved->updatedAt);
    // The preview keeps the title as typed.
    EXPECT_EQ(DDayEditor::previewDDay(state, now, cal()).title, "  여권 만료\t");
}

// Titles made only of spaces, tabs or the ideographic space U+3000 count as empty. For these,
// saveBlock reports emptyTitle and savedDDay returns nothing.
TEST(DDayEditor, BlankTitleBlocksSaving)
{
    for (const char* title : {"", "   ", "\t \u3000"}) {
        DDayEditorState state = fresh();
        state.title = title;
        EXPECT_EQ(DDayEditor::saveBlock(state, now, cal()), DDayEditor::SaveBlock::emptyTitle) << title;
        EXPECT_FALSE(DDayEditor::savedDDay(state, nullptr, {}, now, cal()));
    }
    // A line break is not trimmed: it is part of the title.
    DDayEditorState state = fresh();
    state.title = "\n";
    EXPECT_EQ(DDayEditor::saveBlock(state, now, cal()), DDayEditor::SaveBlock::none);
}

// Turning the toggle on without touching anything else gives a reminder at 09:00 on the target day
// (today here) with a single lead of 0 days.
TEST(DDayEditor, ReminderTurnedOnIsNineOClockOnTheTargetDayOnTheDay)
{
    DDayEditorState state = fresh();
    state.title = "t";
    state.reminderOn = true;
    const auto saved = DDayEditor::savedDDay(state, nullptr, {}, now, cal());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->reminderAt, at(seoul(), 2026, 3, 11, 9));
    EXPECT_EQ(saved->reminderLeadDays, std::vector<int>{0});
}

// For a one-off or yearly rule, the target is the start of the picked day. Weekly and monthly move
// forward from today. 2026-02-25 is a Wednesday like now, so it gives today. Monday 2026-01-05
// gives the next Monday, 03-16. Day 31 falls on 03-31, which is still ahead. Day 10 has already
// passed on 03-11, so it gives 04-10. Month-end gives the start of today whatever day was picked.
TEST(DDayEditor, TargetDateFollowsTheRepeatRule)
{
    struct Case {
        const char* name;
        std::optional<DDayRepeatRule> rule;
        bool monthLast;
        Timestamp picked;
        Timestamp expected;
    };
    const Case cases[] = {
        {"one-off keeps the picked day", std::nullopt, false, at(seoul(), 2027, 1, 5, 17), at(seoul(), 2027, 1, 5)},
        {"yearly keeps the picked day", DDayRepeatRule::yearly, false, at(seoul(), 2020, 7, 1, 3), at(seoul(), 2020, 7, 1)},
        {"weekly on today's weekday is today", DDayRepeatRule::weekly, false, at(seoul(), 2026, 2, 25),
         at(seoul(), 2026, 3, 11)},
        {"weekly on Monday is the next Monday", DDayRepeatRule::weekly, false, at(seoul(), 2026, 1, 5),
         at(seoul(), 2026, 3, 16)},
        {"monthly 31st skips April", DDayRepeatRule::monthly, false, at(seoul(), 2026, 1, 31), at(seoul(), 2026, 3, 31)},
        {"monthly 10th is next month", DDayRepeatRule::monthly, false, at(seoul(), 2026, 1, 10), at(seoul(), 2026, 4, 10)},
        {"month-end is the start of today", DDayRepeatRule::monthly, true, at(seoul(), 2025, 6, 2), at(seoul(), 2026, 3, 11)},
    };
    for (const Case& c : cases) {
        DDayEditorState state = fresh();
        state.repeatRule = c.rule;
        state.monthLast = c.monthLast;
        state.date = c.picked;
        EXPECT_EQ(DDayEditor::targetDate(state, now, cal()), c.expected) << c.name;
    }
}

// Switching to lunar turns monthly and weekly into yearly and clears monthLast, but leaves a
// one-off without a rule. Switching monthly to yearly also clears monthLast.
TEST(DDayEditor, ChoicesConstrainEachOther)
{
    DDayEditorState state = fresh();
    DDayEditor::setRepeatRule(state, DDayRepeatRule::monthly);
    state.monthLast = true;
    DDayEditor::setCalendarKind(state, DDayCalendarKind::lunar);
    EXPECT_EQ(state.repeatRule, DDayRepeatRule::yearly);
    EXPECT_FALSE(state.monthLast);
    EXPECT_EQ(DDayEditor::allowedRepeatRules(DDayCalendarKind::lunar).size(), 2u);

    DDayEditorState oneOff = fresh();
    DDayEditor::setCalendarKind(oneOff, DDayCalendarKind::lunar);
    EXPECT_FALSE(oneOff.repeatRule);

    DDayEditorState weekly = fresh();
    DDayEditor::setRepeatRule(weekly, DDayRepeatRule::weekly);
    DDayEditor::setCalendarKind(weekly, DDayCalendarKind::lunar);
    EXPECT_EQ(weekly.repeatRule, DDayRepeatRule::yearly);

    DDayEditorState monthly = fresh();
    DDayEditor::setRepeatRule(monthly, DDayRepeatRule::monthly);
    monthly.monthLast = true;
    DDayEditor::setRepeatRule(monthly, DDayRepeatRule::yearly);
    EXPECT_FALSE(monthly.monthLast);
}

// toggleLead adds a missing lead and removes a present one, but a result that would be empty
// becomes {0}. For example, {1} toggled at 1 empties and so yields {0}; {0} toggled at 0 stays
// {0}.
TEST(DDayEditor, LeadChipsNeverLeaveTheSetEmpty)
{
    using Leads = std::set<int>;
    EXPECT_EQ(DDayEditor::toggleLead({0}, 0), Leads({0}));
    EXPECT_EQ(DDayEditor::toggleLead({1}, 1), Leads({0}));
    EXPECT_EQ(DDayEditor::toggleLead({0, 7}, 7), Leads({0}));
    EXPECT_EQ(DDayEditor::toggleLead({1}, 0), Leads({0, 1}));
}

// Changing the leap flag clamps the day to that month's length. Changing the year or month clears
// isLeap when that month has no leap variant, and lowers the day only if it is too large.
TEST(DDayEditor, LunarPickerCorrections)
{
    // 2023 has a leap second month (윤2월, 29 days); month 3 of 2023 has no leap month.
    ASSERT_TRUE(DDayCalc::hasLeapMonth(2023, 2, cal()));
    DDayEditorState state = fresh();
    state.lunarYear = 2023;
    state.lunarMonth = 2;
    state.lunarDay = 30;
    state.isLeap = true;
    DDayEditor::lunarLeapChanged(state, cal());
    EXPECT_EQ(state.lunarDay, DDayCalc::lunarMonthLength(2023, 2, true, cal()));

    state.lunarMonth = 3;
    DDayEditor::lunarYearOrMonthChanged(state, cal());
    EXPECT_FALSE(state.isLeap);

    // A smaller day is never raised.
    state.lunarDay = 3;
    DDayEditor::lunarYearOrMonthChanged(state, cal());
    EXPECT_EQ(state.lunarDay, 3);
}

// A lunar save stores the lunar year, month, day and leap flag, and takes its date from the
// lunar-to-solar conversion. Switching back to solar clears every lunar field on the next save.
TEST(DDayEditor, LunarDDaySavesItsFieldsAndSolarDateAndSolarDropsThem)
{
    DDayEditorState state = fresh();
    state.title = "설날";
    DDayEditor::setCalendarKind(state, DDayCalendarKind::lunar);
    DDayEditor::setRepeatRule(state, DDayRepeatRule::yearly);
    state.lunarYear = 2027;
    state.lunarMonth = 1;
    state.lunarDay = 1;
    auto saved = DDayEditor::savedDDay(state, nullptr, {}, now, cal());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->calendarKind, DDayCalendarKind::lunar);
    EXPECT_EQ(saved->lunarYear, 2027);
    EXPECT_EQ(saved->isLeapMonth, false);
    EXPECT_EQ(saved->date, *DDayCalc::solarDate(2027, 1, 1, false, cal()));

    DDayEditor::setCalendarKind(state, DDayCalendarKind::solar);
    saved = DDayEditor::savedDDay(state, nullptr, {}, now, cal());
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->calendarKind || saved->lunarYear || saved->lunarMonth || saved->lunarDay || saved->isLeapMonth);
}

// Leap month 3 of 2023 cannot be converted. Saving is then blocked with lunarDateMissing, which
// has a message, rather than falling back to a different date.
TEST(DDayEditor, LunarDateThatDoesNotExistBlocksSavingInsteadOfSavingAnotherDate)
{
    DDayEditorState state = fresh();
    state.title = "윤달 기념일";
    DDayEditor::setCalendarKind(state, DDayCalendarKind::lunar);
    state.lunarYear = 2023;
    state.lunarMonth = 3; // no leap third month in 2023
    state.isLeap = true;   // left on, as the picker keeps it until the month changes
    EXPECT_FALSE(DDayEditor::convertedLunarDate(state, cal()));
    EXPECT_EQ(DDayEditor::saveBlock(state, now, cal()), DDayEditor::SaveBlock::lunarDateMissing);
    EXPECT_FALSE(DDayEditor::saveBlockText(DDayEditor::SaveBlock::lunarDateMissing).empty());
    EXPECT_FALSE(DDayEditor::savedDDay(state, nullptr, {}, now, cal()));
    // The preview falls back to the picked solar date meanwhile.
    EXPECT_EQ(DDayEditor::previewDDay(state, now, cal()).date, state.date);
}

// editState sets reminderOn because the original has a reminderAt. Its empty lead list is loaded
// as {0}, and monthlyLastDay becomes monthLast.
TEST(DDayEditor, EditKeepsIdentityAndSourceAndLoadsReminderState)
{
    DDay original = test::solarDDay(cal(), 2026, 5, 5, DDayRepeatRule::monthly);
    original.monthlyLastDay = true;
    original.sourceAppId = "app-1";
    original.sourceAppName = "학교";
    original.updatedAt = at(seoul(), 2026, 2, 1);
    original.reminderAt = at(seoul(), 2026, 5, 5, 8, 15);
    original.reminderLeadDays = std::vector<int>{};

    DDayEditorState state = DDayEditor::editState(original, now, cal());
    EXPECT_TRUE(state.monthLast);
    EXPECT_TRUE(state.reminderOn);
    EXPECT_EQ(state.reminderLeads, std::set<int>{0});

    // Passing the original keeps its id, createdAt, updatedAt and source. The date is recomputed
    // by the repeat rule, so month-end gives today, 03-11.
    const auto saved = DDayEditor::savedDDay(state, &original, {}, now, cal());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, original.id);
    EXPECT_EQ(saved->createdAt, original.createdAt);
    EXPECT_EQ(saved->updatedAt, original.updatedAt);
    EXPECT_EQ(saved->sourceAppName, "학교");
    EXPECT_EQ(saved->monthlyLastDay, true);
    EXPECT_EQ(saved->date, at(seoul(), 2026, 3, 11));
    // The 08:15 time of day is kept from the original reminder and moved onto the new target day.
    EXPECT_EQ(saved->reminderAt, at(seoul(), 2026, 3, 11, 8, 15));

    // Without a reminder the time shows 09:00 on the D-Day's day, toggle off.
    DDay plain = test::solarDDay(cal(), 2026, 7, 1);
    const DDayEditorState plainState = DDayEditor::editState(plain, now, cal());
    EXPECT_FALSE(plainState.reminderOn);
    EXPECT_EQ(plainState.reminderAt, at(seoul(), 2026, 7, 1, 9));
}

// draftState caps the title at 200 characters. Each character here takes 3 bytes in UTF-8, so 250
// characters become 600 bytes.
TEST(DDayEditor, DraftGivesANewDDayWithItsSourceAndACappedTitle)
{
    std::string longTitle;
    for (int i = 0; i < 250; ++i)
        longTitle += "가";
    DDayEditorState state = DDayEditor::draftState(longTitle, now, cal());
    EXPECT_EQ(state.title.size(), 200u * 3);
    const Uuid draftId = Uuid::random();
    // The source argument is id, name and icon in that order. A missing icon is saved as unset,
    // and the draft receives a new id of its own.
    const auto saved = DDayEditor::savedDDay(state, nullptr, {std::string("app-9"), std::string("동아리"), std::nullopt},
                                             now, cal());
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->id, draftId);
    EXPECT_EQ(saved->sourceAppId, "app-9");
    EXPECT_EQ(saved->sourceAppName, "동아리");
    EXPECT_FALSE(saved->sourceAppIcon);
}

} // namespace
} // namespace pelimo
