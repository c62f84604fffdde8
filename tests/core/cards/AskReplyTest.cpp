/*
 * Tests the logic behind answering an ask card. classifyError turns the end of a send, whether
 * success or a thrown error, into an outcome, and checkSendable and trimmedAnswer decide what text
 * may go out. outcomeNote gives the Korean note shown for some outcomes, and recordOutcome writes
 * an outcome into the local store. Each store case starts from a fresh in-memory store that holds
 * one unanswered ask.
 */
#include "core/cards/AskReply.h"

#include "CardFixtures.h"
#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/model/DecodingError.h"
#include "core/store/LocalStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelimo {
namespace {

using testing::seoul;

TEST(AskReplyLogic, ClassifiesTheEndOfASendByStatusAndCode)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        AskReplyOutcome expected;
    };
    // A null exception_ptr means the send succeeded. 409 and 410 are decided by status alone, even
    // when the body could not be read, and every other status is failed. A timeout is unknown,
    // while a refused connection, another exception or a thrown non-exception is failed.
    const Case cases[] = {
        {"success", nullptr, AskReplyOutcome::answered},
        // Any conflict means an answer is already recorded, whatever the code says.
        {"409 already_answered", std::make_exception_ptr(APIError(409, "already_answered", "이미 응답했습니다.")),
         AskReplyOutcome::alreadyAnswered},
        {"409 other code", std::make_exception_ptr(APIError(409, "choice_mismatch", "x")), AskReplyOutcome::alreadyAnswered},
        {"409 unreadable body", std::make_exception_ptr(APIError::fromStatus(409)), AskReplyOutcome::alreadyAnswered},
        {"410 any code", std::make_exception_ptr(APIError(410, "expired", "만료")), AskReplyOutcome::expired},
        {"410 unreadable body", std::make_exception_ptr(APIError::fromStatus(410)), AskReplyOutcome::expired},
        {"400", std::make_exception_ptr(APIError(400, "bad_request", "x")), AskReplyOutcome::failed},
        {"401", std::make_exception_ptr(APIError(401, "unauthorized", "x")), AskReplyOutcome::failed},
        {"404", std::make_exception_ptr(APIError(404, "not_found", "x")), AskReplyOutcome::failed},
        {"500", std::make_exception_ptr(APIError::fromStatus(500)), AskReplyOutcome::failed},
        // Sent, but no answer in time: whether it was recorded is not known.
        {"time-out", std::make_exception_ptr(TransportError(TransportError::Kind::timedOut, "timeout")),
         AskReplyOutcome::unknown},
        {"cannot connect", std::make_exception_ptr(TransportError(TransportError::Kind::cannotConnect, "refused")),
         AskReplyOutcome::failed},
        {"other exception", std::make_exception_ptr(std::runtime_error("boom")), AskReplyOutcome::failed},
        {"not an exception", std::make_exception_ptr(42), AskReplyOutcome::failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AskReplyLogic::classifyError(c.error), c.expected) << c.name;
}

TEST(AskReplyLogic, SendableTextAndTrimming)
{
    struct Case {
        const char* text;
        bool sendable;
        const char* trimmed;
    };
    // Whitespace here includes Unicode spaces, such as the ideographic space and the line
    // separator, not only ASCII. Trimming touches only the ends and keeps inner newlines and
    // spaces.
    const Case cases[] = {
        {"", false, ""},
        {"   ", false, ""},
        {"\n\r\n", false, ""},
        {"\t \u3000\u2028", false, ""},
        {"  a  ", true, "a"},
        {"\n 첫 줄\n둘째 줄 \n", true, "첫 줄\n둘째 줄"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AskReplyLogic::checkSendable(c.text), c.sendable) << c.text;
        EXPECT_EQ(AskReplyLogic::trimmedAnswer(c.text), c.trimmed) << c.text;
    }
}

TEST(AskReplyLogic, NotesOnlyForAlreadyAnsweredAndFailed)
{
    // answered and expired give no note, while the other three outcomes each give a fixed Korean
    // text.
    EXPECT_EQ(AskReplyLogic::outcomeNote(AskReplyOutcome::answered), std::nullopt);
    EXPECT_EQ(AskReplyLogic::outcomeNote(AskReplyOutcome::expired), std::nullopt);
    EXPECT_EQ(AskReplyLogic::outcomeNote(AskReplyOutcome::alreadyAnswered), "다른 기기에서 이미 응답했습니다");
    EXPECT_EQ(AskReplyLogic::outcomeNote(AskReplyOutcome::failed), "전송하지 못했습니다 — 잠시 후 다시 시도해 주세요");
    EXPECT_EQ(AskReplyLogic::outcomeNote(AskReplyOutcome::unknown),
              "전송 여부를 확인하지 못했습니다 — 목록을 새로 받으면 결과가 표시됩니다");
}

TEST(AskReplyLogic, RecordsEachOutcomeInTheLocalStore)
{
    struct Case {
        const char* name;
        AskReplyOutcome outcome;
        std::optional<ReplyState> state;
        std::optional<std::string> myReply;
    };
    // Only answered stores the user's text; alreadyAnswered marks the card answered without it.
    // Failed and unknown leave the state none.
    const Case cases[] = {
        {"answered keeps the answer", AskReplyOutcome::answered, ReplyState::answered, "네"},
        {"already answered, no text", AskReplyOutcome::alreadyAnswered, ReplyState::answered, std::nullopt},
        {"expired", AskReplyOutcome::expired, ReplyState::expired, std::nullopt},
        {"failed changes nothing", AskReplyOutcome::failed, ReplyState::none, std::nullopt},
        {"unknown changes nothing", AskReplyOutcome::unknown, ReplyState::none, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh store per case means no case sees another case's write.
        std::shared_ptr<LocalStore> store = LocalStore::openInMemory(inlineDispatcher());
        store->upsertItems({testing::ask("m1", "m1", seoul(2026, 12, 1, 9, 0), ReplyState::none,
                                         std::vector<std::string>{"네", "아니요"})});
        // The request names item m1 as a choice reply with the answer 네, and the same request is
        // recorded under each outcome in turn.
        AskReplyLogic::recordOutcome(*store, {"m1", ReplyRequest::Kind::choice, "네"}, c.outcome);
        const auto items = store->items(std::nullopt, std::nullopt);
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].replyState, c.state) << c.name;
        EXPECT_EQ(items[0].myReply, c.myReply) << c.name;
    }
}

} // namespace
} // namespace pelimo
