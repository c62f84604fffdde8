/*
 * Converts D-Days and to-dos between local records and backup records, and builds subscription
 * records from summaries. Each fromModel copies every field, lowercasing the identifier and
 * writing days as "yyyy-MM-dd" in the given calendar's zone. Each toModel first needs a readable
 * identifier, a title within the limit and, for a D-Day, a real day; if any of these fails it
 * returns nothing. It then passes the remaining fields through the checks in this file (lunar
 * range, lead days, symbol, icon), which drop or repair bad values without rejecting the record.
 */
#include "core/backup/BackupConversion.h"

#include "core/backup/BackupCodec.h"
#include "core/backup/BackupDays.h"
#include "core/backup/BackupText.h"
#include "core/model/Uuid.h"
#include "core/text/AsciiCase.h"

#include <algorithm>

namespace pelimo::BackupConversion {
namespace {

bool titleFits(const std::string& title)
{
    return BackupText::fitsCharacters(title, BackupLimits::maxTitleLength);
}

// An absent text gives nothing; a present one gives whatever enumFromText makes of it, so an
// unknown kind or rule leaves the field absent instead of failing the record.
template<class E>
std::optional<E> enumCase(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return enumFromText<E>(*text);
}

template<class E>
std::optional<std::string> enumString(const std::optional<E>& value)
{
    if (!value)
        return std::nullopt;
    return std::string(enumText(*value));
}

// Widening int to int64 always fits, so export never loses a lunar number.
std::optional<std::int64_t> widen(std::optional<int> v)
{
    if (!v)
        return std::nullopt;
    return *v;
}

// Only called with values lunarFieldsValid accepted, so they fit.
std::optional<int> narrow(std::optional<std::int64_t> v)
{
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

bool lunarFieldsValid(std::optional<std::int64_t> year, std::optional<std::int64_t> month,
                      std::optional<std::int64_t> day)
{
    auto within = [](std::optional<std::int64_t> v, std::int64_t lo, std::int64_t hi) {
        return !v || (*v >= lo && *v <= hi);
    };
    // Absent values pass, so all three absent is valid; year 999, month 13 or day 31 fails the
    // whole check.
    return within(year, 1000, 2050) && within(month, 1, 12) && within(day, 1, 30);
}

std::vector<int> normalizedLeadDays(const std::vector<std::int64_t>& days)
{
    std::vector<int> out;
    // The loop walks the allowed list rather than the input, so duplicates collapse and unknown
    // values vanish; if 1 and 7 are allowed, {7, 7, 2, 1} becomes {1, 7}. The sort puts the result
    // in ascending order whatever order the allowed list has.
    for (int allowed : DDayCalc::allowedLeadDays)
        if (std::find(days.begin(), days.end(), allowed) != days.end())
            out.push_back(allowed);
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> acceptedIcon(const std::optional<std::string>& icon)
{
    if (!icon)
        return std::nullopt;
    if (startsWithIgnoringAsciiCase(*icon, "https://") && icon->size() > 8)
        return icon;
    if (startsWithIgnoringAsciiCase(*icon, "data:image/") && icon->size() <= maxDataIconBytes)
        return icon;
    return std::nullopt;
}

std::optional<std::string> acceptedSymbol(const std::optional<std::string>& symbol)
{
    if (!symbol)
        return std::nullopt;
    const auto& all = DDaySymbols::all;
    // The comparison is exact and case-sensitive against each offered symbol.
    if (std::find(all.begin(), all.end(), std::string_view(*symbol)) == all.end())
        return std::nullopt;
    return symbol;
}

BackupDDay fromModel(const DDay& dday, const Calendar& calendar)
{
    BackupDDay r;
    // The identifier is lowercased, so the file holds lowercase ids whatever case Uuid::text
    // gives.
    r.id = asciiLowercased(dday.id.text());
    r.title = dday.title;
    r.date = BackupDays::formatDay(dday.date, calendar);
    r.calendarKind = enumString(dday.calendarKind);
    r.lunarYear = widen(dday.lunarYear);
    r.lunarMonth = widen(dday.lunarMonth);
    r.lunarDay = widen(dday.lunarDay);
    r.isLeapMonth = dday.isLeapMonth;
    r.repeatRule = enumString(dday.repeatRule);
    r.monthlyLastDay = dday.monthlyLastDay;
    r.symbol = dday.symbol;
    // Only the hour and minute are kept; toModel puts them back on the D-Day's own date.
    if (dday.reminderAt)
        r.reminderTime = BackupDays::reminderTimeText(*dday.reminderAt, calendar);
    if (dday.reminderLeadDays)
        r.reminderLeadDays = std::vector<std::int64_t>(dday.reminderLeadDays->begin(), dday.reminderLeadDays->end());
    r.sourceAppId = dday.sourceAppId;
    r.sourceAppName = dday.sourceAppName;
    r.sourceAppIcon = dday.sourceAppIcon;
    r.createdAt = dday.createdAt;
    r.updatedAt = dday.updatedAt;
    return r;
}

std::optional<DDay> toModel(const BackupDDay& r, const Calendar& calendar)
{
    // Identifier, title and date come first because without any of them there is no record to
    // repair.
    const auto id = Uuid::fromText(r.id);
    if (!id || !titleFits(r.title))
        return std::nullopt;
    const auto date = BackupDays::parseDay(r.date, calendar);
    if (!date)
        return std::nullopt;

    DDay d;
    d.id = *id;
    d.title = r.title;
    d.date = *date;
    d.calendarKind = enumCase<DDayCalendarKind>(r.calendarKind);
    // In-range numbers are copied, and narrow is safe on them. Out of range on a lunar D-Day
    // rejects it; with any other kind or no kind, all three numbers are left unset. So month 13
    // drops only the lunar numbers of a D-Day that is not lunar.
    if (lunarFieldsValid(r.lunarYear, r.lunarMonth, r.lunarDay)) {
        d.lunarYear = narrow(r.lunarYear);
        d.lunarMonth = narrow(r.lunarMonth);
        d.lunarDay = narrow(r.lunarDay);
    } else if (d.calendarKind == DDayCalendarKind::lunar) {
        return std::nullopt;
    }
    // An unreadable time drops only the reminder; a readable one is set at second 0 on the D-Day's
    // date in the calendar's zone.
    if (const auto time = BackupDays::parseReminderTime(r.reminderTime))
        d.reminderAt = calendar.wallTime(calendar.date(*date), time->hour, time->minute, 0);
    // A present list stays present even when nothing in it is allowed: it becomes an empty list,
    // not an absent one.
    if (r.reminderLeadDays)
        d.reminderLeadDays = normalizedLeadDays(*r.reminderLeadDays);
    d.repeatRule = enumCase<DDayRepeatRule>(r.repeatRule);
    d.symbol = acceptedSymbol(r.symbol);
    d.isLeapMonth = r.isLeapMonth;
    d.monthlyLastDay = r.monthlyLastDay;
    d.sourceAppId = r.sourceAppId;
    d.sourceAppName = r.sourceAppName;
    d.sourceAppIcon = acceptedIcon(r.sourceAppIcon);
    d.createdAt = r.createdAt;
    d.updatedAt = r.updatedAt;
    return d;
}

BackupTodo fromModel(const Todo& todo, const Calendar& calendar)
{
    BackupTodo r;
    r.id = asciiLowercased(todo.id.text());
    r.title = todo.title;
    r.notes = todo.notes;
    r.dueAt = todo.dueAt;
    r.hasTime = todo.hasTime;
    // hasTime is optional, so only an explicit false writes a day string; an absent flag does not.
    if (todo.hasTime == false && todo.dueAt)
        r.dueDate = BackupDays::formatDay(*todo.dueAt, calendar);
    r.reminderAt = todo.reminderAt;
    r.done = todo.done;
    r.completedAt = todo.completedAt;
    r.important = todo.important;
    r.sourceAppId = todo.sourceAppId;
    r.sourceAppName = todo.sourceAppName;
    r.sourceAppIcon = todo.sourceAppIcon;
    r.createdAt = todo.createdAt;
    r.updatedAt = todo.updatedAt;
    return r;
}

std::optional<Todo> toModel(const BackupTodo& r, const Calendar& calendar)
{
    const auto id = Uuid::fromText(r.id);
    if (!id || !titleFits(r.title))
        return std::nullopt;
    // Absent notes pass; too-long notes reject the whole to-do.
    if (r.notes && !BackupText::fitsCharacters(*r.notes, BackupLimits::maxNotesLength))
        return std::nullopt;

    Todo t;
    t.id = *id;
    t.title = r.title;
    t.notes = r.notes;
    // The file's instant stays as the fallback when dueDate is absent or fails parseDay.
    t.dueAt = r.dueAt;
    // An all-day to-do keeps its calendar day in the importing zone, not its instant.
    if (r.hasTime == false && r.dueDate)
        if (const auto day = BackupDays::parseDay(*r.dueDate, calendar))
            t.dueAt = *day;
    t.hasTime = r.hasTime;
    t.reminderAt = r.reminderAt;
    t.done = r.done;
    t.completedAt = r.completedAt;
    t.important = r.important;
    t.sourceAppId = r.sourceAppId;
    t.sourceAppName = r.sourceAppName;
    // Icons are filtered only on import; export copies them as they are.
    t.sourceAppIcon = acceptedIcon(r.sourceAppIcon);
    t.createdAt = r.createdAt;
    t.updatedAt = r.updatedAt;
    return t;
}

std::vector<BackupSubscription> fromSummaries(const std::vector<SubscriptionSummary>& summaries,
                                              std::string_view defaultExternalId)
{
    // Trimmed once before the loop. If nothing is left after trimming, a bound subscription
    // without its own identifier gets none.
    const auto defaultId = BackupText::trimmedNonEmpty(std::string(defaultExternalId));
    std::vector<BackupSubscription> out;
    out.reserve(summaries.size());
    for (const auto& s : summaries) {
        // Built positionally, so the order must follow BackupSubscription: application id, name,
        // icon, code, identifier.
        BackupSubscription r{s.applicationId, s.applicationName, s.applicationIcon, s.subscribeCode, std::nullopt};
        // Own "  ab " gives "ab". An own "   " gives the default when externalBound is set, and
        // nothing when it is not.
        if (auto own = BackupText::trimmedNonEmpty(s.externalId))
            r.externalId = std::move(own);
        else if (s.externalBound)
            r.externalId = defaultId;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace pelimo::BackupConversion
