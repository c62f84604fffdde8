/*
 * Checks the pure functions of DevicePairingFlow behind the pairing screens. They cover how a poll
 * answer moves the issuer's phase or yields a joiner phase, how a typed join code is cleaned, and
 * how the countdown text and the 30-second deadline follow from an expiry. They also cover how
 * names, platform symbols and registration lines are worded. Each test passes values straight in
 * and compares the returned value or text, so no service and no real clock take part. The fixed t0
 * stands for both the current time and the waiting phase's expiry.
 */
#include "core/pairing/DevicePairingFlow.h"

#include "core/calendar/Calendar.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using Kind = IssuerPhase::Kind;
namespace Flow = DevicePairingFlow;

// A fixed instant, so that countdown and deadline cases can be written as offsets from it.
const Timestamp t0 = Timestamp(std::chrono::milliseconds(1'800'000'000'000));

// Builds a poll answer with the given status, expiresIn fixed at 120 and, by default, no joiner.
DevicePairingState answer(std::string status, std::optional<DevicePairingState::Joiner> joiner = std::nullopt)
{
    return {.status = std::move(status), .expiresIn = 120, .joiner = std::move(joiner)};
}

// Builds the phase that issuerAfterPoll should return for a submitted answer: a waiting phase for
// code AB12CD at t0, switched to reviewing with the given joiner and platform text. Equality
// therefore also checks that the code and expiry carry over from waiting.
IssuerPhase reviewing(std::string joiner, std::string platform)
{
    IssuerPhase phase = IssuerPhase::waiting("AB12CD", t0);
    phase.kind = Kind::reviewing;
    phase.joiner = std::move(joiner);
    phase.joinerPlatform = std::move(platform);
    return phase;
}

TEST(DevicePairingFlow, IssuerPollAnswersMoveOnlyAWaitingOrReviewingPhase)
{
    const IssuerPhase waiting = IssuerPhase::waiting("AB12CD", t0);
    // The single failed phase expected for both "expired" and "cancelled"; equality includes its
    // message text.
    const auto expired = IssuerPhase::failed("코드가 만료되었습니다. 새 코드를 받아 주십시오.");
    // A rejecting phase made from a reviewing one, to show that answers arriving during a
    // rejection leave it as it is.
    IssuerPhase rejecting = reviewing("민지", "iPhone 기기");
    rejecting.kind = Kind::rejecting;
    struct Case {
        const char* what;
        IssuerPhase current;
        DevicePairingState answer;
        IssuerPhase expected;
    } cases[] = {
        {"submitted, named", waiting, answer("submitted", DevicePairingState::Joiner{"ios", "민지의 iPhone"}),
         reviewing("민지의 iPhone", "iPhone 기기")},
        {"submitted, empty name", waiting, answer("submitted", DevicePairingState::Joiner{"android", ""}),
         reviewing("Android 기기", "Android 기기")},
        {"submitted, no joiner", waiting, answer("submitted"), reviewing("새 기기", "")},
        {"name changes while reviewing", reviewing("민지", "iPhone 기기"),
         answer("submitted", DevicePairingState::Joiner{"ios", "민지 2"}), reviewing("민지 2", "iPhone 기기")},
        {"expired", waiting, answer("expired"), expired},
        {"cancelled while reviewing", reviewing("a", "기기"), answer("cancelled"), expired},
        {"unknown status", waiting, answer("pending"), waiting},
        {"status compared exactly", waiting, answer("Expired"), waiting},
        {"approving ignores answers", IssuerPhase::approving(), answer("expired"), IssuerPhase::approving()},
        {"rejecting ignores answers", rejecting, answer("submitted"), rejecting},
        {"cancelled flow stays reset", IssuerPhase::issuing(), answer("submitted"), IssuerPhase::issuing()},
        {"failed stays failed", IssuerPhase::failed("x"), answer("submitted"), IssuerPhase::failed("x")},
    };
    // Summary of the table. A "submitted" answer moves waiting or reviewing to reviewing, using
    // the joiner's name, else its platform label, else a generic label with an empty platform.
    // "expired" and "cancelled" give the failed phase. Status strings match case-sensitively, and
    // an unknown status keeps the phase. Approving, rejecting, issuing and failed phases ignore
    // every answer.
    for (const auto& c : cases)
        EXPECT_EQ(Flow::issuerAfterPoll(c.current, c.answer), c.expected) << c.what;
}

TEST(DevicePairingFlow, JoinerPollAnswers)
{
    using J = JoinerPhase::Kind;
    // joinerAfterPoll returns an optional phase. It is set for approved, rejected, expired and
    // cancelled, the last two giving the same failure message. It is empty for any other status,
    // including an upper-cased one.
    EXPECT_EQ(Flow::joinerAfterPoll(answer("approved"))->kind, J::approved);
    EXPECT_EQ(Flow::joinerAfterPoll(answer("rejected"))->kind, J::rejected);
    EXPECT_EQ(Flow::joinerAfterPoll(answer("expired")), JoinerPhase::failed("코드가 만료되었습니다. 새 코드를 받아 주십시오."));
    EXPECT_EQ(Flow::joinerAfterPoll(answer("cancelled")), JoinerPhase::failed("코드가 만료되었습니다. 새 코드를 받아 주십시오."));
    EXPECT_FALSE(Flow::joinerAfterPoll(answer("submitted")));
    EXPECT_FALSE(Flow::joinerAfterPoll(answer("APPROVED")));
}

TEST(DevicePairingFlow, JoinCodeTrimsUpperCasesAndNeedsSixCharacters)
{
    // The input is trimmed of surrounding whitespace, including a trailing newline, and
    // upper-cased. Inner characters such as a hyphen or a space stay. The result must be exactly
    // six characters, counted as characters, so six Hangul syllables pass.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {" ab12cd ", "AB12CD"}, {"ab12cd\n", "AB12CD"}, {"AB-12C", "AB-12C"}, {"ab12c", std::nullopt},
        {"ab12cde", std::nullopt}, {"", std::nullopt}, {"가나다라마바", "가나다라마바"}, {"ab 12c", "AB 12C"},
    };
    for (const auto& [typed, code] : cases)
        EXPECT_EQ(Flow::joinCode(typed), code) << typed;
}

TEST(DevicePairingFlow, CountdownHasNoHoursAndEndsBelowOneSecond)
{
    // Seconds are truncated, not rounded: 125,700 ms is 125 whole seconds, shown as 2:05, and
    // 59,990 ms shows 0:59. Minutes are never split into hours, so one hour shows as 60:00.
    // Anything under one second, including zero and negative values, gives the expired line.
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {125'700ms, "2:05 뒤 만료됩니다"},
        {60'000ms, "1:00 뒤 만료됩니다"},
        {59'990ms, "0:59 뒤 만료됩니다"},
        {1'000ms, "0:01 뒤 만료됩니다"},
        {900ms, "만료되었습니다. 새 코드를 받아 주십시오."},
        {0ms, "만료되었습니다. 새 코드를 받아 주십시오."},
        {-5'000ms, "만료되었습니다. 새 코드를 받아 주십시오."},
        {3'600'000ms, "60:00 뒤 만료됩니다"},
    };
    // countdownText takes the expiry first and the current time second.
    for (const auto& [left, text] : cases)
        EXPECT_EQ(Flow::countdownText(t0 + left, t0), text) << left.count();
    // An absurd expiry from the service still gives a line.
    EXPECT_FALSE(Flow::countdownText(Timestamp::max(), Timestamp::min()).empty());
}

TEST(DevicePairingFlow, DeadlineIsThirtySecondsPastTheExpiry)
{
    // pastDeadline(expiry, now) is true only once now is more than 30 s after the expiry; exactly
    // 30 s after is still within it.
    EXPECT_FALSE(Flow::pastDeadline(t0, t0));
    EXPECT_FALSE(Flow::pastDeadline(t0, t0 + 30s));
    EXPECT_TRUE(Flow::pastDeadline(t0, t0 + 30s + 1ms));
}

TEST(DevicePairingFlow, JoinerNameIsCutToFortyCharacters)
{
    // At 40 characters the name is returned unchanged. Past 40, the first 39 characters are kept
    // and an ellipsis is added, so the result is again 40 characters.
    const std::string forty(40, 'a');
    EXPECT_EQ(Flow::elidedJoinerName(forty), forty);
    EXPECT_EQ(Flow::elidedJoinerName(forty + "b"), std::string(39, 'a') + "…");
    // Characters, not bytes: forty Hangul syllables fit, and a flag stays whole.
    std::string hangul;
    for (int i = 0; i < 40; ++i)
        hangul += "민";
    EXPECT_EQ(Flow::elidedJoinerName(hangul), hangul);
    // Each flag is a pair of regional indicators but counts as one character, so 41 flags become
    // 39 whole flags plus the ellipsis. Counting code points instead would cut a flag in half.
    std::string flags;
    for (int i = 0; i < 41; ++i)
        flags += "🇰🇷";
    std::string expected;
    for (int i = 0; i < 39; ++i)
        expected += "🇰🇷";
    EXPECT_EQ(Flow::elidedJoinerName(flags), expected + "…");
    // The approval question inserts the name verbatim, markup included, with no escaping.
    EXPECT_EQ(Flow::approvalQuestion("<b>민지</b>"), "‘<b>민지</b>’ 기기를 연결할까요?");
}

TEST(DevicePairingFlow, DeviceRows)
{
    // Only the exact lower-case platform strings map to a specific symbol; a differently cased or
    // unknown platform gets the desktop symbol.
    const std::pair<const char*, const char*> symbols[] = {
        {"ios", "iphone"}, {"macos", "laptopcomputer"}, {"android", "candybarphone"},
        {"windows", "pc"},  {"IOS", "desktopcomputer"}, {"linux", "desktopcomputer"},
    };
    for (const auto& [platform, symbol] : symbols)
        EXPECT_EQ(Flow::platformSymbol(platform), symbol) << platform;

    PairedDevice self{.id = "a", .platform = "macos", .isSelf = true};
    PairedDevice other{.id = "b", .platform = "ios"};
    // listName gives the platform label while the device has no name, and the name once one is
    // set.
    EXPECT_EQ(Flow::listName(other), "iPhone 기기");
    other.name = "교무실 PC";
    EXPECT_EQ(Flow::listName(other), "교무실 PC");

    const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
    // 2026-12-13 23:30 in Seoul is 14:30 UTC.
    const Timestamp now = *seoul.wallTime({2026, 12, 13}, 23, 30);
    self.createdAt = *seoul.wallTime({2026, 12, 13}, 0, 5);
    other.createdAt = *seoul.wallTime({2026, 12, 12}, 23, 59);
    // Days are compared on the Seoul calendar. self was registered at 00:05 on the same Seoul day
    // as now, so it reads as today and, being this device, adds the current-device mark. other was
    // registered one minute before that day began, so it shows its date.
    EXPECT_EQ(Flow::registrationLine(self, now, seoul), "오늘 등록 · 현재 기기");
    EXPECT_EQ(Flow::registrationLine(other, now, seoul), "2026-12-12 등록");
    // The question quotes the device name it is given and adds the fixed explanation after it.
    EXPECT_EQ(Flow::unlinkQuestion("iPhone 기기"),
              "‘iPhone 기기’이(가) 내 기기 목록에서 빠집니다. 기기의 알림·구독은 그대로 유지되며, 언제든 다시 연결할 수 있습니다.");
}

// This client reports "macos" from Linux (the service knows no Linux), so wherever a person reads
// how this computer or a device of that platform is named, it is a computer, never a Mac.
TEST(DevicePairingFlow, TheDesktopPlatformNamesAComputerNeverAMac)
{
    PairedDevice self{.id = "a", .platform = "macos", .isSelf = true};
    PairedDevice peer{.id = "b", .platform = "macos"};
    // A submitted answer with platform "macos" and an empty name, so both the joiner name and the
    // platform line fall back to the platform label.
    const IssuerPhase reviewing =
        Flow::issuerAfterPoll(IssuerPhase::waiting("AB12CD", t0), answer("submitted", DevicePairingState::Joiner{"macos", ""}));
    const std::pair<const char*, std::string> shown[] = {
        {"this device in the device list", Flow::listName(self)},
        {"a peer in the device list", Flow::listName(peer)},
        {"the joiner in the approval question", reviewing.joiner},
        {"the joiner's platform under the question", reviewing.joinerPlatform},
    };
    for (const auto& [where, text] : shown) {
        // Names the place being checked, so that a failure shows which of the four texts differs.
        SCOPED_TRACE(where);
        EXPECT_EQ(text, "컴퓨터");
    }
    EXPECT_EQ(Flow::approvalQuestion(reviewing.joiner), "‘컴퓨터’ 기기를 연결할까요?");
}

} // namespace
} // namespace pelimo
