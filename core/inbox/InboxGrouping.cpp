#include "core/inbox/InboxGrouping.h"

#include "core/calendar/Localized.h"
#include "core/model/DateFormatterCache.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace pelimo::InboxGrouping {

namespace {

// The fields that name a calendar day; the leap-month flag keeps a lunar leap month apart from
// the ordinary month of the same number.
struct DayFields {
    std::array<int32_t, 5> values{}; // era, year, month (0-based), leap month, day of month
    bool valid = false;

    friend bool operator==(const DayFields&, const DayFields&) = default;
};

// A calendar day as instants, start included, end excluded; an empty range holds nothing.
struct DayRange {
    Timestamp start{};
    Timestamp end{};

    bool contains(Timestamp t) const { return t >= start && t < end; }
};

// Field reads on one working copy of the caller's calendar (ICU computes fields in place, so the
// caller's calendar is never touched and one copy serves a whole list).
class DayReader {
public:
    explicit DayReader(const icu::Calendar& calendar)
        : m_calendar(calendar.clone())
    {
    }

    DayFields day(Timestamp t)
    {
        DayFields out;
        if (!m_calendar)
            return out;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(static_cast<UDate>(t.time_since_epoch().count()), status);
        out.values = {m_calendar->get(UCAL_ERA, status), m_calendar->get(UCAL_YEAR, status),
                      m_calendar->get(UCAL_MONTH, status), m_calendar->get(UCAL_IS_LEAP_MONTH, status),
                      m_calendar->get(UCAL_DATE, status)};
        out.valid = U_SUCCESS(status);
        return out;
    }

    // The day before now's day, by calendar arithmetic (not 24 hours back).
    DayFields dayBefore(Timestamp t)
    {
        DayFields out;
        if (!m_calendar)
            return out;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(static_cast<UDate>(t.time_since_epoch().count()), status);
        m_calendar->add(UCAL_DATE, -1, status);
        const UDate before = m_calendar->getTime(status);
        if (U_FAILURE(status))
            return out;
        return day(Timestamp(std::chrono::milliseconds(static_cast<long long>(before))));
    }

    // The instants [start, end) of the calendar day that holds t; empty when ICU cannot say.
    DayRange dayRange(Timestamp t)
    {
        if (!m_calendar)
            return {};
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(static_cast<UDate>(t.time_since_epoch().count()), status);
        for (auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND})
            m_calendar->set(field, 0);
        const UDate start = m_calendar->getTime(status);
        m_calendar->add(UCAL_DATE, 1, status);
        const UDate end = m_calendar->getTime(status);
        if (U_FAILURE(status))
            return {};
        const auto toTimestamp = [](UDate d) { return Timestamp(std::chrono::milliseconds(static_cast<long long>(d))); };
        return {toTimestamp(start), toTimestamp(end)};
    }

    std::string key(Timestamp t)
    {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        if (m_calendar) {
            UErrorCode status = U_ZERO_ERROR;
            m_calendar->setTime(static_cast<UDate>(t.time_since_epoch().count()), status);
            year = m_calendar->get(UCAL_YEAR, status);
            month = m_calendar->get(UCAL_MONTH, status) + 1;
            dayOfMonth = m_calendar->get(UCAL_DATE, status);
            if (U_FAILURE(status))
                year = month = dayOfMonth = 0;
        }
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, dayOfMonth);
        return buffer;
    }

private:
    std::unique_ptr<icu::Calendar> m_calendar;
};

// Labels for one "now": today's and yesterday's day are read once per list, not once per card.
class Labeller {
public:
    Labeller(DayReader& reader, Timestamp now, const icu::Calendar& calendar, const icu::Locale& locale)
        : m_reader(reader)
        , m_today(reader.day(now))
        , m_yesterday(reader.dayBefore(now))
        , m_calendar(calendar)
        , m_locale(locale)
    {
    }

    std::string label(Timestamp date)
    {
        const DayFields day = m_reader.day(date);
        if (day.valid && m_today.valid && day == m_today)
            return localized("오늘");
        if (day.valid && m_yesterday.valid && day == m_yesterday)
            return localized("어제");
        return DateFormatterCache::format(date, "MMMd", m_calendar, m_locale);
    }

private:
    DayReader& m_reader;
    DayFields m_today;
    DayFields m_yesterday;
    const icu::Calendar& m_calendar;
    const icu::Locale& m_locale;
};

template<typename Group, typename Element, typename DateOf>
std::vector<Group> groupByDay(std::vector<Element> elements, Timestamp now, const icu::Calendar& calendar,
                              const icu::Locale& locale, std::vector<Element> Group::*members, DateOf dateOf)
{
    std::vector<Group> result;
    if (elements.empty())
        return result;
    DayReader reader(calendar);
    Labeller labeller(reader, now, calendar, locale);
    std::optional<Group> open;
    // The open group's day as instants: a card inside it needs no calendar arithmetic, so a long
    // feed costs one ICU computation per day rather than per card.
    DayRange openDay;
    for (Element& element : elements) {
        const Timestamp date = dateOf(element);
        if (open && openDay.contains(date)) {
            ((*open).*members).push_back(std::move(element));
            continue;
        }
        std::string key = reader.key(date);
        if (open && open->key == key) {
            ((*open).*members).push_back(std::move(element));
            continue;
        }
        if (open)
            result.push_back(std::move(*open));
        open.emplace();
        open->label = labeller.label(date);
        ((*open).*members).push_back(std::move(element));
        open->key = std::move(key);
        openDay = reader.dayRange(date);
        if (!openDay.contains(date))
            openDay = {}; // a day ICU could not bound: compare keys instead
    }
    result.push_back(std::move(*open));
    return result;
}

} // namespace

std::string makeDayLabel(Timestamp date, Timestamp now, const icu::Calendar& calendar, const icu::Locale& locale)
{
    DayReader reader(calendar);
    return Labeller(reader, now, calendar, locale).label(date);
}

std::string makeDayKey(Timestamp date, const icu::Calendar& calendar)
{
    return DayReader(calendar).key(date);
}

std::vector<DayCardGroup> groupCardsByDay(const std::vector<ThreadCard>& cards, Timestamp now,
                                          const icu::Calendar& calendar, const icu::Locale& locale)
{
    return groupByDay<DayCardGroup>(cards, now, calendar, locale, &DayCardGroup::cards,
                                    [](const ThreadCard& card) { return card.latestAt(); });
}

std::vector<DayCardGroup> groupCardsByDay(std::vector<ThreadCard>&& cards, Timestamp now, const icu::Calendar& calendar,
                                          const icu::Locale& locale)
{
    return groupByDay<DayCardGroup>(std::move(cards), now, calendar, locale, &DayCardGroup::cards,
                                    [](const ThreadCard& card) { return card.latestAt(); });
}

std::vector<DayGroup> groupItemsByDay(const std::vector<InboxItem>& items, Timestamp now,
                                      const icu::Calendar& calendar, const icu::Locale& locale)
{
    return groupByDay<DayGroup>(items, now, calendar, locale, &DayGroup::items,
                                [](const InboxItem& item) { return item.createdAt; });
}

std::vector<bool> markDayBreaks(const std::vector<Timestamp>& dates, const icu::Calendar& calendar)
{
    std::vector<bool> breaks;
    breaks.reserve(dates.size());
    DayReader reader(calendar);
    DayFields previous;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const DayFields day = reader.day(dates[i]);
        breaks.push_back(i == 0 || !(day.valid && previous.valid && day == previous));
        previous = day;
    }
    return breaks;
}

} // namespace pelimo::InboxGrouping
