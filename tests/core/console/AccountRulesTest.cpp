/*
 * Checks the console's account rules as tables: how a service error, no answer or an unreadable
 * answer turns into the text shown on the login screen, the signup screen and everywhere else,
 * when login and signup may be sent, which message the signup form shows, and how a new channel's
 * name and description are trimmed. Each row is passed to the function under test and compared
 * with its expected column. A label is streamed into each failure so the failing row can be found.
 */
#include "core/console/ConsoleInput.h"
#include "core/console/ConsoleTexts.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(ConsoleTexts, ErrorTables)
{
    // Copied into strings so rows can put them in expected columns next to literal texts.
    const std::string expired = ConsoleTexts::sessionExpired;
    const std::string redirected = ConsoleTexts::redirected;
    // One row per answer: the error, or none with `unreadable` telling a missing answer from an
    // unreadable one, then the expected text for each of the three screens.
    struct Case {
        std::optional<APIError> error;
        bool unreadable;
        std::string login;
        std::string signup;
        std::string plain;
    };
    // Only some codes differ by screen. A 401 becomes the fixed credentials text on login and the
    // session-expired text elsewhere, while signup shows the service's own message. weak_password,
    // invalid_email and email_taken are rewritten only for signup. Quota, recipient and image-size
    // codes read the same everywhere. Statuses 302 and 307 from fromStatus read as redirected, and
    // 502 gets a text with the status in it. An empty message stays empty.
    const std::vector<Case> cases = {
        {APIError(401, "invalid_credentials", "서버 문구"), false, "이메일 또는 비밀번호가 올바르지 않습니다.", "서버 문구", expired},
        {APIError(401, "unauthorized", "authentication required"), false, "이메일 또는 비밀번호가 올바르지 않습니다.",
         "authentication required", expired},
        {APIError(400, "weak_password", "x"), false, "x", "비밀번호는 8자 이상이어야 합니다.", "x"},
        {APIError(400, "invalid_email", "x"), false, "x", "올바른 이메일 주소를 입력해 주세요.", "x"},
        {APIError(400, "other", "기타"), false, "기타", "기타", "기타"},
        {APIError(409, "email_taken", "x"), false, "x", "이미 가입된 이메일입니다.", "x"},
        {APIError(500, "boom", "오류"), false, "오류", "오류", "오류"},
        {APIError(429, "quota_exceeded", "daily sending limit reached"), false, ConsoleTexts::quotaExceeded,
         ConsoleTexts::quotaExceeded, ConsoleTexts::quotaExceeded},
        {APIError(422, "no_recipients", "the channel has no members"), false, ConsoleTexts::noRecipients,
         ConsoleTexts::noRecipients, ConsoleTexts::noRecipients},
        {APIError(413, "image_too_large", "too large"), false, "이미지는 2MB 이하만 올릴 수 있습니다.",
         "이미지는 2MB 이하만 올릴 수 있습니다.", "이미지는 2MB 이하만 올릴 수 있습니다."},
        {APIError::fromStatus(307), false, redirected, redirected, redirected},
        {APIError::fromStatus(302), false, redirected, redirected, redirected},
        {APIError::fromStatus(502), false, "서버가 요청을 처리하지 못했습니다 (HTTP 502).",
         "서버가 요청을 처리하지 못했습니다 (HTTP 502).", "서버가 요청을 처리하지 못했습니다 (HTTP 502)."},
        {APIError(400, "other", ""), false, "", "", ""},
        {APIError(200, "no_session_cookie", "login response had no session cookie"), false,
         "login response had no session cookie", "login response had no session cookie",
         "login response had no session cookie"},
        {std::nullopt, false, "서버에 연결할 수 없습니다.", "서버에 연결할 수 없습니다.", "서버에 연결할 수 없습니다."},
        {std::nullopt, true, "서버 응답을 읽지 못했습니다.", "서버 응답을 읽지 못했습니다.", "서버 응답을 읽지 못했습니다."},
    };
    for (const Case& c : cases) {
        // Without an error there is no what(), so the two no-error rows get a fixed label instead.
        const std::string name = c.error ? c.error->what() : (c.unreadable ? "unreadable" : "no answer");
        EXPECT_EQ(ConsoleTexts::loginErrorText(c.error, c.unreadable), c.login) << name;
        EXPECT_EQ(ConsoleTexts::signupErrorText(c.error, c.unreadable), c.signup) << name;
        EXPECT_EQ(ConsoleTexts::errorText(c.error, c.unreadable), c.plain) << name;
    }
}

TEST(ConsoleInput, SignupRules)
{
    // canSend needs a non-empty email, no busy flag, a matching confirmation and at least 8
    // characters. Characters are counted as user-perceived characters, not bytes: 3 Korean
    // syllables are 9 bytes yet too short, and 7 skin-toned emoji are 7 clusters though each spans
    // several code points.
    struct Case {
        const char* email;
        const char* password;
        const char* confirm;
        bool busy;
        bool canSend;
        bool mismatch;
    };
    const std::vector<Case> cases = {
        {"a@b.c", "1234567", "1234567", false, false, false},     // 7 characters
        {"a@b.c", "12345678", "12345678", false, true, false},
        {"a@b.c", "12345678", "12345679", false, false, true},    // last character differs
        {"a@b.c", "12345678", "", false, false, false},           // no confirmation yet: no mismatch
        {"", "12345678", "12345678", false, false, false},
        {"a@b.c", "12345678", "12345678", true, false, false},
        {"a@b.c", "비밀번호열여덟자", "비밀번호열여덟자", false, true, false}, // 8 Korean syllables
        {"a@b.c", "가나다", "가나다", false, false, false},        // 9 bytes but 3 characters
        {"a@b.c", "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽", "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽", false, false, false}, // 7 clusters
        {" a@b.c ", "12345678", "12345678", false, true, false},  // spaces are the service's to judge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConsoleInput::canSignup(c.email, c.password, c.confirm, c.busy), c.canSend) << c.password;
        EXPECT_EQ(ConsoleInput::passwordsDisagree(c.password, c.confirm), c.mismatch) << c.password;
    }
    // A mismatch beats the service text. With no confirmation typed, the service text passes
    // through.
    EXPECT_EQ(ConsoleInput::signupMessage("12345678", "x", std::string("서버")), "비밀번호가 일치하지 않습니다.");
    EXPECT_EQ(ConsoleInput::signupMessage("12345678", "", std::string("서버")), "서버");
    EXPECT_EQ(ConsoleInput::signupMessage("12345678", "12345678", std::nullopt), std::nullopt);
    // A short password is said once the confirmation is typed, before the store's older text.
    EXPECT_EQ(ConsoleInput::signupMessage("1234567", "1234567", std::string("서버")), "비밀번호는 8자 이상이어야 합니다.");
    // A short password with no confirmation and no service text shows nothing yet.
    EXPECT_EQ(ConsoleInput::signupMessage("1234567", "", std::nullopt), std::nullopt);
    // "가나다" against "가나" reports the mismatch although both are short, so the mismatch is checked
    // before the length.
    EXPECT_EQ(ConsoleInput::signupMessage("가나다", "가나", std::nullopt), "비밀번호가 일치하지 않습니다.");
    EXPECT_EQ(ConsoleInput::signupMessage("비밀번호열여덟자", "비밀번호열여덟자", std::nullopt), std::nullopt);
}

TEST(ConsoleInput, LoginNeedsBothFieldsAndNoRunningAttempt)
{
    // Only emptiness and the busy flag are checked: one-letter values pass.
    EXPECT_TRUE(ConsoleInput::canLogin("a", "b", false));
    EXPECT_FALSE(ConsoleInput::canLogin("a", "", false));
    EXPECT_FALSE(ConsoleInput::canLogin("", "b", false));
    EXPECT_FALSE(ConsoleInput::canLogin("a", "b", true));
}

TEST(ConsoleInput, NewChannelTrimsSpacesAndTabsOnly)
{
    using ConsoleInput::NewChannel;
    struct Case {
        const char* name;
        const char* description;
        std::optional<NewChannel> expected;
    };
    // Blanks trimmed from both ends include ASCII space, tab, ideographic, no-break and em spaces,
    // but not line breaks. A name with nothing left yields no channel. A description with nothing
    // left becomes nullopt rather than an empty string.
    const std::vector<Case> cases = {
        {"   ", "", std::nullopt},
        {"\t\u3000", "x", std::nullopt},                                         // ideographic space
        {"  우리 반  ", "", NewChannel{"우리 반", std::nullopt}},
        {"반", "   ", NewChannel{"반", std::nullopt}},
        {"반", "  설명  ", NewChannel{"반", std::string("설명")}},
        {"\n반\n", "", NewChannel{"\n반\n", std::nullopt}},                      // line breaks stay
        {"\u00a0반\u2003", "\t", NewChannel{"반", std::nullopt}},              // no-break and em spaces
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConsoleInput::newChannel(c.name, c.description), c.expected) << c.name;
}

} // namespace
} // namespace pelimo
