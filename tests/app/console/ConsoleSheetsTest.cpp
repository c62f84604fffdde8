/*
 * Drives the console's LoginSheet, SignupSheet and ChannelCreateSheet against a fresh AccountStore
 * from the fixture, checking when their buttons enable, what the message label says and which
 * requests reach the service. Each sheet is built on a store the test owns, and the sheet's state
 * follows the store's error and busy flags. Submissions run on the fixture's pool, so the tests
 * poll busy() or loggedIn() with waitFor before asserting on the outcome. shoot writes a
 * screenshot of a shown sheet into the working directory.
 */
#include "app/console/AccountSheets.h"
#include "tests/app/console/ConsoleFixture.h"
#include "tests/support/FormProbes.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pelimo {
namespace {

using testing::ConsoleFixture;
using testing::waitFor;

class ConsoleSheetsTest : public ConsoleFixture {
protected:
    void TearDown() override
    {
        // The pool is drained before the fixture's own teardown, which drains it once more; the
        // second wait finds nothing queued.
        pool.waitForDone();
        ConsoleFixture::TearDown();
    }

    static void shoot(QWidget* sheet, const QString& name)
    {
        // The sheet must be shown and its events processed so layout is done before grab renders
        // it; the image is saved as the name plus ".png" in the current directory.
        sheet->show();
        QCoreApplication::processEvents();
        sheet->grab().save(QDir::current().filePath(name + ".png"));
    }
};

TEST_F(ConsoleSheetsTest, LogInSheetSendsOnlyWhenBothFieldsAreFilledAndShowsTheStoresText)
{
    // The store's error is set before the sheet exists; the check below shows that building the
    // sheet clears it.
    auto account = makeAccount();
    account->setErrorMessage(std::string("지난 실패"));
    LoginSheet sheet(account.get());
    // Opening clears an old failure.
    EXPECT_FALSE(account->errorMessage());
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    // Email alone, even with a leading space, keeps the button disabled and submit sends nothing:
    // both fields must be non-empty.
    sheet.emailField()->setText(QStringLiteral(" op@example.com"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.submit();
    EXPECT_TRUE(service.requests().empty());

    sheet.passwordField()->setText(QStringLiteral("wrong"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    sheet.submit();
    // While the request runs the button shows its busy label and stays disabled, so a second
    // submit cannot start.
    EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("확인 중…"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !account->busy(); }));
    EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다."));
    // Qt::PlainText makes the label show the text literally instead of reading it as rich text.
    EXPECT_EQ(sheet.messageLabel()->textFormat(), Qt::PlainText);
    // Sent exactly as typed, the leading space included.
    const auto logins = service.requestsTo("POST", "/v1/console/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].json()["email"], " op@example.com");
    shoot(&sheet, QStringLiteral("console-login-sheet"));

    // Switching to sign-up clears the store's error and opens the sign-up sheet through the
    // store's flag.
    sheet.switchToSignup();
    EXPECT_FALSE(account->errorMessage());
    EXPECT_TRUE(account->signupOpen());
}

TEST_F(ConsoleSheetsTest, LogInSuccessClosesTheSheet)
{
    auto account = makeAccount();
    LoginSheet sheet(account.get());
    sheet.show();
    sheet.emailField()->setText(QStringLiteral("op@example.com"));
    sheet.passwordField()->setText(QStringLiteral("password1"));
    sheet.submit();
    // Success is seen in the store first; the sheet then hides itself and its dialog result is
    // Accepted.
    ASSERT_TRUE(waitFor([&] { return account->loggedIn(); }));
    ASSERT_TRUE(waitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(ConsoleSheetsTest, SignUpSheetRules)
{
    auto account = makeAccount();
    SignupSheet sheet(account.get());
    sheet.emailField()->setText(QStringLiteral("new@example.com"));
    // Seven matching characters: the button stays disabled and the label shows the length rule's
    // text.
    sheet.passwordField()->setText(QStringLiteral("1234567"));
    sheet.confirmField()->setText(QStringLiteral("1234567"));
    EXPECT_FALSE(sheet.signupButton()->isEnabled());
    // Once the confirmation is typed, the form says why it cannot be sent.
    EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("비밀번호는 8자 이상이어야 합니다."));

    sheet.passwordField()->setText(QStringLiteral("12345678"));
    // Eight characters but a confirmation that differs: the mismatch text takes the place of the
    // length text.
    sheet.confirmField()->setText(QStringLiteral("12345679"));
    EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("비밀번호가 일치하지 않습니다."));
    EXPECT_FALSE(sheet.signupButton()->isEnabled());
    // The mismatch takes the place of the store's text.
    account->setErrorMessage(std::string("이미 가입된 이메일입니다."));
    EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("비밀번호가 일치하지 않습니다."));
    // An edit makes the store's text (about what was sent) out of date: it goes.
    sheet.confirmField()->clear();
    // Clearing the confirmation hides the label and also empties the store's error, both of which
    // described input that has changed.
    EXPECT_FALSE(sheet.messageLabel()->isVisibleTo(&sheet));
    EXPECT_FALSE(account->errorMessage());

    // Matching non-ASCII passwords of eight characters enable the button, and the submit signs the
    // new account in.
    sheet.passwordField()->setText(QStringLiteral("비밀번호열여덟자"));
    sheet.confirmField()->setText(QStringLiteral("비밀번호열여덟자"));
    EXPECT_TRUE(sheet.signupButton()->isEnabled());
    shoot(&sheet, QStringLiteral("console-signup-sheet"));
    sheet.submit();
    ASSERT_TRUE(waitFor([&] { return account->loggedIn(); }));
}

// Each message tells what is wrong with the input as it is now, not with what was sent before.
TEST_F(ConsoleSheetsTest, SignUpMessagesFollowTheInput)
{
    auto account = makeAccount();
    SignupSheet sheet(account.get());
    sheet.show();
    // The label counts only while visible to the sheet, so a hidden label reads as an empty
    // string.
    const auto message = [&] { return sheet.messageLabel()->isVisibleTo(&sheet) ? sheet.messageLabel()->text() : QString(); };
    // The malformed address is reported only after the submit settles, which is why the check
    // waits for busy() to fall.
    sheet.emailField()->setText(QStringLiteral("new.example.com"));
    sheet.passwordField()->setText(QStringLiteral("12345678"));
    sheet.confirmField()->setText(QStringLiteral("12345678"));
    sheet.submit();
    ASSERT_TRUE(waitFor([&] { return !account->busy(); }));
    EXPECT_EQ(message(), QStringLiteral("올바른 이메일 주소를 입력해 주세요."));

    sheet.emailField()->setText(QStringLiteral("new@example.com"));
    // Changing the password first makes the pair differ, so the mismatch is said before the length
    // rule.
    sheet.passwordField()->setText(QStringLiteral("1234567"));
    EXPECT_EQ(message(), QStringLiteral("비밀번호가 일치하지 않습니다."));
    sheet.confirmField()->setText(QStringLiteral("1234567"));
    EXPECT_EQ(message(), QStringLiteral("비밀번호는 8자 이상이어야 합니다."));
    EXPECT_FALSE(sheet.signupButton()->isEnabled());
    // Valid, matching input empties the message and enables the button.
    sheet.passwordField()->setText(QStringLiteral("12345678"));
    sheet.confirmField()->setText(QStringLiteral("12345678"));
    EXPECT_EQ(message(), QString());
    EXPECT_TRUE(sheet.signupButton()->isEnabled());
}

TEST_F(ConsoleSheetsTest, ReturnMovesThroughTheFieldsAndTheLastOneSubmits)
{
    auto account = makeAccount();
    LoginSheet sheet(account.get());
    sheet.emailField()->setText(QStringLiteral("op@example.com"));
    // focusIn gives the email field keyboard focus; the assertion stops the test if it cannot.
    ASSERT_TRUE(testing::focusIn(&sheet, sheet.emailField()));
    // Return in the email field only moves focus to the password field; no login request is sent.
    QTest::keyClick(sheet.emailField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sheet.passwordField());
    EXPECT_TRUE(service.requestsTo("POST", "/v1/console/login").empty());
    QTest::keyClick(sheet.passwordField(), Qt::Key_Return); // empty: nothing
    EXPECT_TRUE(service.requestsTo("POST", "/v1/console/login").empty());
    sheet.passwordField()->setText(QStringLiteral("wrong"));
    // Return in the filled last field submits, producing exactly one login request.
    QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !account->busy(); }));
    EXPECT_EQ(service.requestsTo("POST", "/v1/console/login").size(), 1u);
    EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다."));
    // Typing again makes that text out of date.
    sheet.passwordField()->setText(QStringLiteral("password1"));
    EXPECT_FALSE(sheet.messageLabel()->isVisibleTo(&sheet));
}

TEST_F(ConsoleSheetsTest, CreateSheetTrimsAndSelectsTheNewChannel)
{
    auto account = makeAccount();
    // Creating a channel needs a signed-in account, so the store logs in first.
    ASSERT_TRUE(wait(account->login("op@example.com", "password1")));
    std::optional<std::string> selected;
    ChannelCreateSheet sheet(account.get(), [&](const std::string& id) { selected = id; });
    // A whitespace-only name counts as empty: the button is disabled and submit sends nothing.
    sheet.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    sheet.submit();
    EXPECT_TRUE(service.requestsTo("POST", "/v1/console/applications").empty());

    // Name padded with spaces and a blank description: the request below carries the trimmed name
    // and no description key.
    sheet.nameField()->setText(QStringLiteral("  새 학급  "));
    sheet.descriptionField()->setText(QStringLiteral("   "));
    shoot(&sheet, QStringLiteral("console-create-sheet"));
    sheet.submit();
    // The callback receives the new channel's id; it is how the sheet selects the channel it
    // created.
    ASSERT_TRUE(waitFor([&] { return selected.has_value(); }));
    const auto created = service.requestsTo("POST", "/v1/console/applications");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].json(), (nlohmann::json{{"name", "새 학급"}}));
    // The store's list now holds the fixture's two channels plus the new one.
    EXPECT_EQ(account->channels().size(), 3u);
}

} // namespace
} // namespace pelimo
