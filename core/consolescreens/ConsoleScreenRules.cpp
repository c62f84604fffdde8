/*
 * Turns console data into the small pieces the console screens show: pager state, badges, row and
 * question figures, response bars, headers, the settings form and its difference from the stored
 * channel, member texts, navigation labels and invitation file names. Most functions format a
 * count or pick a text, and they floor negative counts at 0. The settings functions work in order:
 * settingsForm fills a form from the channel, and changedFields later lists only the fields the
 * edit changed. Row headlines and failure texts come from HistoryPaging and MyChannelLogic.
 */
#include "core/consolescreens/ConsoleScreenRules.h"

#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/console/HistoryPaging.h"
#include "core/console/MyChannelLogic.h"
#include "core/console/OperatorAlert.h"
#include "core/text/DisplayText.h"
#include "core/text/TextLines.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>

namespace pelimo::ConsoleScreenRules {

namespace {

std::int64_t nonNegative(std::int64_t n) { return std::max<std::int64_t>(n, 0); }

// Returns a reference: to the static empty string when the optional is absent, otherwise into the
// optional, which must outlive the reference.
const std::string& orEmpty(const std::optional<std::string>& text)
{
    static const std::string empty;
    return text ? *text : empty;
}


} // namespace

PagerBar pagerBar(std::int64_t pageIndex, std::optional<std::int64_t> pageCount, bool canGoBack, bool canGoForward)
{
    PagerBar bar;
    // The bar shows when there is more than one page, or when either direction is possible even
    // though the count is unknown or 1.
    bar.visible = (pageCount && *pageCount > 1) || canGoBack || canGoForward;
    // An unknown count shows an ellipsis, as in 3 / …; pageIndex is shown as given.
    bar.position = std::to_string(pageIndex) + " / " + (pageCount ? std::to_string(*pageCount) : std::string("\u2026"));
    bar.backEnabled = canGoBack;
    bar.forwardEnabled = canGoForward;
    return bar;
}

std::string badgeText(std::int64_t n)
{
    n = nonNegative(n);
    // Negative counts show 0, and any count from 100 up shows 99+.
    return n >= 100 ? std::string("99+") : std::to_string(n);
}

std::int64_t deliveryTotal(const DeliveryCounts& d)
{
    // The total is queued plus sent plus failed, each floored at 0; read is not part of it.
    return nonNegative(d.queued) + nonNegative(d.sent) + nonNegative(d.failed);
}

RowFigure rowFigure(const ConsoleHistoryItem& item)
{
    const std::int64_t total = deliveryTotal(item.deliveries);
    const bool ask = item.kind == "ask";
    const std::int64_t count = nonNegative(ask ? item.replyCount : item.deliveries.read);
    // Questions count replies and notices count reads, both against the delivery total; the flag
    // is true once the count reaches the total, and also when both are 0.
    return {localizedFormat(ask ? "응답 %lld/%lld" : "읽음 %lld/%lld", count, total), count >= total};
}

std::string kindLabel(std::string_view kind) { return localized(kind == "ask" ? "의견" : "공지"); }

std::string readRateText(std::optional<std::int64_t> rate)
{
    return rate ? std::to_string(*rate) + "%" : std::string("\u2014");
}

bool dashboardShowsEmptyState(bool hasChannel, bool membersEmpty, bool loading)
{
    return hasChannel && membersEmpty && !loading;
}

AskFigures askFigures(const std::optional<ResponseStats>& stats)
{
    AskFigures figures;
    // Without stats the figures stay as AskFigures is default-constructed.
    if (!stats)
        return figures;
    figures.total = deliveryTotal(stats->deliveries);
    for (const auto& choice : stats->choices)
        figures.answered += nonNegative(choice.count);
    figures.answered += nonNegative(stats->freeTextCount);
    // Answers can exceed the delivery total; notAnswered is then 0 rather than negative.
    figures.notAnswered = nonNegative(figures.total - figures.answered);
    return figures;
}

std::string choicesSummary(const ResponseStats& stats)
{
    std::string text;
    for (const auto& choice : stats.choices) {
        // The separator goes only between entries, so one choice gives no separator and no choices
        // give an empty text.
        if (!text.empty())
            text += " · ";
        text += isolatedText(choice.label) + " " + std::to_string(nonNegative(choice.count));
    }
    return text;
}

std::string askTitleLine(const ConsoleMessageDetail& detail)
{
    return localizedFormat("진행 중 · %@", isolatedText(detail.title ? *detail.title : detail.body));
}

std::string notAnsweredLine(std::int64_t notAnswered)
{
    // A count of zero or less gives an empty line rather than a count.
    return notAnswered > 0 ? localizedFormat("· 아직 %lld명이 답하지 않았습니다", notAnswered) : std::string();
}

std::vector<BarSegment> responseBar(const ResponseStats& stats, std::int64_t total)
{
    std::vector<BarSegment> segments;
    double used = 0;
    for (const auto& choice : stats.choices) {
        // Each choice gets its share of the total; a total below 1 gives every choice a zero-width
        // segment.
        double share = total >= 1 ? double(nonNegative(choice.count)) / double(total) : 0.0;
        // Example: a total of 10 with counts 6 and 7 gives 0.6, then 0.7 cut down to the 0.4 left,
        // so the segments never sum past 1.
        share = std::clamp(share, 0.0, std::max(0.0, 1.0 - used)); // never past the bar's end
        used += share;
        // The flag marks the choice whose index is 0.
        segments.push_back({share, choice.index == 0});
    }
    return segments;
}

std::string recentHeading(std::optional<std::int64_t> total)
{
    return total ? localizedFormat("최근 보낸 메시지 · 총 %lld건", nonNegative(*total)) : localized("최근 보낸 메시지");
}

std::string newMembersText(std::int64_t count) { return localizedFormat("새 구성원 %lld명이 들어왔습니다", count); }

std::string releaseRequestText(std::string_view externalId)
{
    return localizedFormat("'%@' 아이디 해제 요청이 있습니다", isolatedText(externalId));
}

bool historyShowsEmptyState(bool itemsEmpty, bool scheduledEmpty, bool loading)
{
    return itemsEmpty && scheduledEmpty && !loading;
}

std::string scheduledHeader(std::int64_t count) { return localizedFormat("예약됨 %lld", count); }

// With no total yet there is no header at all, unlike recentHeading, which only drops the count.
std::optional<std::string> sentHeader(std::optional<std::int64_t> total)
{
    if (!total)
        return std::nullopt;
    return localizedFormat("보낸 메시지 · 총 %lld건", nonNegative(*total));
}

ScheduledTexts scheduledTexts(const ScheduledMessage& message)
{
    // A failed message offers deletion and shows its reason; any other status offers cancelling.
    const bool failed = message.status == "failed";
    ScheduledTexts texts;
    texts.headline = HistoryRowText::headline(message.title, message.body);
    texts.symbol = message.kind == "ask" ? "bubble.left.fill" : "bell.fill";
    if (failed)
        texts.failureBadge = MyChannelLogic::scheduledFailureText(message.failReason);
    texts.actionLabel = localized(failed ? "삭제" : "취소");
    texts.confirmTitle = localized(failed ? "실패한 예약을 삭제할까요?" : "예약을 취소할까요?");
    texts.confirmButton = localized(failed ? "삭제" : "예약 취소");
    return texts;
}

// Absent optional texts become empty strings, so changedFields compares against orEmpty, and
// absent and empty count as the same value.
SettingsForm settingsForm(const ConsoleAppDetail& channel)
{
    SettingsForm form;
    form.name = channel.name;
    form.icon = channel.defaultIcon;
    form.description = orEmpty(channel.description);
    form.welcomeTitle = orEmpty(channel.welcomeTitle);
    form.welcomeBody = orEmpty(channel.welcomeMessage);
    form.externalIdMode = channel.externalIdMode;
    form.externalIdPrompt = orEmpty(channel.externalIdPrompt);
    return form;
}

std::string trimSpaces(std::string_view text)
{
    return std::string(trimHorizontalSpace(text));
}

std::vector<std::pair<std::string, std::string>> changedFields(const SettingsForm& form, const ConsoleAppDetail& channel)
{
    std::vector<std::pair<std::string, std::string>> fields;
    // The trimmed name is both compared and sent.
    const std::string name = trimSpaces(form.name);
    if (name != channel.name)
        fields.emplace_back("name", name);
    if (form.icon != channel.defaultIcon)
        fields.emplace_back("default_icon", form.icon.value_or(std::string()));
    if (form.description != orEmpty(channel.description))
        fields.emplace_back("description", form.description);
    if (form.welcomeBody != orEmpty(channel.welcomeMessage))
        fields.emplace_back("welcome_message", form.welcomeBody);
    // A changed title is always sent: leaving it out while the body is empty would report
    // "저장됨" for an edit that was never stored.
    if (form.welcomeTitle != orEmpty(channel.welcomeTitle))
        fields.emplace_back("welcome_title", form.welcomeTitle);
    if (form.externalIdMode != channel.externalIdMode)
        fields.emplace_back("external_id_mode", form.externalIdMode);
    // The prompt is sent only while the form's mode is not off, so a prompt edited under off is
    // left out.
    if (form.externalIdMode != "off" && form.externalIdPrompt != orEmpty(channel.externalIdPrompt))
        fields.emplace_back("external_id_prompt", form.externalIdPrompt);
    return fields;
}

bool canSaveSettings(const SettingsForm& form)
{
    // Blank also when only line breaks remain.
    const std::string name = trimSpaces(form.name);
    // An empty result also yields npos and is refused.
    return name.find_first_not_of("\r\n") != std::string::npos;
}

bool memberHasNoName(const ConsoleSubscriber& member)
{
    // Absent and empty both count as missing.
    return orEmpty(member.ownerDisplayName).empty() && orEmpty(member.externalId).empty();
}

std::string memberIdText(const ConsoleSubscriber& member)
{
    return member.externalId && !member.externalId->empty() ? displayText(*member.externalId) : localized("아이디 미입력");
}

std::string joinedText(Timestamp createdAt, const Calendar& calendar, std::string_view localeId)
{
    return localizedFormat("%@ 가입", formatDate(createdAt, "MMMd", calendar, localeId));
}

std::optional<std::string> noteText(const ConsoleSubscriber& member)
{
    if (orEmpty(member.ownerNote).empty())
        return std::nullopt;
    // The orEmpty check above guarantees that ownerNote is present here.
    return "📝 " + isolatedText(*member.ownerNote);
}

std::string memberCountText(std::int64_t count, bool truncated)
{
    return localizedFormat(truncated ? "%lld명 이상" : "%lld명", nonNegative(count));
}

std::string selectedCountText(std::int64_t count) { return localizedFormat("%lld명 선택됨", nonNegative(count)); }

std::string pushTooltip(bool pushEnabled)
{
    return localized(pushEnabled ? "알림 켜짐" : "알림 꺼짐(수신 불가일 수 있음)");
}

std::vector<ConsoleSubscriber> selectedMembers(const std::vector<ConsoleSubscriber>& all,
                                               const std::vector<std::string>& selectedIds)
{
    // The set only tests membership: the result follows the order of all, and a repeated id adds
    // its member once.
    const std::set<std::string> ids(selectedIds.begin(), selectedIds.end());
    std::vector<ConsoleSubscriber> members;
    for (const auto& member : all)
        if (ids.contains(member.subscriptionId))
            members.push_back(member);
    return members;
}

std::optional<ReleaseRequest> releaseRequestFor(const ConsoleSubscriber& member,
                                                const std::vector<ReleaseRequest>& requests)
{
    if (!member.externalId)
        return std::nullopt;
    // The first request with an equal external id is returned; a member without an external id
    // never matches.
    for (const auto& request : requests)
        if (request.externalId == *member.externalId)
            return request;
    return std::nullopt;
}

std::string popoverHeaderLine(const ConsoleSubscriber& member)
{
    return isolatedText(memberIdText(member)) + " · " + localized(member.pushEnabled ? "알림 켜짐" : "알림 꺼짐");
}

bool memberSaveEnabled(const ConsoleSubscriber& member, std::string_view name, std::string_view note)
{
    // Absent and empty stored values both equal an empty field, so clearing a name that was absent
    // does not enable saving.
    return name != orEmpty(member.ownerDisplayName) || note != orEmpty(member.ownerNote);
}

std::string threadTitle(const ConsoleScreen& screen, const std::vector<ConsoleSubscriber>& members)
{
    if (screen.kind != ConsoleScreen::Kind::thread)
        return localized("수신자");
    for (const auto& member : members)
        if (member.subscriptionId == screen.subscriptionId)
            return displayText(MyChannelLogic::memberDisplayName(member));
    return localized("수신자");
}

std::optional<std::string> threadSubtitle(const std::optional<ConsoleMessageDetail>& detail, std::int64_t turns)
{
    if (!detail)
        return std::nullopt;
    const std::string& title = detail->title ? *detail->title : detail->body;
    return "「" + isolatedText(title) + "」 · " + localizedFormat("대화 %lld", nonNegative(turns));
}

std::string mineNavText(const ConsoleScreen& screen, const std::vector<std::string>& mineIds)
{
    const auto count = static_cast<long long>(mineIds.size());
    if (screen.kind == ConsoleScreen::Kind::thread) {
        const auto it = std::find(mineIds.begin(), mineIds.end(), screen.subscriptionId);
        if (it != mineIds.end())
            return localizedFormat("내 차례 %lld/%lld", static_cast<long long>(it - mineIds.begin()) + 1, count);
    }
    return localizedFormat("내 차례 %lld", count);
}

std::string invitationFileName(std::string_view channelName)
{
    std::string safe;
    const auto* bytes = reinterpret_cast<const uint8_t*>(channelName.data());
    const auto length = static_cast<int32_t>(channelName.size());
    int32_t index = 0;
    int characters = 0;
    // At most 80 code points are examined, refused ones included; bytes of broken UTF-8 are
    // skipped without counting.
    while (index < length && characters < 80) {
        const int32_t start = index;
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        if (c < 0)
            continue; // broken UTF-8 is dropped
        // Refused are control and format characters, the listed path and wildcard characters, and
        // the line and paragraph separators.
        const bool refused = c < 0x20 || c == 0x7f || u_charType(c) == U_CONTROL_CHAR || u_charType(c) == U_FORMAT_CHAR
                             || (c < 0x80 && std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos)
                             || c == 0x2028 || c == 0x2029;
        if (refused) {
            // Each run of refused characters becomes one underscore, with none at the start: a//b
            // becomes a_b and /abc becomes abc.
            if (!safe.empty() && safe.back() != '_')
                safe += '_';
        } else {
            // Accepted characters are copied as their original bytes.
            safe.append(channelName.substr(start, index - start));
        }
        ++characters;
    }
    // Leading dots, spaces and underscores are cut, then trailing ones are cut too; for example
    // ..x_ becomes x.
    const auto first = safe.find_first_not_of(". _");
    safe = first == std::string::npos ? std::string() : safe.substr(first);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.' || safe.back() == '_'))
        safe.pop_back();
    // A name with nothing left falls back to a localized default before the file name is
    // formatted.
    if (safe.empty())
        safe = localized("채널");
    return localizedFormat("초대장-%@.png", safe);
}

} // namespace pelimo::ConsoleScreenRules
