/*
 * Checks the pure rules behind the message composer: default times, choice rows, when the send
 * button is enabled and what it reads, the recipients line, the order of checks before sending,
 * and the text shown for a failed send. Times are built in Seoul's zone, so day boundaries follow
 * that calendar.
 */
#include "core/composer/ComposerRules.h"

#include <gtest/gtest.h>

using namespace pelimo;
using namespace std::chrono;

namespace {

Timestamp at(int y, int mo, int d, int h, int mi)
{
    // Builds a Seoul wall-clock time. value() assumes that time exists in the zone.
    return Calendar::forTimeZone("Asia/Seoul")->wallTime(CivilDate{y, mo, d}, h, mi).value();
}

} // namespace

TEST(ComposerRulesTest, DefaultTimesAreTomorrow)
{
    const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
    // At 23:30 on the last day of a month, both defaults fall on the next day across the month
    // boundary: 18:00 for the deadline and 08:00 for the schedule.
    const Timestamp now = at(2026, 3, 31, 23, 30);
    EXPECT_EQ(ComposerRules::defaultDeadline(now, seoul), at(2026, 4, 1, 18, 0));
    EXPECT_EQ(ComposerRules::defaultScheduleTime(now, seoul), at(2026, 4, 1, 8, 0));
}

TEST(ComposerRulesTest, SendAndPreviewChoices)
{
    const std::vector<std::string> rows{" 예 ", "", "아니요\t", "  "};
    // Choices are sent only for the ask kind with its flag on. The sent list keeps blank rows as
    // empty texts, while the preview drops blank rows and leaves the rows it keeps untrimmed.
    // trimSpaces removes spaces and tabs but keeps the newline.
    EXPECT_FALSE(ComposerRules::sendChoices("notify", true, rows));
    EXPECT_FALSE(ComposerRules::sendChoices("ask", false, rows));
    EXPECT_EQ(ComposerRules::sendChoices("ask", true, rows), (std::vector<std::string>{"예", "", "아니요", ""}));
    EXPECT_EQ(ComposerRules::previewChoices("ask", true, rows), (std::vector<std::string>{" 예 ", "아니요\t"}));
    EXPECT_TRUE(ComposerRules::previewChoices("notify", true, rows).empty());
    EXPECT_EQ(ComposerRules::trimSpaces(" \ta\n "), "a\n");
}

TEST(ComposerRulesTest, ChoiceRowButtons)
{
    // Rows can be added while fewer than six exist, and removed only while more than two remain.
    EXPECT_TRUE(ComposerRules::canAddChoice(5));
    EXPECT_FALSE(ComposerRules::canAddChoice(6));
    EXPECT_FALSE(ComposerRules::canRemoveChoice(2));
    EXPECT_TRUE(ComposerRules::canRemoveChoice(3));
}

TEST(ComposerRulesTest, SendButton)
{
    const Prepared p{"j", 1, 1, "n"};
    struct Case { bool sending; AttachmentState attachment; const char* body; bool enabled; };
    // Sending is off while a send is running, while the picture is being prepared or uploaded, or
    // when the body is blank. A ready or failed attachment does not block it.
    const Case cases[] = {
        {false, AttachmentState::empty(), "hi", true},
        {true, AttachmentState::empty(), "hi", false},
        {false, AttachmentState::preparing(), "hi", false},
        {false, AttachmentState::uploading(p), "hi", false},
        {false, AttachmentState::ready(p, "u"), "hi", true},
        {false, AttachmentState::failed("x"), "hi", true},
        {false, AttachmentState::empty(), " \n\t", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposerRules::canSend(c.sending, c.attachment, c.body), c.enabled) << c.body;
    EXPECT_EQ(ComposerRules::sendButtonLabel(true, true), "보내는 중…");
    EXPECT_EQ(ComposerRules::sendButtonLabel(false, true), "예약하기");
    EXPECT_EQ(ComposerRules::sendButtonLabel(false, false), "보내기");
}

TEST(ComposerRulesTest, RecipientsLabel)
{
    // With the flag off the total is shown. With it on, the first name appears alone or with the
    // count of the others, so three names give the first and two more.
    EXPECT_EQ(ComposerRules::recipientsLabel(12, {}, false), "전체 12명");
    EXPECT_EQ(ComposerRules::recipientsLabel(12, {"홍길동"}, true), "홍길동");
    EXPECT_EQ(ComposerRules::recipientsLabel(12, {"홍길동", "a", "b"}, true), "홍길동 외 2명");
}

TEST(ComposerRulesTest, SendStepsInOrder)
{
    using Step = ComposerRules::SendDecision::Step;
    int scheduleChecks = 0;
    // Each call builds a schedule check that counts its runs, so the test can see whether
    // decideSend reached that step.
    auto schedule = [&](std::optional<std::string> r) {
        return [&, r] { ++scheduleChecks; return r; };
    };
    const std::string link = " https://example.com/a.png ";

    auto d = ComposerRules::decideSend(std::string("내용을 입력해 주세요."), schedule("x"), AttachmentState::empty(), link);
    EXPECT_EQ(d.step, Step::showError);
    EXPECT_EQ(d.errorMessage, "내용을 입력해 주세요.");
    EXPECT_EQ(scheduleChecks, 0); // content first

    d = ComposerRules::decideSend(std::nullopt, schedule("예약은 30일 이내만 가능합니다."), AttachmentState::empty(), link);
    EXPECT_EQ(d.step, Step::showError);
    EXPECT_EQ(d.errorMessage, "예약은 30일 이내만 가능합니다.");

    // With content and schedule passing, an empty attachment plus a field text that trims to a
    // link asks for link confirmation.
    d = ComposerRules::decideSend(std::nullopt, schedule(std::nullopt), AttachmentState::empty(), link);
    EXPECT_EQ(d.step, Step::confirmLink);
    EXPECT_TRUE(d.errorChanged);
    EXPECT_FALSE(d.errorMessage); // a passing schedule check clears the old line

    // Any other attachment state, or a field that is not a link, goes straight to send.
    for (const AttachmentState& s : {AttachmentState::preparing(), AttachmentState::failed("e"),
                                     AttachmentState::linked("https://x")})
        EXPECT_EQ(ComposerRules::decideSend(std::nullopt, schedule(std::nullopt), s, link).step, Step::send);
    EXPECT_EQ(ComposerRules::decideSend(std::nullopt, schedule(std::nullopt), AttachmentState::empty(), "not a link").step,
              Step::send);
}

TEST(ComposerRulesTest, FailureTexts)
{
    // The quota code wins over the service message. Another code shows the message, and with
    // neither the unreachable text is used.
    EXPECT_EQ(ComposerRules::failureText(std::string("quota_exceeded"), std::string("Daily quota")),
              ComposerRules::quotaText);
    EXPECT_EQ(ComposerRules::failureText(std::string("bad"), std::string("서비스 메시지")), "서비스 메시지");
    EXPECT_EQ(ComposerRules::failureText(std::nullopt, std::nullopt), ComposerRules::unreachableText);
}
