/*
 * Turns the end of one answer send into an outcome, then into the card's note and the local
 * store's record; callers classify first and pass the same outcome to outcomeNote and
 * recordOutcome. The free-text helpers trim white space and line breaks at both ends, so the text
 * tested for sendability is the text that is sent.
 */
#include "core/cards/AskReply.h"

#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/calendar/Localized.h"
#include "core/text/Whitespace.h"
#include "core/store/LocalStore.h"

namespace pelimo::AskReplyLogic {

AskReplyOutcome classifyError(const std::exception_ptr& error)
{
    if (!error)
        return AskReplyOutcome::answered;
    try {
        // Rethrowing lets the catch clauses dispatch on the error's type; a null pointer never
        // gets here, since it means the send succeeded.
        std::rethrow_exception(error);
    } catch (const APIError& apiError) {
        // Only the HTTP status is read, so a 410 or 409 maps the same whatever body the service
        // sent; every other status counts as failed and may be sent again.
        if (apiError.status() == 410)
            return AskReplyOutcome::expired;
        if (apiError.status() == 409)
            return AskReplyOutcome::alreadyAnswered;
        return AskReplyOutcome::failed;
    } catch (const TransportError& transportError) {
        // The request went out and no answer came back in time: it may well have been recorded.
        if (transportError.kind() == TransportError::Kind::timedOut)
            return AskReplyOutcome::unknown;
        return AskReplyOutcome::failed;
    } catch (...) {
        return AskReplyOutcome::failed;
    }
}

std::string trimmedAnswer(std::string_view text)
{
    return std::string(trimWhitespaceAndNewlines(text));
}

bool checkSendable(std::string_view text)
{
    return !trimWhitespaceAndNewlines(text).empty();
}

std::optional<std::string> outcomeNote(AskReplyOutcome outcome)
{
    switch (outcome) {
    case AskReplyOutcome::alreadyAnswered:
        return localized("다른 기기에서 이미 응답했습니다");
    case AskReplyOutcome::failed:
        return localized("전송하지 못했습니다 — 잠시 후 다시 시도해 주세요");
    case AskReplyOutcome::unknown:
        return localized("전송 여부를 확인하지 못했습니다 — 목록을 새로 받으면 결과가 표시됩니다");
    case AskReplyOutcome::answered:
    case AskReplyOutcome::expired:
        break;
    }
    return std::nullopt;
}

void recordOutcome(LocalStore& store, const ReplyRequest& request, AskReplyOutcome outcome) noexcept
{
    try {
        switch (outcome) {
        case AskReplyOutcome::answered:
            store.markAnswered(request.messageId, request.answer);
            break;
        case AskReplyOutcome::alreadyAnswered:
            // The service took another device's answer, not this one, so the message is marked
            // answered without a text of this device's.
            store.markAnswered(request.messageId, std::nullopt);
            break;
        case AskReplyOutcome::expired:
            store.markExpired(request.messageId);
            break;
        case AskReplyOutcome::failed:
        case AskReplyOutcome::unknown: // the next refresh brings what the service holds
            break;
        }
    } catch (...) {
        // The service holds the answer either way; the next sync brings its state.
    }
}

} // namespace pelimo::AskReplyLogic
