#pragma once

// The texts, figures and visibility rules of the console screens (dashboard, history, settings,
// members, member editor, invitation, page bar, thread toolbar). Pure functions; whatever depends
// on the time or the locale takes it as an argument.

#include "core/calendar/Calendar.h"
#include "core/console/ConsoleScreen.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelimo::ConsoleScreenRules {

// --- page bar ---

struct PagerBar {
    bool visible = false;
    std::string position; // "2 / 3", or "1 / …" without a page count
    bool backEnabled = false;
    bool forwardEnabled = false;
};

// Shown when there is more than one page or the pager can move; both buttons off while loading
// (canGoBack and canGoForward are false then).
PagerBar pagerBar(std::int64_t pageIndex, std::optional<std::int64_t> pageCount, bool canGoBack, bool canGoForward);

// --- shared figures ---

// "99+" from 100 on, else the number (never below 0).
std::string badgeText(std::int64_t n);

// queued + sent + failed (read is not added); each negative count as 0.
std::int64_t deliveryTotal(const DeliveryCounts& deliveries);

// The figure pill of a sent-message row: "응답 n/t" for a question, "읽음 n/t" otherwise; complete
// (green) when the count reaches the total, so 0/0 is complete.
struct RowFigure {
    std::string text;
    bool complete = false;
};
RowFigure rowFigure(const ConsoleHistoryItem& item);

// "의견" for a question, "공지" for any other kind.
std::string kindLabel(std::string_view kind);

// --- dashboard ---

// The read rate as "87%", or "—" while unknown.
std::string readRateText(std::optional<std::int64_t> rate);

// The invitation empty state replaces the figures only for a loaded channel with no members and
// no load running.
bool dashboardShowsEmptyState(bool hasChannel, bool membersEmpty, bool loading);

// The open question's figures from its stats (all 0 without stats).
struct AskFigures {
    std::int64_t total = 0;
    std::int64_t answered = 0;
    std::int64_t notAnswered = 0; // never below 0
};
AskFigures askFigures(const std::optional<ResponseStats>& stats);

// "label count · label count" in the stats' order; free-text answers are not listed.
std::string choicesSummary(const ResponseStats& stats);

// "진행 중 · <title or body>".
std::string askTitleLine(const ConsoleMessageDetail& detail);

// "· 아직 N명이 답하지 않았습니다"; empty at 0.
std::string notAnsweredLine(std::int64_t notAnswered);

// A choice bar segment: its width share of the bar (0 to 1) and whether it is the accent one
// (index 0, wherever it sits in the list).
struct BarSegment {
    double share = 0;
    bool accent = false;
};
std::vector<BarSegment> responseBar(const ResponseStats& stats, std::int64_t total);

// "최근 보낸 메시지 · 총 N건", or without the count while the total is unknown.
std::string recentHeading(std::optional<std::int64_t> total);
std::string newMembersText(std::int64_t count);
std::string releaseRequestText(std::string_view externalId);

// --- history ---

// Only the "no messages" view when the page has no items, nothing is scheduled and no page load
// runs.
bool historyShowsEmptyState(bool itemsEmpty, bool scheduledEmpty, bool loading);
std::string scheduledHeader(std::int64_t count);
// "보낸 메시지 · 총 N건"; none while the total is unknown (the section then has no header).
std::optional<std::string> sentHeader(std::optional<std::int64_t> total);

struct ScheduledTexts {
    std::string headline;      // as a history row's headline
    std::string symbol;        // "bubble.left.fill" for a question, else "bell.fill"
    std::optional<std::string> failureBadge; // only for status "failed"
    std::string actionLabel;   // "삭제" for a failed one, else "취소"
    std::string confirmTitle;  // "실패한 예약을 삭제할까요?" / "예약을 취소할까요?"
    std::string confirmButton; // "삭제" / "예약 취소"
};
ScheduledTexts scheduledTexts(const ScheduledMessage& message);

// --- settings ---

struct ExternalIdMode {
    std::string_view value;
    std::string_view label;
};
inline constexpr ExternalIdMode externalIdModes[] = {
    {"off", "받지 않음"},
    {"optional", "선택 입력"},
    {"required", "필수 입력"},
};

struct SettingsForm {
    std::string name;
    std::optional<std::string> icon;
    std::string description;
    std::string welcomeTitle;
    std::string welcomeBody;
    std::string externalIdMode = "off";
    std::string externalIdPrompt;

    friend bool operator==(const SettingsForm&, const SettingsForm&) = default;
};

// The form as filled from the channel record (missing texts empty, the icon as it is).
SettingsForm settingsForm(const ConsoleAppDetail& channel);

// Trims the Unicode space separators and the tab at both ends; line breaks stay.
std::string trimSpaces(std::string_view text);

// The wire keys and values that differ from the record, in the form's order: the name trimmed,
// the icon with "" for the default one, the welcome title whenever it changed, the prompt only
// while the mode is not "off".
std::vector<std::pair<std::string, std::string>> changedFields(const SettingsForm& form, const ConsoleAppDetail& channel);

// Saving is possible while the trimmed name is not empty.
bool canSaveSettings(const SettingsForm& form);

// --- members ---

// Neither a display name nor an external id (an empty one counts as absent): the name is drawn
// in the secondary colour.
bool memberHasNoName(const ConsoleSubscriber& member);
// The external id as shown (displayText) when present and not empty, else "아이디 미입력".
std::string memberIdText(const ConsoleSubscriber& member);
// "<month day> 가입" in the locale's order.
std::string joinedText(Timestamp createdAt, const Calendar& calendar, std::string_view localeId);
// "📝 <note>" for a non-empty note, the note isolated.
std::optional<std::string> noteText(const ConsoleSubscriber& member);
std::string memberCountText(std::int64_t count, bool truncated);
std::string selectedCountText(std::int64_t count);
std::string pushTooltip(bool pushEnabled);

// The members of `all`, in order, whose id is in `selected`.
std::vector<ConsoleSubscriber> selectedMembers(const std::vector<ConsoleSubscriber>& all,
                                               const std::vector<std::string>& selectedIds);

// The first request whose external id equals the member's exactly; none without an id.
std::optional<ReleaseRequest> releaseRequestFor(const ConsoleSubscriber& member,
                                                const std::vector<ReleaseRequest>& requests);

// --- member editor ---

// "<id or 아이디 미입력> · 알림 켜짐|꺼짐".
std::string popoverHeaderLine(const ConsoleSubscriber& member);
// Enabled once the name or the note differs from the stored one (an absent one counts as empty).
bool memberSaveEnabled(const ConsoleSubscriber& member, std::string_view name, std::string_view note);

// --- thread toolbar ---

// The member's name on a thread screen (display name, else external id, else "이름 없는 구성원",
// an empty value counting as absent), "수신자" elsewhere or for a member not listed.
std::string threadTitle(const ConsoleScreen& screen, const std::vector<ConsoleSubscriber>& members);
// "「title or body」 · 대화 N"; none without the response detail.
std::optional<std::string> threadSubtitle(const std::optional<ConsoleMessageDetail>& detail, std::int64_t turns);
// "내 차례 p/n" when the open thread is among the waiting ones, else "내 차례 n".
std::string mineNavText(const ConsoleScreen& screen, const std::vector<std::string>& mineIds);

// --- invitation ---

// "초대장-<name>.png" with a name safe as a file's base name: no path separators, control
// characters or characters other systems refuse, no leading dots, at most 80 characters;
// "채널" when nothing is left.
std::string invitationFileName(std::string_view channelName);

} // namespace pelimo::ConsoleScreenRules
