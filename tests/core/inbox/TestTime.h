/*
 * Test helpers that turn a wall-clock time in a named zone into an instant, build a Korean-locale
 * ICU Gregorian calendar for a zone, and make a minimal inbox item with id, creation time,
 * optional title, body and thread.
 */
#pragma once

#include "core/calendar/Calendar.h"
#include "core/model/InboxItem.h"

#include <memory>
#include <string>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace pelimo::test {

// The instant of a wall-clock time in a zone.
inline Timestamp at(const char* zone, int y, int mo, int d, int h, int mi = 0)
{
    return *Calendar::forTimeZone(zone)->wallTime({y, mo, d}, h, mi);
}

inline std::unique_ptr<icu::Calendar> gregorian(const char* zone)
{
    UErrorCode status = U_ZERO_ERROR;
    // The GregorianCalendar constructor takes ownership of the `TimeZone` pointer.
    return std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(zone), icu::Locale("ko_KR"), status);
}

inline InboxItem item(std::string id, Timestamp createdAt, std::optional<std::string> title = {}, std::string body = "",
                      std::string thread = {})
{
    InboxItem i;
    i.messageId = id;
    i.createdAt = createdAt;
    i.title = std::move(title);
    i.body = std::move(body);
    // Without a thread id the item is its own thread root.
    i.threadId = thread.empty() ? id : thread;
    // Every test item belongs to the same channel, so channel data never separates items.
    i.application = {"ch", "채널", std::nullopt};
    return i;
}

} // namespace pelimo::test
