/*
 * Builds the texts and choices of the D-Day screen from a list of DDays, the current time, a
 * calendar and a locale id. nextUpcoming, subtitle and focusKey rely on DDayCalc::partition to
 * split D-Days into upcoming and past. scheduleText and detailText compose a summary row from
 * formatted dates, localized phrases and weekdayName. None of the functions keeps state between
 * calls.
 */
#include "core/ddayscreen/DDayScreen.h"

#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/text/DisplayText.h"
#include "core/dday/DDayOccurrences.h"
#include "core/dday/LunarConversion.h"
#include "core/inbox/InboxSearch.h"
#include "core/text/TextLines.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>

namespace pelimo::DDayScreen {

std::vector<DDay> filtered(const std::vector<DDay>& items, std::string_view query)
{
    const std::string_view trimmed = trimHorizontalSpace(query);
    // A blank query returns a copy of the whole list, in its order.
    if (trimmed.empty())
        return items;
    // The needle is built once from the trimmed query and then matched against every title.
    const TextNeedle needle(trimmed);
    std::vector<DDay> result;
    for (const DDay& dday : items)
        if (needle.isFoundIn(dday.title))
            result.push_back(dday);
    return result;
}

std::optional<DDay> nextUpcoming(const std::vector<DDay>& items, Timestamp now, const Calendar& calendar)
{
    auto parts = DDayCalc::partition(items, now, calendar);
    if (parts.upcoming.empty())
        return std::nullopt;
    // The first entry of partition's upcoming list is returned.
    return std::move(parts.upcoming.front());
}

std::string subtitle(const std::optional<DDay>& next, Timestamp now, const Calendar& calendar)
{
    if (!next)
        return localized("이 기기에 저장");
    // A repeating D-Day counts down to its next occurrence rather than its stored date.
    const Timestamp target = DDayCalc::nextOccurrence(*next, now, calendar);
    return DDayCalc::label(DDayCalc::daysUntil(target, now, calendar)) + " · " + next->title;
}

double labelPointSize(std::string_view label, bool today)
{
    // The day's own label gets 13 points whatever its length.
    if (today)
        return 13;
    // Labels are ASCII ("D-12", "D+1000").
    if (label.size() <= 3)
        return 22;
    if (label.size() == 4)
        return 19;
    return 15;
}

std::string repeatWord(DDayRepeatRule rule)
{
    switch (rule) {
    case DDayRepeatRule::weekly:
        return localized("매주");
    case DDayRepeatRule::monthly:
        return localized("매월");
    case DDayRepeatRule::yearly:
        return localized("매년");
    }
    return {};
}

std::string reminderText(Timestamp reminderAt, const std::vector<int>& leads, const Calendar& calendar,
                         std::string_view localeId)
{
    const std::string time = formatDate(reminderAt, "jmm", calendar, localeId);
    // Only a list that is exactly [0] shows the time alone. Leads are joined in the order given,
    // not sorted.
    if (leads == std::vector<int>{0})
        return time;
    std::string joined;
    for (const int lead : leads) {
        // A middle dot without spaces separates the leads, and " · " separates them from the time.
        if (!joined.empty())
            joined += "\u00B7";
        joined += lead == 0 ? localized("당일") : "D-" + std::to_string(lead);
    }
    return joined + " · " + time;
}

std::string sourceText(std::string_view appName)
{
    return localizedFormat("%@ 메시지에서", isolatedText(appName));
}

std::string deleteQuestion(std::string_view title)
{
    return localizedFormat("\u2018%@\u2019 디데이를 삭제할까요?", isolatedText(title));
}

std::string emptyDescription()
{
    return localized("\uFF0B 로 날짜를 추가하거나, 메시지에서 \"디데이로 저장\"하세요.");
}

std::optional<std::string> focusKey(const std::vector<DDay>& shown, std::string_view identifier, Timestamp now,
                                    const Calendar& calendar)
{
    // A non-UUID identifier gives none before the list is examined.
    const auto id = Uuid::fromText(identifier);
    if (!id)
        return std::nullopt;
    // Only the shown list is partitioned, so a D-Day filtered out of it gives none. Upcoming rows
    // are searched before past ones.
    const auto parts = DDayCalc::partition(shown, now, calendar);
    for (const DDay& dday : parts.upcoming)
        if (dday.id == *id)
            return "up-" + std::string(identifier);
    for (const DDay& dday : parts.past)
        if (dday.id == *id)
            return "past-" + std::string(identifier);
    return std::nullopt;
}

std::string weekdayName(int weekday, std::string_view localeId)
{
    static const std::array<const char*, 7> fallback = {"일요일", "월요일", "화요일", "수요일",
                                                         "목요일", "금요일", "토요일"};
    // Out-of-range weekdays give an empty string, not a fallback name.
    if (weekday < 1 || weekday > 7)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // The locale id is copied into a std::string because ICU needs a null-terminated string.
    const icu::Locale locale(std::string(localeId).c_str());
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* names =
            symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
        // ICU's list has an empty entry 0, then Sunday (1) to Saturday (7).
        if (names && count > weekday && !names[weekday].isEmpty()) {
            std::string out;
            names[weekday].toUTF8String(out);
            return out;
        }
    }
    // This is used when ICU fails or has an empty name. Subtracting one maps 1 = Sunday onto the
    // array's 0-based index.
    return fallback[static_cast<std::size_t>(weekday - 1)];
}

namespace {

std::string reminderSuffix(const DDay& dday, const Calendar& calendar, std::string_view localeId)
{
    if (!dday.reminderAt)
        return {};
    // Only the reminder time is shown here, not its lead days.
    return " · " + localized("알림") + " " + formatDate(*dday.reminderAt, "jmm", calendar, localeId);
}

} // namespace

std::string scheduleText(const DDay& dday, const Calendar& calendar, std::string_view localeId)
{
    if (!dday.repeatRule)
        return formatDate(dday.date, "yMMMdE", calendar, localeId);
    std::string text;
    switch (*dday.repeatRule) {
    case DDayRepeatRule::weekly:
        text = localizedFormat("매주 %@", weekdayName(calendar.parts(dday.date).weekday, localeId));
        break;
    case DDayRepeatRule::monthly:
        // The month-end case is decided by dday.isMonthEnd, not by the stored day of the month.
        text = dday.isMonthEnd() ? localized("매월 말일")
                                 : localizedFormat("매월 %lld일", calendar.date(dday.date).day);
        break;
    case DDayRepeatRule::yearly:
        // A lunar yearly D-Day is described by converting its stored solar date back to lunar
        // text.
        text = localizedFormat("매년 %@", dday.isLunar() ? DDayCalc::lunarText(dday.date, calendar)
                                                         : formatDate(dday.date, "MMMd", calendar, localeId));
        break;
    }
    return text + reminderSuffix(dday, calendar, localeId);
}

std::string detailText(const DDay& dday, Timestamp now, const Calendar& calendar, std::string_view localeId)
{
    if (dday.isRepeating()) {
        const Timestamp next = DDayCalc::nextOccurrence(dday, now, calendar);
        std::string text = localized("다음 발생") + " · " + formatDate(next, "yMMMdE", calendar, localeId);
        // The ordinal appears only from the second occurrence on. A first occurrence, or none,
        // adds nothing.
        if (const auto ordinal = DDayCalc::yearlyOrdinal(dday, next, calendar); ordinal && *ordinal >= 2)
            text += " · " + localizedFormat("%lld번째", *ordinal);
        return text;
    }
    // A non-repeating D-Day shows its reminder time, or "알림 없음" when there is none.
    if (dday.reminderAt)
        return localized("알림") + " " + formatDate(*dday.reminderAt, "jmm", calendar, localeId);
    return localized("알림 없음");
}

} // namespace pelimo::DDayScreen
