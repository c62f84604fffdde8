#pragma once

#include "core/model/Timestamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace pelimo {

// String keys and values carried with a notification and handed back when the user opens it
// ("messageId", "appId", "ddayId", "todoId", "reminderId", "opChannelId", "opMessageId").
using UserInfo = std::map<std::string, std::string>;

enum class InterruptionLevel {
    standard,
    // Breaks through: posted with urgency critical, which servers show until dismissed.
    timeSensitive,
};

struct NotificationContent {
    std::string title;
    std::string body;
    bool playsDefaultSound = false;
    // The application badge number to show when the notification is delivered; none leaves it.
    std::optional<std::int64_t> badge;
    UserInfo userInfo;
    InterruptionLevel interruptionLevel = InterruptionLevel::standard;

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// Calendar fields a trigger must match; an unset field matches any value, except that unset
// fields finer than the finest set one take their smallest value ({hour 9} fires at 09:00:00,
// {minute 30} at half past every hour). Numbering follows the calendar: months from 1, weekday
// 1 = Sunday to 7 = Saturday, era and year as the calendar counts them (the Chinese calendar
// counts years 1 to 60 within a cycle era). Written with designated initializers:
// DateComponents{.weekday = 2, .hour = 7, .minute = 0}.
struct DateComponents {
    std::optional<int> era = std::nullopt;
    std::optional<int> year = std::nullopt;
    std::optional<int> month = std::nullopt;
    std::optional<bool> isLeapMonth = std::nullopt;
    std::optional<int> day = std::nullopt;
    std::optional<int> weekday = std::nullopt;
    std::optional<int> hour = std::nullopt;
    std::optional<int> minute = std::nullopt;
    std::optional<int> second = std::nullopt;

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// Which calendar and wall clock a trigger is read in.
struct TriggerCalendar {
    // An ICU calendar type: "gregorian" (proleptic), "chinese", "hebrew", "islamic", ...
    std::string identifier = "gregorian";
    // An IANA zone such as "Asia/Seoul"; empty means the host's zone at the time of matching.
    std::string timeZone;

    // The user's calendar and zone as ICU sees them (locale "@calendar=" keyword, TZ, /etc/localtime).
    static TriggerCalendar current();
    static TriggerCalendar gregorian(std::string timeZone) { return {"gregorian", std::move(timeZone)}; }

    friend bool operator==(const TriggerCalendar&, const TriggerCalendar&) = default;
};

// Fires at the first moment that matches `components` in `calendar`; a repeating trigger fires
// again at every later match until it is removed.
struct CalendarTrigger {
    DateComponents components;
    TriggerCalendar calendar;
    bool repeats = false;

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

// One notification to show: at once without a trigger, else when its trigger fires. A request
// with the identifier of one already pending or delivered takes its place.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    std::optional<CalendarTrigger> trigger;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

struct DeliveredNotification {
    NotificationRequest request;
    Timestamp deliveredAt{};

    friend bool operator==(const DeliveredNotification&, const DeliveredNotification&) = default;
};

} // namespace pelimo
