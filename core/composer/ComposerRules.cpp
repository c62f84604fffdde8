/*
 * Pure rules behind the message composer form: default times from the calendar, the choice rows
 * that are sent or previewed, button state and labels, the recipients line, and the order of
 * checks when send is pressed.
 */
#include "core/composer/ComposerRules.h"

#include "core/text/DisplayText.h"
#include "core/text/Whitespace.h"

#include <chrono>

namespace pelimo::ComposerRules {

std::string_view trimSpaces(std::string_view text)
{
    return trimAsciiCharacters(text, " \t");
}

Timestamp defaultDeadline(Timestamp now, const Calendar& calendar)
{
    // 64'800 s is 18 h. At any time today, the default deadline is 18:00 of the next calendar day
    // as the calendar reckons it.
    return calendar.startOfNextDay(now) + std::chrono::seconds(64'800);
}

Timestamp defaultScheduleTime(Timestamp now, const Calendar& calendar)
{
    return calendar.startOfNextDay(now) + std::chrono::seconds(28'800);
}

std::optional<std::vector<std::string>> sendChoices(std::string_view kind, bool wantsChoices,
                                                    const std::vector<std::string>& choices)
{
    if (kind != "ask" || !wantsChoices)
        return std::nullopt;
    std::vector<std::string> out;
    out.reserve(choices.size());
    // Rows are trimmed but not filtered, so the sent list keeps its row count and any blank
    // entries.
    for (const std::string& c : choices)
        out.emplace_back(trimSpaces(c));
    return out;
}

std::vector<std::string> previewChoices(std::string_view kind, bool wantsChoices, const std::vector<std::string>& choices)
{
    std::vector<std::string> out;
    if (kind != "ask" || !wantsChoices)
        return out;
    // Filters on the trimmed text but keeps each row as typed, surrounding spaces included.
    for (const std::string& c : choices)
        if (!trimSpaces(c).empty())
            out.push_back(c);
    return out;
}

bool canAddChoice(std::size_t rows) { return rows < maxChoices; }
bool canRemoveChoice(std::size_t rows) { return rows > minChoices; }

bool canSend(bool sending, const AttachmentState& attachment, std::string_view body)
{
    return !sending && attachment.isIdle() && !trimWhitespaceAndNewlines(body).empty();
}

std::string sendButtonLabel(bool sending, bool scheduleOn)
{
    if (sending)
        return "보내는 중…";
    return scheduleOn ? "예약하기" : "보내기";
}

std::string bodyPlaceholder(std::string_view kind)
{
    return kind == "ask" ? "물어볼 내용을 입력하세요" : "알릴 내용을 입력하세요";
}

std::string recipientsLabel(std::int64_t memberCount, const std::vector<std::string>& chosenNames, bool hasPrefill)
{
    // A negative member count is shown as 0.
    if (!hasPrefill)
        return "전체 " + std::to_string(std::max<std::int64_t>(0, memberCount)) + "명";
    if (chosenNames.empty())
        return "0명";
    if (chosenNames.size() == 1)
        return displayText(chosenNames.front());
    // Three names give "<first> 외 2명": the count is the others, size minus one.
    return isolatedText(chosenNames.front()) + " 외 " + std::to_string(chosenNames.size() - 1) + "명";
}

SendDecision decideSend(const std::optional<std::string>& contentError,
                        const std::function<std::optional<std::string>()>& scheduleCheck,
                        const AttachmentState& attachment, std::string_view linkText)
{
    if (contentError)
        return {SendDecision::Step::showError, contentError, true};
    // An empty function counts as no schedule error, so the decision goes on to the link check.
    const std::optional<std::string> scheduleError = scheduleCheck ? scheduleCheck() : std::nullopt;
    if (scheduleError)
        return {SendDecision::Step::showError, scheduleError, true};
    // The user is asked before sending only when no image is attached and the typed link
    // normalizes.
    if (attachment.isEmpty() && ImageAttachment::normalizeLink(linkText))
        return {SendDecision::Step::confirmLink, std::nullopt, true};
    return {SendDecision::Step::send, std::nullopt, true};
}

std::string failureText(const std::optional<std::string>& code, const std::optional<std::string>& message)
{
    if (code && *code == "quota_exceeded")
        return std::string(quotaText);
    // An empty message counts as none, so the unreachable text is used.
    if (message && !message->empty())
        return *message;
    return std::string(unreachableText);
}

} // namespace pelimo::ComposerRules
