#pragma once

// The rules of the D-Day editor sheet: its state, how that state starts for a new D-Day, a draft
// from a message and an existing D-Day, how its choices constrain each other, and the D-Day that
// saving makes of it. Pure functions over a plain state; the sheet only shows and edits it.

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

struct DDayEditorState {
    std::string title;
    Timestamp date{};           // the picked solar date
    bool reminderOn = false;
    Timestamp reminderAt{};     // only its hour and minute count
    std::set<int> reminderLeads{0};
    std::string symbol{DDaySymbols::defaultSymbol};
    DDayCalendarKind calKind = DDayCalendarKind::solar;
    std::optional<DDayRepeatRule> repeatRule; // none: one-off
    int lunarYear = 2000;
    int lunarMonth = 1;
    int lunarDay = 1;
    bool isLeap = false;
    bool monthLast = false;

    friend bool operator==(const DDayEditorState&, const DDayEditorState&) = default;
};

// Where a D-Day made from a message came from.
struct DDaySource {
    std::optional<std::string> appId;
    std::optional<std::string> appName;
    std::optional<std::string> appIcon;
};

namespace DDayEditor {

// Longest title the sheet keeps, in user-perceived characters (the backup's limit).
inline constexpr std::size_t maxTitleLength = 200;

// The state of a new D-Day: today, one-off, solar, this year's lunar 1/1, reminder time 09:00.
DDayEditorState newState(Timestamp now, const Calendar& calendar);
// A new D-Day titled from a message; the title is cut to maxTitleLength.
DDayEditorState draftState(std::string_view title, Timestamp now, const Calendar& calendar);
// The state of an existing D-Day.
DDayEditorState editState(const DDay& dday, Timestamp now, const Calendar& calendar);

// 09:00 on the day that holds `day` (the next existing time in a gap); `day` when it cannot form.
Timestamp nineOClock(Timestamp day, const Calendar& calendar);

// One-off, weekly, monthly, yearly for solar; one-off and yearly for lunar.
std::vector<std::optional<DDayRepeatRule>> allowedRepeatRules(DDayCalendarKind kind);
// "안 함", "매주", "매월", "매년".
std::string repeatRuleName(std::optional<DDayRepeatRule> rule);
// The title of the solar date section for the rule.
std::string dateSectionTitle(std::optional<DDayRepeatRule> rule);

// The choices' reactions: lunar turns weekly and monthly into yearly; any rule but monthly turns
// the month-end choice off.
void setCalendarKind(DDayEditorState& state, DDayCalendarKind kind);
void setRepeatRule(DDayEditorState& state, std::optional<DDayRepeatRule> rule);

// The lead-day chips: a press toggles the lead; an empty set becomes {0}.
std::set<int> toggleLead(std::set<int> leads, int lead);

// The lunar picker's corrections after a change of year or month (dropImpossibleLeap then
// clampDay) and of the leap flag (clampDay only).
void lunarYearOrMonthChanged(DDayEditorState& state, const Calendar& calendar);
void lunarLeapChanged(DDayEditorState& state, const Calendar& calendar);
// 29 or 30: the length of the state's lunar month.
int lunarMonthLength(const DDayEditorState& state, const Calendar& calendar);

// The solar date of the lunar choice; none when it does not exist (a leap flag on a month without
// a leap month that year, or a date the calendar cannot form).
std::optional<Timestamp> convertedLunarDate(const DDayEditorState& state, const Calendar& calendar);
// The lunar choice's solar date, or `date` (solar, or a lunar date that does not convert).
Timestamp solarFromLunar(const DDayEditorState& state, const Calendar& calendar);
// The day saved as the D-Day's date.
Timestamp targetDate(const DDayEditorState& state, Timestamp now, const Calendar& calendar);
// The reminder time on the target day; none when off or when the calendar cannot form it.
std::optional<Timestamp> savedReminderAt(const DDayEditorState& state, Timestamp now, const Calendar& calendar);
std::optional<std::vector<int>> savedLeadDays(const DDayEditorState& state);

// The title with spaces and tabs removed at both ends (line breaks stay).
std::string trimmedTitle(std::string_view title);

// Why "저장" cannot run now.
enum class SaveBlock {
    none,
    emptyTitle,          // nothing but blanks
    lunarDateMissing,    // the lunar date does not exist
    reminderUnformable,  // the reminder time cannot be formed on the target day
};
SaveBlock saveBlock(const DDayEditorState& state, Timestamp now, const Calendar& calendar);
// The sentence the sheet shows for a block; empty for none and for an empty title (the disabled
// button says enough).
std::string saveBlockText(SaveBlock block);

// The D-Day the preview shows (a fresh id, the title as typed, no source, created now).
DDay previewDDay(const DDayEditorState& state, Timestamp now, const Calendar& calendar);
// The D-Day saving hands to the store, or none while a SaveBlock holds. Editing keeps the edited
// D-Day's id, source and times; otherwise a new id, `source`, created now.
std::optional<DDay> savedDDay(const DDayEditorState& state, const DDay* editing, const DDaySource& source,
                              Timestamp now, const Calendar& calendar);

} // namespace DDayEditor

} // namespace pelimo
