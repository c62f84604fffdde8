/*
 * Builds, constrains and converts the D-Day editor sheet's state. newState, draftState and
 * editState create a DDayEditorState. setCalendarKind, setRepeatRule, toggleLead and the lunar
 * handlers keep its choices consistent with each other. targetDate and savedReminderAt turn it
 * into the date and reminder time that get stored. saveBlock gates savedDDay, and savedDDay and
 * previewDDay fill the same computed fields through applyComputedFields, so the preview matches
 * what saving would write.
 */
#include "core/ddayscreen/DDayEditor.h"

#include "core/calendar/Localized.h"
#include "core/dday/DDayOccurrences.h"
#include "core/dday/LunarConversion.h"
#include "core/ddayscreen/DDayScreen.h"
#include "core/text/TextLines.h"

namespace pelimo::DDayEditor {

namespace {

// `hour`:`minute` on the day that holds `day`; none when the calendar cannot form it.
std::optional<Timestamp> timeOnDay(Timestamp day, int hour, int minute, const Calendar& calendar)
{
    // Only the calendar day of `day` is kept, and its own time of day is discarded. The seconds
    // are fixed at 0, so a reminder always lands on a whole minute.
    return calendar.wallTime(calendar.date(day), hour, minute, 0);
}

} // namespace

DDayEditorState newState(Timestamp now, const Calendar& calendar)
{
    DDayEditorState state;
    state.date = now;
    // Only this value's hour and minute are read later, so it sets the reminder time shown when
    // the sheet opens.
    state.reminderAt = nineOClock(now, calendar);
    // The lunar picker starts in the current calendar year, with month 1 and day 1 from the struct
    // defaults.
    state.lunarYear = calendar.date(now).year;
    return state;
}

DDayEditorState draftState(std::string_view title, Timestamp now, const Calendar& calendar)
{
    DDayEditorState state = newState(now, calendar);
    // Only a draft is cut here. Titles typed in the sheet are cut only when savedDDay runs.
    state.title = prefixGraphemes(title, maxTitleLength);
    return state;
}

DDayEditorState editState(const DDay& dday, Timestamp now, const Calendar& calendar)
{
    // Fields the D-Day lacks keep newState's values. For example, a solar D-Day opens with this
    // year's lunar 1/1 in the lunar picker.
    DDayEditorState state = newState(now, calendar);
    state.title = dday.title;
    state.date = dday.date;
    state.symbol = std::string(dday.displaySymbol());
    // A D-Day with no calendarKind is read as solar, matching what applyComputedFields stores for
    // solar D-Days.
    state.calKind = dday.calendarKind.value_or(DDayCalendarKind::solar);
    state.repeatRule = dday.repeatRule;
    if (dday.lunarYear)
        state.lunarYear = *dday.lunarYear;
    if (dday.lunarMonth)
        state.lunarMonth = *dday.lunarMonth;
    if (dday.lunarDay)
        state.lunarDay = *dday.lunarDay;
    state.isLeap = dday.isLeapMonth.value_or(false);
    // monthLast is read only for a monthly rule, so stale data on another rule cannot turn it on.
    if (dday.repeatRule == DDayRepeatRule::monthly)
        state.monthLast = dday.monthlyLastDay.value_or(false);
    if (dday.reminderAt) {
        state.reminderOn = true;
        state.reminderAt = *dday.reminderAt;
        // A missing lead list means the day itself, {0}. Duplicates collapse in the set, and a
        // stored empty list also becomes {0}.
        const auto& leads = dday.reminderLeadDays.value_or(std::vector<int>{0});
        state.reminderLeads = std::set<int>(leads.begin(), leads.end());
        if (state.reminderLeads.empty())
            state.reminderLeads = {0};
    } else {
        // With no reminder, the time is preset to 09:00 on the D-Day's own date, so turning the
        // reminder on starts there.
        state.reminderAt = nineOClock(dday.date, calendar);
    }
    return state;
}

Timestamp nineOClock(Timestamp day, const Calendar& calendar)
{
    // If the calendar cannot form 09:00, `day` is returned unchanged, including its time of day.
    return timeOnDay(day, 9, 0, calendar).value_or(day);
}

std::vector<std::optional<DDayRepeatRule>> allowedRepeatRules(DDayCalendarKind kind)
{
    // This matches setCalendarKind, which forces lunar D-Days off weekly and monthly repetition.
    if (kind == DDayCalendarKind::lunar)
        return {std::nullopt, DDayRepeatRule::yearly};
    return {std::nullopt, DDayRepeatRule::weekly, DDayRepeatRule::monthly, DDayRepeatRule::yearly};
}

std::string repeatRuleName(std::optional<DDayRepeatRule> rule)
{
    return rule ? DDayScreen::repeatWord(*rule) : localized("안 함");
}

std::string dateSectionTitle(std::optional<DDayRepeatRule> rule)
{
    if (!rule)
        return localized("날짜");
    switch (*rule) {
    case DDayRepeatRule::weekly:
        return localized("요일 (선택한 날짜의 요일로 매주 반복)");
    case DDayRepeatRule::monthly:
        return localized("매월 며칠 (선택한 날짜의 일)");
    case DDayRepeatRule::yearly:
        return localized("매년 날짜 (선택한 날짜의 월·일)");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

void setCalendarKind(DDayEditorState& state, DDayCalendarKind kind)
{
    state.calKind = kind;
    // Going through setRepeatRule also clears monthLast when monthly becomes yearly. Switching
    // back to solar keeps yearly.
    if (kind == DDayCalendarKind::lunar &&
        (state.repeatRule == DDayRepeatRule::weekly || state.repeatRule == DDayRepeatRule::monthly))
        setRepeatRule(state, DDayRepeatRule::yearly);
}

void setRepeatRule(DDayEditorState& state, std::optional<DDayRepeatRule> rule)
{
    state.repeatRule = rule;
    // A one-off rule (nullopt) also compares unequal to monthly, so it clears monthLast as well.
    if (rule != DDayRepeatRule::monthly)
        state.monthLast = false;
}

std::set<int> toggleLead(std::set<int> leads, int lead)
{
    // erase returns 0 when the lead was absent, and only then is it inserted. For example, {0,1}
    // toggling 1 gives {0}, and {0} toggling 0 empties the set and is then refilled to {0}.
    if (!leads.erase(lead))
        leads.insert(lead);
    if (leads.empty())
        leads.insert(0);
    return leads;
}

int lunarMonthLength(const DDayEditorState& state, const Calendar& calendar)
{
    return DDayCalc::lunarMonthLength(state.lunarYear, state.lunarMonth, state.isLeap, calendar);
}

void lunarYearOrMonthChanged(DDayEditorState& state, const Calendar& calendar)
{
    // The leap flag is dropped before clamping, so the day is measured against the month that will
    // actually be converted.
    if (state.isLeap && !DDayCalc::hasLeapMonth(state.lunarYear, state.lunarMonth, calendar))
        state.isLeap = false;
    lunarLeapChanged(state, calendar);
}

void lunarLeapChanged(DDayEditorState& state, const Calendar& calendar)
{
    const int length = lunarMonthLength(state, calendar);
    // The day is only lowered, never raised. For example, day 30 in a 29-day month becomes 29.
    if (state.lunarDay > length)
        state.lunarDay = length;
}

std::optional<Timestamp> convertedLunarDate(const DDayEditorState& state, const Calendar& calendar)
{
    // The converter reads a leap flag on a month without a leap month as the regular month; the
    // sheet would then save a date that disagrees with its lunar fields.
    if (state.isLeap && !DDayCalc::hasLeapMonth(state.lunarYear, state.lunarMonth, calendar))
        return std::nullopt;
    return DDayCalc::solarDate(state.lunarYear, state.lunarMonth, state.lunarDay, state.isLeap, calendar);
}

Timestamp solarFromLunar(const DDayEditorState& state, const Calendar& calendar)
{
    if (state.calKind == DDayCalendarKind::lunar)
        return convertedLunarDate(state, calendar).value_or(state.date);
    return state.date;
}

Timestamp targetDate(const DDayEditorState& state, Timestamp now, const Calendar& calendar)
{
    if (state.calKind == DDayCalendarKind::lunar)
        return solarFromLunar(state, calendar);
    if (state.repeatRule == DDayRepeatRule::weekly)
        return DDayCalc::nextWeekday(calendar.parts(state.date).weekday, now, calendar);
    if (state.repeatRule == DDayRepeatRule::monthly) {
        if (state.monthLast)
            return calendar.startOfDay(now);
        // Only the day of the month is kept. For example, a picked 31st becomes nextMonthDay(31,
        // now).
        return DDayCalc::nextMonthDay(calendar.date(state.date).day, now, calendar);
    }
    // One-off and yearly solar D-Days keep the picked day, truncated to its start.
    return calendar.startOfDay(state.date);
}

std::optional<Timestamp> savedReminderAt(const DDayEditorState& state, Timestamp now, const Calendar& calendar)
{
    if (!state.reminderOn)
        return std::nullopt;
    const DateParts time = calendar.parts(state.reminderAt);
    // The hour and minute of reminderAt are moved onto the target day. For example, 21:30 on any
    // day becomes 21:30 on the day targetDate returns.
    return timeOnDay(targetDate(state, now, calendar), time.hour, time.minute, calendar);
}

std::optional<std::vector<int>> savedLeadDays(const DDayEditorState& state)
{
    if (!state.reminderOn)
        return std::nullopt;
    // A set iterates in ascending order, so {7, 0, 1} is saved as [0, 1, 7].
    return std::vector<int>(state.reminderLeads.begin(), state.reminderLeads.end());
}

std::string trimmedTitle(std::string_view title)
{
    return std::string(trimHorizontalSpace(title));
}

SaveBlock saveBlock(const DDayEditorState& state, Timestamp now, const Calendar& calendar)
{
    // The checks run in this order, and the first failure is reported. An empty title therefore
    // hides a lunar or reminder problem.
    if (trimmedTitle(state.title).empty())
        return SaveBlock::emptyTitle;
    if (state.calKind == DDayCalendarKind::lunar && !convertedLunarDate(state, calendar))
        return SaveBlock::lunarDateMissing;
    // savedReminderAt can return none only when the reminder is on, because timeOnDay cannot form
    // the time on the target day.
    if (state.reminderOn && !savedReminderAt(state, now, calendar))
        return SaveBlock::reminderUnformable;
    return SaveBlock::none;
}

std::string saveBlockText(SaveBlock block)
{
    switch (block) {
    case SaveBlock::none:
    case SaveBlock::emptyTitle:
        return {};
    case SaveBlock::lunarDateMissing:
        return localized("이 음력 날짜는 양력으로 바꿀 수 없습니다. 윤달 여부와 날짜를 확인하세요.");
    case SaveBlock::reminderUnformable:
        return localized("이 날짜에는 알림 시각을 정할 수 없습니다. 날짜나 시각을 바꾸세요.");
    }
    return {};
}

namespace {

void applyComputedFields(DDay& dday, const DDayEditorState& state, Timestamp now, const Calendar& calendar)
{
    const bool lunar = state.calKind == DDayCalendarKind::lunar;
    // Every computed field is overwritten, including the cleared ones. This keeps stale values
    // from an edited D-Day out of what gets saved.
    dday.date = targetDate(state, now, calendar);
    dday.reminderAt = savedReminderAt(state, now, calendar);
    dday.reminderLeadDays = savedLeadDays(state);
    dday.symbol = state.symbol;
    // A solar D-Day stores no calendarKind rather than an explicit solar value. editState reads
    // that back as solar.
    dday.calendarKind = lunar ? std::optional(DDayCalendarKind::lunar) : std::nullopt;
    dday.repeatRule = state.repeatRule;
    dday.lunarYear = lunar ? std::optional(state.lunarYear) : std::nullopt;
    dday.lunarMonth = lunar ? std::optional(state.lunarMonth) : std::nullopt;
    dday.lunarDay = lunar ? std::optional(state.lunarDay) : std::nullopt;
    dday.isLeapMonth = lunar ? std::optional(state.isLeap) : std::nullopt;
    // The month-end flag is stored only for a solar monthly D-Day and is cleared for every other
    // rule.
    dday.monthlyLastDay = (!lunar && state.repeatRule == DDayRepeatRule::monthly) ? std::optional(state.monthLast)
                                                                                  : std::nullopt;
}

} // namespace

DDay previewDDay(const DDayEditorState& state, Timestamp now, const Calendar& calendar)
{
    DDay dday;
    // Each call makes a new id, so two previews of the same state are different D-Days.
    dday.id = Uuid::random();
    // The preview shows the title untrimmed and uncut, exactly as typed.
    dday.title = state.title;
    applyComputedFields(dday, state, now, calendar);
    dday.createdAt = now;
    return dday;
}

std::optional<DDay> savedDDay(const DDayEditorState& state, const DDay* editing, const DDaySource& source,
                              Timestamp now, const Calendar& calendar)
{
    // The same check that disables the button runs again here, so a blocked state never yields a
    // D-Day.
    if (saveBlock(state, now, calendar) != SaveBlock::none)
        return std::nullopt;
    DDay dday;
    if (editing) {
        // The edited D-Day is copied whole, so its id, source, createdAt and updatedAt stay as
        // they were.
        dday = *editing;
    } else {
        dday.id = Uuid::random();
        dday.sourceAppId = source.appId;
        dday.sourceAppName = source.appName;
        dday.sourceAppIcon = source.appIcon;
        dday.createdAt = now;
        // Without updatedAt, the item's modifiedAt falls back to createdAt in store merges.
        dday.updatedAt = std::nullopt;
    }
    // The title is trimmed first and then cut to 200 user-perceived characters.
    dday.title = prefixGraphemes(trimmedTitle(state.title), maxTitleLength);
    applyComputedFields(dday, state, now, calendar);
    return dday;
}

} // namespace pelimo::DDayEditor
