/*
 * Drives RemindSheet through a scripted RemindBackend whose loading, failure, target count and
 * detail fields the tests set directly, announcing each change with remindChanged. The tests read
 * the sheet's stacked state index and expect it at 0 while loading, 1 after a failed load, 2 when
 * nobody is left to remind and 3 when reminders can be sent. reminderText is passed in as the
 * prefill builder. The sheet is expected to use it once, when the first load ends, so later loads
 * leave typed text alone.
 */
#include "app/composer/RemindBackend.h"
#include "app/composer/RemindSheet.h"
#include "tests/app/composer/StandInComposerBackend.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::screenshot;
using testing::waitFor;

// The store's re-notify fields, driven by the test; the reminder goes to the stand-in.
class ScriptedRemind final : public RemindBackend
{
public:
    bool remindLoading() const override { return loading; }
    bool remindLoadFailed() const override { return failed; }
    std::int64_t remindTargetCount() const override { return targets; }
    const std::optional<ConsoleMessageDetail>& remindDetail() const override { return detail; }
    const std::optional<std::string>& remindMessageId() const override { return messageId; }
    // Records the reopened id, clears the failure and goes back to loading before notifying, which
    // is why the sheet shows state 0 right after the retry click.
    void openRemind(const std::string& id) override
    {
        opened.push_back(id);
        failed = false;
        loading = true;
        Q_EMIT remindChanged();
    }
    QCoro::Task<std::optional<std::string>> sendReminder(std::string title, std::string body) override
    {
        sent.emplace_back(title, body);
        // Hands back whatever reply the test set; the first test sets it to a message and expects
        // that message in the sheet's error label.
        std::optional<std::string> answer = reply;
        co_return answer;
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }

    // Ends a load by storing the detail and target count, then clearing loading and notifying, so
    // the sheet sees a finished load in one step.
    void finish(std::optional<ConsoleMessageDetail> d, std::int64_t n)
    {
        detail = std::move(d);
        targets = n;
        loading = false;
        Q_EMIT remindChanged();
    }

    bool loading = true;
    bool failed = false;
    std::int64_t targets = 0;
    std::optional<ConsoleMessageDetail> detail;
    // Nonempty by default so a retry has an id to reopen; the second test expects exactly "m1" in
    // opened.
    std::optional<std::string> messageId = std::string("m1");
    std::optional<std::string> reply;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::string> toasts;
};

std::pair<std::string, std::string> reminderText(const std::optional<std::string>& title, const std::string& body,
                                                 const std::optional<std::string>& deadline)
{
    // Quotes the title, or the body when there is no title, and appends the deadline only when one
    // is given; the returned pair is the reminder's title and text.
    std::string text = "'" + title.value_or(body) + "' — 아직 응답하지 않으셨습니다. 확인 후 답해 주세요.";
    if (deadline)
        text += " (마감: " + *deadline + "까지)";
    return {"다시 알려드립니다", text};
}

TEST(RemindSheetTest, PrefillsOnceWhenLoadingEndsAndSendsAsTyped)
{
    ScriptedRemind backend;
    RemindSheet sheet(&backend, reminderText);
    sheet.show();
    EXPECT_EQ(sheet.states()->currentIndex(), 0);
    EXPECT_FALSE(sheet.actionButton()->isVisible());
    EXPECT_TRUE(sheet.titleField()->text().isEmpty());

    ConsoleMessageDetail detail;
    detail.kind = "ask";
    detail.title = "체육대회 참석 여부";
    detail.body = "참석하시나요?";
    backend.finish(detail, 3);
    EXPECT_EQ(sheet.states()->currentIndex(), 3);
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("미응답 3명에게 다시 알리기"));
    EXPECT_EQ(sheet.actionButton()->text(), QStringLiteral("3명에게 보내기"));
    EXPECT_EQ(sheet.titleField()->text(), QStringLiteral("다시 알려드립니다"));
    screenshot(sheet, "remind-sheet.png");

    // A later load never overwrites what the operator typed.
    sheet.titleField()->setText(QStringLiteral("  제목 "));
    // Runs a second load cycle by hand; the sheet has already prefilled, so finishing again must
    // not rewrite the title field.
    backend.loading = true;
    Q_EMIT backend.remindChanged();
    backend.finish(detail, 3);
    EXPECT_EQ(sheet.titleField()->text(), QStringLiteral("  제목 "));

    backend.reply = std::string("오늘 보낼 수 있는 알림을 다 썼습니다. 내일 다시 시도해 주세요.");
    sheet.actionButton()->click();
    // The send runs as a coroutine, so the test pumps events until the backend has the message and
    // the button is enabled again.
    ASSERT_TRUE(waitFor([&] { return !backend.sent.empty() && sheet.actionButton()->isEnabled(); }));
    EXPECT_EQ(backend.sent[0].first, "  제목 "); // untrimmed
    EXPECT_EQ(sheet.errorLabel()->text().toStdString(), *backend.reply);
}

TEST(RemindSheetTest, FailureRetryAndNobodyLeft)
{
    ScriptedRemind backend;
    backend.loading = false;
    backend.failed = true;
    RemindSheet sheet(&backend, reminderText);
    sheet.show();
    EXPECT_EQ(sheet.states()->currentIndex(), 1);
    EXPECT_EQ(sheet.actionButton()->text(), QStringLiteral("다시 시도"));
    sheet.actionButton()->click();
    EXPECT_EQ(backend.opened, std::vector<std::string>{"m1"});
    EXPECT_EQ(sheet.states()->currentIndex(), 0);

    ConsoleMessageDetail detail;
    // No title here, so the prefill falls back to this body; prefilled is still expected true even
    // though state 2 hides the send button.
    detail.body = "가나다라마바사아자차카타파하가나다라마바사아자차카타파하";
    backend.finish(detail, 0);
    EXPECT_EQ(sheet.states()->currentIndex(), 2);
    EXPECT_FALSE(sheet.actionButton()->isVisible());
    EXPECT_TRUE(sheet.prefilled());
}

} // namespace
} // namespace pelimo
