#pragma once

// The console's dashboard figures, display texts and the unseen-reply snapshot. Pure functions:
// whatever depends on the time, the zone or the locale takes it as an argument.

#include "core/calendar/Calendar.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelimo::MyChannelLogic {

// The public site that invitation links point to.
inline constexpr std::string_view publicSite = "https://pelimo.app";

// Newest first by createdAt; equal times keep their order.
void sortHistory(std::vector<ConsoleHistoryItem>& history);

// Messages sent on the 6 calendar days before today and since, by the Gregorian day in `calendar`'s
// zone. Days after today count too; negative counts count as 0.
std::int64_t weeklySent(const std::vector<UsageDay>& usage, Timestamp now, const Calendar& calendar);

// Read share of everything sent, in percent rounded half away from zero, at most 100; none when
// nothing was sent.
std::optional<std::int64_t> avgReadRate(const std::vector<OutcomeDay>& outcomes);

// The newest root question whose detail is loaded and whose deadline is absent or after `now`.
std::optional<std::string> activeAskId(const std::vector<ConsoleHistoryItem>& history,
                                       const std::map<std::string, ConsoleMessageDetail>& askDetails, Timestamp now);

// Members who joined strictly after the last-seen date; 0 without one.
std::int64_t newMemberCount(const std::vector<ConsoleSubscriber>& members, std::optional<Timestamp> lastSeen);

// The operator's name for the member, else the external id, else "이름 없는 구성원".
std::string memberDisplayName(const ConsoleSubscriber& member);

// "<title or body> — <n>명 중 <read>명 읽음" for a notice; for a question the choices with their
// counts, the unanswered count and the total.
std::string readLine(const std::optional<std::string>& title, const std::string& body, const std::string& kind,
                     const ResponseStats& stats, std::int64_t total);

// The conclusion so far of a question (leader, tie or no answers), or the read count of a notice.
std::string responseSummary(const std::string& kind, const ResponseStats& stats, std::int64_t total);

// The re-notification's prefilled (title, body); the label is the title, else the body's first
// 20 user-perceived characters.
std::pair<std::string, std::string> reminderText(const std::optional<std::string>& title, const std::string& body,
                                                 const std::optional<std::string>& deadlineText);

// Subscription ids of the recipients, in order, without absent ones and repeats.
std::vector<std::string> remindTargetIds(const std::vector<ConsoleRecipient>& recipients);

// The invitation link: the public site, "/s/" and the code as one encoded path segment.
std::string shareLink(std::string_view subscribeCode);

// "<month day time>에 보냅니다", the confirmation after scheduling.
std::string scheduledSendLine(Timestamp at, const Calendar& calendar, std::string_view localeId);

// Why a scheduled message did not go out.
std::string scheduledFailureText(const std::optional<std::string>& failReason);

} // namespace pelimo::MyChannelLogic

namespace pelimo::UnseenReplySnapshot {

// `current` plus the id of every recipient with an answer and no acknowledgement; never removes.
std::set<std::string> unseenRecipientIds(std::set<std::string> current, const std::vector<ConsoleRecipient>& recipients);

} // namespace pelimo::UnseenReplySnapshot
