/*
 * Derives the console dashboard's figures and texts from data already fetched: weekly sends from
 * usage days, the read rate from outcome days, the live question from history plus loaded details,
 * and the texts for rows, summaries, reminders and scheduled messages. Each function stands alone
 * and takes the time, calendar and locale as arguments, and negative counts from the service are
 * read as 0 throughout. UnseenReplySnapshot only grows a set of recipient ids and never shrinks
 * it.
 */
#include "core/console/MyChannelLogic.h"

#include "core/api/Url.h"
#include "core/calendar/DateFormatting.h"
#include "core/text/TextLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace pelimo::MyChannelLogic {

namespace {

std::int64_t nonNegative(std::int64_t value)
{
    return std::max<std::int64_t>(0, value);
}

// Zero-padded year-month-day text, so comparing two keys as strings orders them by date.
std::string dayKey(const CivilDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// Callers keep whole above zero; llround rounds half away from zero, so a share of 2.5 percent
// becomes 3.
std::int64_t percentRounded(double part, double whole)
{
    return static_cast<std::int64_t>(std::llround(part / whole * 100.0));
}

// An absent or empty title falls back to the body; a title of spaces is used as it is.
const std::string& label(const std::optional<std::string>& title, const std::string& body)
{
    return title && !title->empty() ? *title : body;
}

// Free-text answers plus every choice's count, each floored at 0.
std::int64_t answeredCount(const ResponseStats& stats)
{
    std::int64_t answered = nonNegative(stats.freeTextCount);
    for (const ResponseStats::Choice& choice : stats.choices)
        answered += nonNegative(choice.count);
    return answered;
}

} // namespace

void sortHistory(std::vector<ConsoleHistoryItem>& history)
{
    std::stable_sort(history.begin(), history.end(),
                     [](const ConsoleHistoryItem& a, const ConsoleHistoryItem& b) { return a.createdAt > b.createdAt; });
}

std::int64_t weeklySent(const std::vector<UsageDay>& usage, Timestamp now, const Calendar& calendar)
{
    const CivilDate today = calendar.date(now);
    const auto todayDays = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(today.year), std::chrono::month(static_cast<unsigned>(today.month)),
        std::chrono::day(static_cast<unsigned>(today.day))));
    // Going six days back from today gives a seven-day window that includes today; a start that is
    // not a valid date yields 0.
    const std::chrono::year_month_day start(todayDays - std::chrono::days(6));
    if (!start.ok())
        return 0;
    const std::string startKey = dayKey({int(start.year()), int(unsigned(start.month())), int(unsigned(start.day()))});
    // No upper bound: the service's day can run ahead of this machine's (another time zone, a
    // clock behind), and what it counts for that day has been sent all the same.
    std::int64_t sum = 0;
    for (const UsageDay& day : usage) {
        // Keys are compared as text, which matches date order only when usage days use the same
        // zero-padded form as dayKey.
        if (day.day >= startKey)
            sum += nonNegative(day.messagesCount);
    }
    return sum;
}

std::optional<std::int64_t> avgReadRate(const std::vector<OutcomeDay>& outcomes)
{
    std::int64_t sent = 0;
    std::int64_t read = 0;
    for (const OutcomeDay& day : outcomes) {
        sent += nonNegative(day.sent);
        read += nonNegative(day.read);
    }
    if (sent < 1)
        return std::nullopt;
    // Example: sent 3 and read 2 gives 66.7, which rounds to 67; more reads than sends are capped
    // at 100.
    return std::min<std::int64_t>(100, percentRounded(double(read), double(sent)));
}

std::optional<std::string> activeAskId(const std::vector<ConsoleHistoryItem>& history,
                                       const std::map<std::string, ConsoleMessageDetail>& askDetails, Timestamp now)
{
    // The copy is sorted so the caller's history keeps its order; the first match in newest-first
    // order wins.
    std::vector<ConsoleHistoryItem> sorted = history;
    sortHistory(sorted);
    for (const ConsoleHistoryItem& item : sorted) {
        // Only root questions qualify: other kinds and replies (those with a parent) are skipped,
        // as are questions whose detail is not loaded yet.
        if (item.kind != "ask" || item.parentMessageId)
            continue;
        const auto detail = askDetails.find(item.messageId);
        if (detail == askDetails.end())
            continue;
        if (!detail->second.expiresAt || *detail->second.expiresAt > now)
            return item.messageId;
    }
    return std::nullopt;
}

std::int64_t newMemberCount(const std::vector<ConsoleSubscriber>& members, std::optional<Timestamp> lastSeen)
{
    if (!lastSeen)
        return 0;
    // The comparison is strict: a member created exactly at lastSeen is not counted.
    return std::count_if(members.begin(), members.end(),
                         [&](const ConsoleSubscriber& member) { return member.createdAt > *lastSeen; });
}

std::string memberDisplayName(const ConsoleSubscriber& member)
{
    if (member.ownerDisplayName && !member.ownerDisplayName->empty())
        return *member.ownerDisplayName;
    if (member.externalId && !member.externalId->empty())
        return *member.externalId;
    return "이름 없는 구성원";
}

std::string readLine(const std::optional<std::string>& title, const std::string& body, const std::string& kind,
                     const ResponseStats& stats, std::int64_t total)
{
    total = nonNegative(total);
    const std::string& text = label(title, body);
    if (kind != "ask") {
        return text + " — " + std::to_string(total) + "명 중 " + std::to_string(nonNegative(stats.deliveries.read))
            + "명 읽음";
    }
    std::string parts;
    for (const ResponseStats::Choice& choice : stats.choices)
        parts += choice.label + " " + std::to_string(nonNegative(choice.count)) + " · ";
    // Unanswered is the total minus every answer, floored at 0; with choices A 3 and B 1, one free
    // text and a total of 8, the tail reads A 3 · B 1 · then unanswered 3.
    parts += "미응답 " + std::to_string(std::max<std::int64_t>(0, total - answeredCount(stats)));
    return text + " — " + parts + " (" + std::to_string(total) + "명 중)";
}

std::string responseSummary(const std::string& kind, const ResponseStats& stats, std::int64_t total)
{
    if (kind != "ask") {
        return std::to_string(nonNegative(total)) + "명 중 " + std::to_string(nonNegative(stats.deliveries.read))
            + "명이 읽었습니다";
    }
    const std::int64_t answered = answeredCount(stats);
    // Without any choice there is no leader to name, even when free-text answers exist.
    if (answered < 1 || stats.choices.empty())
        return "아직 응답이 없습니다";
    const ResponseStats::Choice* leader = &stats.choices.front();
    // Strictly greater keeps the earliest of equal counts as the leader; the tie check below
    // decides whether it is named.
    for (const ResponseStats::Choice& choice : stats.choices) {
        if (nonNegative(choice.count) > nonNegative(leader->count))
            leader = &choice;
    }
    const std::int64_t highest = nonNegative(leader->count);
    if (highest < 1)
        return "아직 응답이 없습니다";
    const auto tied = std::count_if(stats.choices.begin(), stats.choices.end(),
                                    [&](const ResponseStats::Choice& c) { return nonNegative(c.count) == highest; });
    if (tied >= 2)
        return "지금까지의 결론: 의견이 팽팽합니다";
    // The share is taken out of all answers, free text included: counts 3 and 1 plus one free text
    // give 3 of 5, which is 60%.
    return "지금까지의 결론: " + leader->label + "이(가) 다수 (" + std::to_string(percentRounded(double(highest), double(answered)))
        + "%)";
}

std::pair<std::string, std::string> reminderText(const std::optional<std::string>& title, const std::string& body,
                                                 const std::optional<std::string>& deadlineText)
{
    // An empty title falls back like an absent one, to the body's first 20 characters as
    // prefixGraphemes counts them.
    const std::string quoted = title && !title->empty() ? *title : prefixGraphemes(body, 20);
    std::string text = "'" + quoted + "' — 아직 응답하지 않으셨습니다. 확인 후 답해 주세요.";
    if (deadlineText)
        text += " (마감: " + *deadlineText + "까지)";
    return {"다시 알려드립니다", std::move(text)};
}

std::vector<std::string> remindTargetIds(const std::vector<ConsoleRecipient>& recipients)
{
    std::vector<std::string> ids;
    std::set<std::string> taken;
    for (const ConsoleRecipient& recipient : recipients) {
        // insert().second is false for an id seen before, so only the first occurrence is kept, in
        // recipient order.
        if (recipient.subscriptionId && taken.insert(*recipient.subscriptionId).second)
            ids.push_back(*recipient.subscriptionId);
    }
    return ids;
}

std::string shareLink(std::string_view subscribeCode)
{
    return std::string(publicSite) + "/s/" + percentEncode(subscribeCode);
}

std::string scheduledSendLine(Timestamp at, const Calendar& calendar, std::string_view localeId)
{
    return formatDate(at, "MMMdhm", calendar, localeId) + "에 보냅니다";
}

std::string scheduledFailureText(const std::optional<std::string>& failReason)
{
    // An absent reason compares unequal to both codes and gives the generic failure text.
    if (failReason == "quota_exceeded")
        return "발송 한도 초과";
    if (failReason == "no_recipients")
        return "받을 구성원 없음";
    return "발송 실패";
}

} // namespace pelimo::MyChannelLogic

namespace pelimo::UnseenReplySnapshot {

std::set<std::string> unseenRecipientIds(std::set<std::string> current, const std::vector<ConsoleRecipient>& recipients)
{
    for (const ConsoleRecipient& recipient : recipients) {
        // A recipient counts when it has answered but has no acknowledgement yet; ids already in
        // current stay even when their recipient is now acknowledged or missing.
        if (recipient.repliedAt && !recipient.ackAt)
            current.insert(recipient.id());
    }
    return current;
}

} // namespace pelimo::UnseenReplySnapshot
