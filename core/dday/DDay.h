#pragma once

// A D-Day: one countdown the user keeps on this machine — a named solar or lunar day, one-off or
// repeating, with optional reminders and an optional link to the channel whose message it was
// saved from. A plain value; the field table below drives its JSON, equality and hash.
//
// JSON of the local stores: the field names are the keys, dates are seconds since 2001-01-01 UTC
// (see kPersonalStoreCoding). The backup file converts D-Days to a record of its own.

#include "core/dday/PersonalCoding.h"
#include "core/model/Json.h"
#include "core/model/Timestamp.h"
#include "core/model/Uuid.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

enum class DDayCalendarKind { solar, lunar };
enum class DDayRepeatRule { weekly, monthly, yearly };

template <>
struct coding::EnumCases<DDayCalendarKind> {
  static constexpr std::string_view name = "DDayCalendarKind";
  static constexpr std::array cases = {std::pair{DDayCalendarKind::solar, std::string_view("solar")},
                                       std::pair{DDayCalendarKind::lunar, std::string_view("lunar")}};
};

template <>
struct coding::EnumCases<DDayRepeatRule> {
  static constexpr std::string_view name = "DDayRepeatRule";
  static constexpr std::array cases = {std::pair{DDayRepeatRule::weekly, std::string_view("weekly")},
                                       std::pair{DDayRepeatRule::monthly, std::string_view("monthly")},
                                       std::pair{DDayRepeatRule::yearly, std::string_view("yearly")}};
};

namespace DDaySymbols {
inline constexpr std::string_view defaultSymbol = "calendar";
// The symbols the editor offers, in its order; the first is the default.
inline constexpr std::array<std::string_view, 16> all = {
    "calendar",       "star.fill",          "flag.fill",          "heart.fill",
    "gift.fill",      "birthday.cake.fill", "graduationcap.fill", "airplane",
    "briefcase.fill", "creditcard.fill",    "cart.fill",          "house.fill",
    "pawprint.fill",  "book.fill",          "cross.case.fill",    "party.popper.fill"};
} // namespace DDaySymbols

namespace DDayCalc {
// The only lead days reminders use, in this order: on the day, then 1, 2, 3 and 7 days before.
inline constexpr std::array<int, 5> allowedLeadDays = {0, 1, 2, 3, 7};
} // namespace DDayCalc

struct DDay {
  Uuid id = Uuid::random();
  std::string title;
  // The solar day; only its calendar day counts. For a lunar D-Day, the solar day of its lunar
  // date when saved, used when the lunar date cannot be converted.
  Timestamp date{};
  // Clock time (hour and minute) of the reminders; absent: no reminders.
  std::optional<Timestamp> reminderAt;
  // Days before the counted day on which reminders fire, as stored (see effectiveLeadDays()).
  std::optional<std::vector<int>> reminderLeadDays;
  std::optional<std::string> symbol;
  std::optional<DDayCalendarKind> calendarKind; // absent: solar
  std::optional<DDayRepeatRule> repeatRule;     // absent: one-off
  // Read only for lunar D-Days; a lunar D-Day missing any of them counts from `date`.
  std::optional<int> lunarYear;
  std::optional<int> lunarMonth;
  std::optional<int> lunarDay;
  std::optional<bool> isLeapMonth;    // the month is the leap month following lunarMonth
  std::optional<bool> monthlyLastDay; // monthly: the last day of every month
  std::optional<std::string> sourceAppId;
  std::optional<std::string> sourceAppName;
  std::optional<std::string> sourceAppIcon;
  Timestamp createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  std::optional<Timestamp> updatedAt; // set by every save through the store's envelope

  static constexpr auto fields() {
    return std::tuple{
        coding::field("id", &DDay::id),
        coding::field("title", &DDay::title),
        coding::field("date", &DDay::date),
        coding::field("reminderAt", &DDay::reminderAt),
        coding::field("reminderLeadDays", &DDay::reminderLeadDays),
        coding::field("symbol", &DDay::symbol),
        coding::field("calendarKind", &DDay::calendarKind),
        coding::field("repeatRule", &DDay::repeatRule),
        coding::field("lunarYear", &DDay::lunarYear),
        coding::field("lunarMonth", &DDay::lunarMonth),
        coding::field("lunarDay", &DDay::lunarDay),
        coding::field("isLeapMonth", &DDay::isLeapMonth),
        coding::field("monthlyLastDay", &DDay::monthlyLastDay),
        coding::field("sourceAppId", &DDay::sourceAppId),
        coding::field("sourceAppName", &DDay::sourceAppName),
        coding::field("sourceAppIcon", &DDay::sourceAppIcon),
        coding::field("createdAt", &DDay::createdAt),
        coding::field("updatedAt", &DDay::updatedAt),
    };
  }

  // `symbol` when present (even empty), else DDaySymbols::defaultSymbol.
  std::string_view displaySymbol() const { return symbol ? std::string_view(*symbol) : DDaySymbols::defaultSymbol; }
  // The stored lead days that are allowed, without duplicates, ascending; [0] when none are left.
  std::vector<int> effectiveLeadDays() const;
  // The stamp merges compare: updatedAt, else createdAt.
  Timestamp modifiedAt() const { return updatedAt.value_or(createdAt); }
  bool isLunar() const { return calendarKind == DDayCalendarKind::lunar; }
  bool isRepeating() const { return repeatRule.has_value(); }
  bool isMonthEnd() const { return monthlyLastDay.value_or(false); }
};

// The store's JSON of one D-Day (throws DecodingError on reading; writing cannot fail).
DDay decodeDDay(const nlohmann::json& object);
nlohmann::json encodeDDay(const DDay& dday);

} // namespace pelimo
