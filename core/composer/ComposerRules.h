#pragma once

// The message composer's form rules: defaults, the choices that are sent and previewed, when the
// send button is enabled, and what a press of it does first.

#include "core/calendar/Calendar.h"
#include "core/composer/ImageAttachment.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::ComposerRules {

inline constexpr std::size_t maxChoices = 6;
inline constexpr std::size_t minChoices = 2;

// Spaces and tabs removed at both ends; line breaks stay.
std::string_view trimSpaces(std::string_view text);

// The next calendar day's start plus 18 h (the deadline) or plus 8 h (the scheduled time).
Timestamp defaultDeadline(Timestamp now, const Calendar& calendar);
Timestamp defaultScheduleTime(Timestamp now, const Calendar& calendar);

// Nothing unless an ask answered by choosing; then every row trimmed of spaces, blank rows kept.
std::optional<std::vector<std::string>> sendChoices(std::string_view kind, bool wantsChoices,
                                                    const std::vector<std::string>& choices);

// The rows shown in the preview: those not blank after trimming spaces, as typed.
std::vector<std::string> previewChoices(std::string_view kind, bool wantsChoices, const std::vector<std::string>& choices);

bool canAddChoice(std::size_t rows);
bool canRemoveChoice(std::size_t rows);

// Not while sending, while the image is prepared or uploaded, or while the body is blank.
bool canSend(bool sending, const AttachmentState& attachment, std::string_view body);

// "보내는 중…", "예약하기" or "보내기".
std::string sendButtonLabel(bool sending, bool scheduleOn);
std::string bodyPlaceholder(std::string_view kind);

// "전체 <n>명" without chosen members; the one name; "<first> 외 <n>명".
std::string recipientsLabel(std::int64_t memberCount, const std::vector<std::string>& chosenNames, bool hasPrefill);

// What a press of the send button does, checked in this order: the content check's text, then the
// schedule check's (run only when the content passed; its nothing clears an earlier text), then a
// typed link that was never attached asks first; otherwise the message goes.
struct SendDecision
{
    enum class Step { showError, confirmLink, send };
    Step step = Step::send;
    std::optional<std::string> errorMessage{}; // the new error line (nothing clears it)
    bool errorChanged = false;                 // whether errorMessage replaces the shown one
};

SendDecision decideSend(const std::optional<std::string>& contentError,
                        const std::function<std::optional<std::string>()>& scheduleCheck,
                        const AttachmentState& attachment, std::string_view linkText);

// The fixed text for a used-up daily quota, on either send path.
inline constexpr std::string_view quotaText = "오늘 보낼 수 있는 알림을 다 썼습니다. 내일 다시 시도해 주세요.";
inline constexpr std::string_view unreachableText = "서버에 연결할 수 없습니다.";

// The text of a failed send or schedule: the quota text for "quota_exceeded", else the service's
// message, else the unreachable text.
std::string failureText(const std::optional<std::string>& code, const std::optional<std::string>& message);

} // namespace pelimo::ComposerRules
