/*
 * Validates console messages by checking rules in a fixed order and returning the first failing
 * rule's text. validateContent covers the body and a question's choices and deadline, and
 * validateSchedule covers the send time. Both take `now` as an argument instead of reading the
 * clock.
 */
#include "core/console/ComposerValidation.h"

#include "core/text/TextLines.h"
#include "core/text/Whitespace.h"

#include <set>

namespace pelimo::ComposerValidation {

std::optional<std::string> validateContent(const std::string& kind, const std::string& body,
                                           const std::optional<std::vector<std::string>>& choices,
                                           std::optional<Timestamp> deadline, bool allowNoChoices, Timestamp now)
{
    if (trimWhitespaceAndNewlines(body).empty())
        return "내용을 입력해 주세요.";
    if (kind != "ask")
        return std::nullopt;
    std::vector<std::string> options;
    // Absent choices are treated the same as an empty list.
    for (const std::string& choice : choices.value_or(std::vector<std::string>{}))
        options.emplace_back(trimHorizontalSpace(choice));
    // allowNoChoices only excuses an empty list; a single choice still fails.
    if (!(options.empty() && allowNoChoices)) {
        bool anyEmpty = false;
        for (const std::string& option : options)
            anyEmpty = anyEmpty || option.empty();
        // For example, ["yes"] and ["yes", " "] both fail, the second because its trimmed option
        // is empty.
        if (anyEmpty || options.size() < 2)
            return "선택지를 2개 이상 입력해 주세요.";
        // Duplicates are found after trimming, so "a" and " a" collide.
        if (std::set<std::string>(options.begin(), options.end()).size() != options.size())
            return "같은 선택지가 두 번 들어갔습니다.";
    }
    // A deadline equal to now is refused.
    if (deadline && !(*deadline > now))
        return "마감 시각은 지금 이후여야 합니다.";
    return std::nullopt;
}

std::optional<std::string> validateSchedule(std::optional<Timestamp> scheduledAt, const std::string& kind,
                                            std::optional<Timestamp> deadline, Timestamp now)
{
    if (!scheduledAt)
        return std::nullopt;
    // Both bounds are inclusive: exactly now + 60 s and exactly now + 2,592,000 s (30 days) pass.
    if (*scheduledAt < now + std::chrono::seconds(60))
        return "예약 시각은 최소 1분 뒤여야 합니다.";
    if (*scheduledAt > now + std::chrono::seconds(2'592'000))
        return "예약은 30일 이내만 가능합니다.";
    if (kind != "ask" || !deadline)
        return std::nullopt;
    // A deadline equal to the scheduled time is refused.
    if (!(*deadline > *scheduledAt))
        return "마감 시각은 예약 발송 이후여야 합니다.";
    return std::nullopt;
}

} // namespace pelimo::ComposerValidation
