#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

class LocalStore;

// What came of one answer to an ask message.
enum class AskReplyOutcome {
    answered,        // the service took this answer
    alreadyAnswered, // the service already holds an answer of this receiver (another device)
    expired,         // the question's deadline has passed
    failed,          // anything else; the answer may be sent again
    unknown,         // no answer in time: the service may have taken it; the next refresh tells
};

// One answer: a chosen option or a typed text for one message.
struct ReplyRequest {
    enum class Kind { choice, text };

    std::string messageId;
    Kind kind = Kind::choice;
    std::string answer; // the choice's text, or the trimmed free text

    friend bool operator==(const ReplyRequest&, const ReplyRequest&) = default;
};

namespace AskReplyLogic {

// Classifies the end of a send: no error is `answered`; an APIError 410 is `expired`; an
// APIError 409 is `alreadyAnswered` whatever its code (the service refuses a second answer to the
// same question with a conflict); everything else, other statuses, transport and decoding errors,
// is `failed`.
AskReplyOutcome classifyError(const std::exception_ptr& error);

// The free text as it is sent: without white space and line breaks at either end.
std::string trimmedAnswer(std::string_view text);
// Whether a free text may be sent: something is left after trimming.
bool checkSendable(std::string_view text);

// The note a card shows after an outcome: "다른 기기에서 이미 응답했습니다" after
// alreadyAnswered, "전송하지 못했습니다 — 잠시 후 다시 시도해 주세요" after failed, none otherwise.
std::optional<std::string> outcomeNote(AskReplyOutcome outcome);

// Records the outcome in the local store: answered keeps the answer as this device's reply,
// alreadyAnswered marks the message answered without a text, expired marks it expired, failed
// changes nothing. Errors of the store are dropped: the next sync brings the service's state.
void recordOutcome(LocalStore& store, const ReplyRequest& request, AskReplyOutcome outcome) noexcept;

} // namespace AskReplyLogic

} // namespace pelimo
