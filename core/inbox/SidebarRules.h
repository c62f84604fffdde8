#pragma once

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleThread.h"
#include "core/model/SubscriptionSummary.h"
#include "core/todo/Todo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// The right end of a summary row.
struct SmartRowTrailing {
    enum class Kind { dcount, count, today, empty };

    Kind kind = Kind::empty;
    std::optional<std::string> label; // dcount: the D-Day label; none shows nothing
    std::int64_t number = 0;          // count and today

    friend bool operator==(const SmartRowTrailing&, const SmartRowTrailing&) = default;
};

// One of the sidebar's two summary rows (D-Days, to-dos).
struct SmartRowContent {
    std::string symbol;
    std::string title;
    std::string subtitle;
    SmartRowTrailing trailing;

    friend bool operator==(const SmartRowContent&, const SmartRowContent&) = default;
};

// The nearest D-Day as the sidebar and the menu bar name it.
struct UpcomingDDay {
    std::string title;
    std::string label;    // "D-DAY", "D-3"
    std::string dateText; // "오늘 · 3월 5일 (수)"
    long long days = 0;
};

namespace SidebarRules {

// The D-Day with the soonest next occurrence among those whose next occurrence is today or later;
// on equal days the first in the list.
std::optional<UpcomingDDay> nextUpcoming(const std::vector<DDay>& ddays, Timestamp now, const Calendar& calendar,
                                         std::string_view localeId);

// "디데이": the nearest D-Day's title and date ("일정 없음" without one); trailing "오늘 n" when n
// D-Days fall on today, else the nearest one's label.
SmartRowContent ddayRow(const std::vector<DDay>& ddays, Timestamp now, const Calendar& calendar,
                        std::string_view localeId);
// "할 일": "남은 할 일 n" and the count n of open to-dos, or "모두 완료" and nothing.
SmartRowContent todoRow(const std::vector<Todo>& todos);

// Whether `text` contains `query` ignoring case (the query as typed, not trimmed); an empty query
// is in every text.
bool containsIgnoringCase(std::string_view text, std::string_view query);

// The subscriptions whose channel name contains the query; all of them for an empty query.
std::vector<SubscriptionSummary> filterSubscriptions(const std::vector<SubscriptionSummary>& subscriptions,
                                                     std::string_view query);
// The operated channels whose name or description contains the query; all for an empty query.
std::vector<ConsoleChannel> filterOperatedChannels(const std::vector<ConsoleChannel>& channels, std::string_view query);

// The unread messages the sidebar can show: those of subscribed channels, each channel counted
// once. Messages of a channel no longer subscribed cannot be read from the sidebar, so they would
// hold the badge up for good.
std::int64_t shownUnreadTotal(const std::map<std::string, std::int64_t>& unreadByChannel,
                              const std::vector<SubscriptionSummary>& subscriptions);

// Unseen replies per operated channel; when a channel is listed twice the later entry wins.
std::map<std::string, std::int64_t> operatorCountsByChannel(const std::vector<OperatorUnseenChannel>& channels);

// The second line of a channel row: a subscription shows any description it has (even an empty
// one); an operated channel only a non-empty one.
std::optional<std::string> subscriptionSubtitle(const SubscriptionSummary& subscription);
std::optional<std::string> operatedChannelSubtitle(const ConsoleChannel& channel);

} // namespace SidebarRules

} // namespace pelimo
