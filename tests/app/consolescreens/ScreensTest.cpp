/*
 * Widget tests for the console screens: pager bar, dashboard, history, settings and the pane with
 * its toolbar. Each test builds a view over a FakeStore's actions and feeds it a ConsoleViewState,
 * most often richState(). It then clicks or presses keys and checks texts, enabled and hidden
 * states, accessible names and focus, plus the calls the store recorded. Awaited operations are
 * held open with store.delay and awaited with waitFor. shoot() saves screenshots along the way.
 */
#include "app/consolescreens/ConsolePane.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/DashboardView.h"
#include "app/consolescreens/HistoryPagerBar.h"
#include "app/consolescreens/HistoryRow.h"
#include "app/consolescreens/HistoryView.h"
#include "app/consolescreens/MembersView.h"
#include "app/consolescreens/SettingsView.h"
#include "app/style/FocusRing.h"
#include "tests/app/consolescreens/ScreensFixture.h"
#include "tests/support/FormProbes.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace pelimo {
namespace {

using namespace testing;

ConsoleHistoryItem sent(std::string id, std::string kind, std::optional<std::string> title, std::string body,
                        DeliveryCounts deliveries, std::int64_t replies, Timestamp created)
{
    ConsoleHistoryItem item;
    item.messageId = std::move(id);
    item.kind = std::move(kind);
    item.title = std::move(title);
    item.bodyPreview = std::move(body);
    item.deliveries = deliveries;
    item.replyCount = replies;
    item.createdAt = created;
    return item;
}

// A populated state. It has three members: named, empty name, and no name or id. It holds one
// release request whose id contains markup, one active question with its detail and answer stats,
// three recent messages dated relative to one `now`, one failed and one waiting scheduled message,
// and 120 unseen answers on the question.
ConsoleViewState richState()
{
    ConsoleViewState state;
    state.appId = "app-1";
    state.channel = channel();
    // s2 has an empty name but an id. The thread title test expects "seojun" for it.
    state.subscribers = {member("s1", "김민지 어머니", "minji"), member("s2", "", "seojun"),
                         member("s3", std::nullopt, std::nullopt)};
    state.membersRevision = 1;
    state.releaseRequests = {ReleaseRequest{"r1", "<i>seojun</i>", "android", {}}};
    state.weeklySent = 7;
    state.avgReadRate = 87;
    state.newMemberCount = 3;
    state.activeAskId = "m-ask";
    ConsoleMessageDetail ask;
    ask.id = "m-ask";
    ask.kind = "ask";
    ask.title = "소풍 참석하시나요?";
    ask.body = "금요일 소풍";
    ask.expiresAt = now() + std::chrono::hours(30);
    state.askDetails["m-ask"] = ask;
    ResponseStats stats;
    // The hero's "아직 1명이 답하지 않았습니다" is the 3 in the second count minus the two answers in
    // `choices` (1 + 1).
    stats.deliveries = {0, 3, 0, 2};
    stats.choices = {{0, "참석", 1}, {1, "불참", 1}};
    state.askStats["m-ask"] = stats;
    // One captured time keeps the items' ages consistent with each other: 3 hours, 26 hours and 9
    // days back.
    const Timestamp t = now();
    state.dashboardPager.items = {
        sent("m-ask", "ask", "소풍 참석하시나요?", "금요일 소풍", {0, 3, 0, 1}, 2, t - std::chrono::hours(3)),
        sent("m-2", "notify", std::nullopt, "<b>내일</b>은 휴원입니다", {0, 3, 0, 3}, 0, t - std::chrono::hours(26)),
        sent("m-3", "notify", "공지", "본문", {0, 0, 0, 0}, 0, t - std::chrono::days(9)),
    };
    // The headings expect "총 12건" from `total`, although only three items are held.
    state.dashboardPager.total = 12;
    state.dashboardPager.pageCount = 3;
    state.dashboardPager.canGoForward = true;
    // Both pagers hold the same page, so the dashboard and the history show the same rows.
    state.historyPager = state.dashboardPager;
    ScheduledMessage failed;
    failed.id = "sch-1";
    failed.kind = "ask";
    failed.body = "내일 우산 챙기세요";
    failed.scheduledAt = t + std::chrono::hours(20);
    // The failed entry's cancel button reads "삭제" and the waiting one's reads "취소" (see
    // ShowLoadsScheduledAndFirstPageOnlyWhenEmpty).
    failed.status = "failed";
    failed.failReason = "quota_exceeded";
    ScheduledMessage waiting;
    waiting.id = "sch-2";
    waiting.kind = "notify";
    waiting.title = "준비물";
    waiting.body = "색연필";
    waiting.scheduledAt = t + std::chrono::hours(44);
    waiting.status = "scheduled";
    state.scheduled = {failed, waiting};
    // Shows up in the first row's accessible name as "새 응답 120건".
    state.unseenByMessage = {{"m-ask", 120}};
    return state;
}

TEST(PagerBarWidgetTest, FollowsThePagerState)
{
    HistoryPagerBar bar;
    // Position 1 of 3 with back off and forward on. A count of std::nullopt shows "…", and a
    // single page with neither direction hides the bar.
    bar.setState(1, 3, false, true);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.positionLabel()->text(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(bar.backButton()->isEnabled());
    EXPECT_TRUE(bar.forwardButton()->isEnabled());
    bar.setState(1, std::nullopt, false, true);
    EXPECT_EQ(bar.positionLabel()->text(), QStringLiteral("1 / …"));
    bar.setState(1, 1, false, false);
    EXPECT_TRUE(bar.isHidden());
}

TEST(DashboardViewTest, EmptyStateOnlyWithALoadedChannelAndNoLoad)
{
    FakeStore store;
    DashboardView view(&store.actions, nullptr);
    ConsoleViewState state;
    state.channel = channel();
    // While loading, the figures are built but the empty-state block is not, even though nothing
    // is held.
    state.loading = true;
    view.setState(state, now());
    EXPECT_FALSE(view.column()->findChild<QWidget*>(QStringLiteral("dashboardEmpty")));
    EXPECT_TRUE(view.column()->findChild<QWidget*>(QStringLiteral("dashboardFigures")));
    state.loading = false;
    view.setState(state, now());
    ASSERT_TRUE(view.column()->findChild<QWidget*>(QStringLiteral("dashboardEmpty")));
    // Clearing first means a leftover clipboard value cannot satisfy the check.
    QApplication::clipboard()->clear();
    view.column()->findChild<QWidget*>(QStringLiteral("dashboardCopyCode"))->metaObject();
    qobject_cast<QAbstractButton*>(view.column()->findChild<QWidget*>(QStringLiteral("dashboardCopyCode")))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SUN7-2026"));
    shoot(&view, QStringLiteral("console-dashboard-empty"), QSize(760, 480));
}

// Members' ids and choices are the service's text inside the dashboard's own sentences: an
// override in them must not reverse the sentence nor disguise the id, and an id without a
// break must not push the dashboard wider than its window.
TEST(DashboardViewTest, ServiceTextCanNeitherDisguiseItselfNorWidenTheDashboard)
{
    // The expected text below is this id with the rlo bytes dropped. The check after it requires
    // that no U+202E reaches any label.
    const std::string rlo = "\xE2\x80\xAE";
    auto state = richState();
    // 300 characters without a break point test the width limit.
    state.releaseRequests = {ReleaseRequest{"r1", "kim" + rlo + "gnp.exe", "android", {}},
                             ReleaseRequest{"r2", std::string(300, 'w'), "android", {}}};
    // A bell control character followed by 200 letters in a choice name. The control character
    // must be dropped, and the length must not widen the view.
    state.askStats["m-ask"].choices = {{0, "참석\x07" + std::string(200, 'y'), 1}, {1, "불참", 1}};
    FakeStore store;
    DashboardView view(&store.actions, nullptr);
    view.setState(state, now());
    // Shown and given event passes so that layout has run before the widths are compared.
    view.resize(700, 700);
    view.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    QStringList shown;
    for (QLabel* label : view.column()->findChildren<QLabel*>())
        shown << label->text();
    const QString all = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("'kimgnp.exe' 아이디 해제 요청이 있습니다"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QChar(0x202E)));
    EXPECT_FALSE(all.contains(QChar(0x07)));

    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The content may be no wider than the viewport, so no horizontal scroll bar appears.
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    shoot(&view, QStringLiteral("console-dashboard-long-names"), QSize(700, 700));
}

TEST(DashboardViewTest, FiguresTodoHeroAndRecentMessages)
{
    FakeStore store;
    DashboardView view(&store.actions, nullptr);
    auto state = richState();
    view.setState(state, now());
    shoot(&view, QStringLiteral("console-dashboard"), QSize(820, 760));
    auto labels = view.column()->findChildren<QLabel*>();
    auto hasText = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    // avgReadRate 87 is shown as "87%", and newMemberCount 3 as the count in the sentence below.
    EXPECT_TRUE(hasText(QStringLiteral("87%")));
    EXPECT_TRUE(hasText(QStringLiteral("새 구성원 3명이 들어왔습니다")));
    EXPECT_TRUE(hasText(QStringLiteral("'<i>seojun</i>' 아이디 해제 요청이 있습니다")));
    EXPECT_TRUE(hasText(QStringLiteral("최근 보낸 메시지 · 총 12건")));
    EXPECT_TRUE(hasText(QStringLiteral("· 아직 1명이 답하지 않았습니다")));
    // Every non-empty label must be plain text, so markup from the service is shown literally and
    // never rendered.
    for (QLabel* label : labels) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }

    // "명단 보기": the members screen, then the last visit.
    view.column()->findChild<QPushButton*>(QStringLiteral("dashboardShowMembers"))->click();
    // Exactly one screen change to members, and "seen" is the last call, after it.
    ASSERT_EQ(store.screens.size(), 1u);
    EXPECT_EQ(store.screens[0], ConsoleScreen::members());
    EXPECT_EQ(store.calls.back(), "seen");

    // Approve is disabled while its request runs, so a double click sends one request.
    store.delay = std::chrono::milliseconds(100);
    view.column()->findChild<QPushButton*>(QStringLiteral("releaseApprove"))->click();
    QCoreApplication::processEvents();
    auto* approve = view.column()->findChild<QPushButton*>(QStringLiteral("releaseApprove"));
    // All buttons with this name are checked, since a rebuild can leave more than one in the tree.
    auto buttons = view.column()->findChildren<QPushButton*>(QStringLiteral("releaseApprove"));
    const bool anyEnabled = std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isVisible() && b->isEnabled(); });
    EXPECT_FALSE(anyEnabled);
    // A second click only lands if the button wrongly stayed enabled. The count below then catches
    // it.
    if (approve && approve->isEnabled())
        approve->click();
    // Waits for the request to finish, which the view shows by re-enabling a visible approve
    // button.
    ASSERT_TRUE(waitFor([&] {
        auto now = view.column()->findChildren<QPushButton*>(QStringLiteral("releaseApprove"));
        return std::any_of(now.begin(), now.end(), [](QPushButton* b) { return !b->isHidden() && b->isEnabled(); });
    }));
    EXPECT_EQ(store.count("approve:r1"), 1u);

    // Hero buttons.
    view.column()->findChild<QPushButton*>(QStringLiteral("heroDetails"))->click();
    EXPECT_EQ(store.calls.back(), "response:m-ask");
    auto* remind = view.column()->findChild<QPushButton*>(QStringLiteral("heroRemind"));
    ASSERT_TRUE(remind);
    EXPECT_TRUE(remind->isEnabled());

    // More answers than recipients: nothing waits, re-notify is off.
    state.askStats["m-ask"].choices = {{0, "참석", 5}};
    view.setState(state, now());
    QCoreApplication::processEvents();
    remind = nullptr;
    // The last visible instance is taken because a rebuild may leave hidden copies.
    for (auto* b : view.column()->findChildren<QPushButton*>(QStringLiteral("heroRemind")))
        if (!b->isHidden())
            remind = b;
    ASSERT_TRUE(remind);
    EXPECT_FALSE(remind->isEnabled());

    // Without its detail there is no question card.
    state.askDetails.clear();
    view.setState(state, now());
    QCoreApplication::processEvents();
    // Passes trivially when no hero widget exists at all.
    for (auto* w : view.column()->findChildren<QWidget*>(QStringLiteral("dashboardHero")))
        EXPECT_TRUE(w->isHidden());
}

// A recent message is read with the figures its row shows, is a Tab stop that shows its focus,
// and opens by Return or Space as by a click.
TEST(DashboardViewTest, ARecentMessageIsReadWithItsFiguresAndOpenedFromTheKeyboard)
{
    FakeStore store;
    DashboardView view(&store.actions, nullptr);
    view.setState(richState(), now());
    view.resize(820, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<HistoryRow*> rows = view.column()->findChildren<HistoryRow*>();
    ASSERT_EQ(rows.size(), 3);
    // Sorted top to bottom so that row i matches cases[i], which is richState's item order.
    std::sort(rows.begin(), rows.end(), [](HistoryRow* a, HistoryRow* b) { return a->y() < b->y(); });

    // Parts each row's accessible name must contain: title, body, the figures shown, and for the
    // question its unseen count and kind.
    const struct {
        QStringList said;
    } cases[] = {
        {{QStringLiteral("소풍 참석하시나요?"), QStringLiteral("금요일 소풍"), QStringLiteral("응답 2/3"),
          QStringLiteral("새 응답 120건"), QStringLiteral("의견")}},
        {{QStringLiteral("<b>내일</b>은 휴원입니다"), QStringLiteral("읽음 3/3"), QStringLiteral("공지")}},
        {{QStringLiteral("공지"), QStringLiteral("본문"), QStringLiteral("읽음 0/0")}},
    };
    for (int i = 0; i < 3; ++i) {
        const QString name = QAccessible::queryAccessibleInterface(rows[i])->text(QAccessible::Name);
        for (const QString& part : cases[i].said)
            EXPECT_TRUE(name.contains(part)) << i << ": " << name.toStdString() << " lacks " << part.toStdString();
    }

    // Keyboard focus needs an active window, hence the activation before the tab focus.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Grabbed unfocused so that the focus ring must visibly change the pixels.
    const QImage unfocused = rows[0]->grab().toImage();
    testing::tabFocus(rows[0]);
    ASSERT_TRUE(rows[0]->hasFocus());
    EXPECT_NE(rows[0]->grab().toImage(), unfocused) << "the focused row looks like the others";
    QTest::keyClick(rows[0], Qt::Key_Return);
    EXPECT_EQ(store.calls.back(), "response:m-ask");
    testing::tabFocus(rows[1]);
    QTest::keyClick(rows[1], Qt::Key_Space);
    EXPECT_EQ(store.calls.back(), "response:m-2");
}

// The dashboard and the history rebuild their rows whenever the channel refreshes (every few
// seconds on the dashboard): a keyboard user's place stays on the message it was on, also when a
// newer message came in above it.
TEST(ConsoleRowsTest, ARefreshKeepsTheKeyboardOnTheMessageItWasOn)
{
    FakeStore store;
    DashboardView dashboard(&store.actions, nullptr);
    HistoryView history(&store.actions, nullptr);
    const std::vector<QWidget*> views{&dashboard, &history};
    for (QWidget* view : views) {
        // Both views have their own non-virtual setState, so the lambda dispatches by type.
        const auto setState = [&](const ConsoleViewState& state) {
            if (auto* d = qobject_cast<DashboardView*>(view))
                d->setState(state, now());
            else
                static_cast<HistoryView*>(view)->setState(state, now());
        };
        ConsoleViewState state = richState();
        setState(state);
        view->resize(820, 900);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        HistoryRow* second = nullptr;
        for (HistoryRow* row : view->findChildren<HistoryRow*>())
            if (row->item().messageId == "m-2")
                second = row;
        ASSERT_TRUE(second) << view->objectName().toStdString();
        testing::tabFocus(second);

        // A copy of the newest item with a new id, put above the focused row in both pagers,
        // shifts every row down by one.
        ConsoleHistoryItem newer = state.dashboardPager.items.front();
        newer.messageId = "m-new";
        for (auto* pager : {&state.dashboardPager, &state.historyPager})
            pager->items.insert(pager->items.begin(), newer);
        setState(state);
        QCoreApplication::processEvents();
        auto* focused = qobject_cast<HistoryRow*>(QApplication::focusWidget());
        ASSERT_TRUE(focused) << view->objectName().toStdString();
        // The row was rebuilt, so focus must have moved to the new widget for the same message,
        // not stayed on the old object.
        EXPECT_NE(focused, second);
        EXPECT_EQ(focused->item().messageId, "m-2") << view->objectName().toStdString();
        EXPECT_TRUE(FocusRing::shownOn(*focused));
        // Hidden so that the next view's window can become active.
        view->hide();
    }
}

TEST(HistoryViewTest, ShowLoadsScheduledAndFirstPageOnlyWhenEmpty)
{
    FakeStore store;
    HistoryView view(&store.actions, nullptr);
    ConsoleViewState state;
    view.setState(state, now());
    EXPECT_TRUE(view.emptyState()->isVisibleTo(&view));
    // With no page held, showing loads both the scheduled list and page 0.
    view.loadOnShow();
    EXPECT_EQ(store.count("scheduled"), 1u);
    EXPECT_EQ(store.count("historyPage:0"), 1u);

    state = richState();
    view.setState(state, now());
    EXPECT_FALSE(view.emptyState()->isVisibleTo(&view));
    // The scheduled list is reloaded on every show, while the held page is not fetched again.
    view.loadOnShow();
    EXPECT_EQ(store.count("scheduled"), 2u);
    EXPECT_EQ(store.count("historyPage:0"), 1u); // a page is held: it stays
    shoot(&view, QStringLiteral("console-history"), QSize(760, 560));

    auto labels = view.listColumn()->findChildren<QLabel*>();
    // "예약됨 2" counts the two scheduled entries in richState.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("예약됨 2"); }));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("보낸 메시지 · 총 12건"); }));
    auto cancels = view.listColumn()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel"));
    ASSERT_EQ(cancels.size(), 2);
    EXPECT_EQ(cancels[0]->text(), QStringLiteral("삭제"));
    EXPECT_EQ(cancels[1]->text(), QStringLiteral("취소"));
}

TEST(HistoryViewTest, CancelConfirmsAndAFailureToastsAndReloads)
{
    FakeStore store;
    HistoryView view(&store.actions, nullptr);
    view.setState(richState(), now());
    std::string asked;
    // Replaced with a hook that records which entry was asked about and declines.
    view.confirm = [&](QWidget*, const ScheduledMessage& m) {
        asked = m.id;
        return false;
    };
    view.listColumn()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel"))[0]->click();
    EXPECT_EQ(asked, "sch-1");
    EXPECT_EQ(store.count("cancel:"), 0u); // dismissed: nothing cancelled

    view.confirm = [](QWidget*, const ScheduledMessage&) { return true; };
    // The cancel fails with this text, which must come back as a toast.
    store.failure = "이미 보낸 예약입니다.";
    view.listColumn()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel"))[1]->click();
    // The declined first click caused no reload, so one "scheduled" call means the failure
    // triggered exactly one reload.
    ASSERT_TRUE(waitFor([&] { return store.count("scheduled") == 1u; }));
    EXPECT_EQ(store.count("cancel:sch-2"), 1u);
    ASSERT_EQ(store.toasts.size(), 1u);
    EXPECT_EQ(store.toasts[0], "이미 보낸 예약입니다.");
}

TEST(HistoryViewTest, AFailedScheduledLoadIsSaidWithARetry)
{
    FakeStore store;
    HistoryView view(&store.actions, nullptr);
    // An empty state, so after a failed load the only question is what the view says instead of
    // "no messages".
    view.setState(ConsoleViewState{}, now());
    store.failure = "서버에 연결할 수 없습니다.";
    view.loadOnShow();
    ASSERT_TRUE(waitFor([&] { return view.scheduledError() != nullptr; }));
    EXPECT_FALSE(view.emptyState()->isVisibleTo(&view)); // not "no messages"
    shoot(&view, QStringLiteral("console-history-error"), QSize(640, 240));
    // Succeeds from here on.
    store.failure.reset();
    view.scheduledError()->findChild<QPushButton*>(QStringLiteral("scheduledRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return view.scheduledError() == nullptr; }));
    // One load from show plus one from the retry.
    EXPECT_EQ(store.count("scheduled"), 2u);
    // The loaded list is still empty, so once the error is gone the empty state returns.
    EXPECT_TRUE(view.emptyState()->isVisibleTo(&view));
}

TEST(SettingsViewTest, FillDiffSaveAndRefillFromTheRecord)
{
    FakeStore store;
    SettingsView view(&store.actions);
    view.setChannel(channel());
    // The markup stays verbatim in the field.
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("햇살 유치원 <b>7반</b>"));
    EXPECT_EQ(view.modeField()->currentData().toString(), QStringLiteral("optional"));
    EXPECT_TRUE(view.promptField()->isVisibleTo(&view));
    shoot(&view, QStringLiteral("console-settings"), QSize(700, 820));

    // Nothing changed: "저장됨" at once, no request.
    view.saveButton()->click();
    EXPECT_FALSE(view.savedLabel()->isHidden());
    EXPECT_EQ(store.count("save"), 0u);

    // The same record again changes nothing typed; a different one fills the form anew.
    view.welcomeTitleField()->setText(QStringLiteral("환영합니다"));
    // An equal record must not overwrite what was typed. A changed description makes the record
    // different, and the form is refilled.
    view.setChannel(channel());
    EXPECT_EQ(view.welcomeTitleField()->text(), QStringLiteral("환영합니다"));
    auto reloaded = channel();
    reloaded.description = "바뀐 설명";
    view.setChannel(reloaded);
    EXPECT_EQ(view.welcomeTitleField()->text(), QString());
    EXPECT_EQ(view.descriptionField()->text(), QStringLiteral("바뀐 설명"));
    // Coming into view fills it from the record too: edits left on an earlier visit are gone.
    view.descriptionField()->setText(QStringLiteral("저장하지 않은 설명"));
    // refill() always reloads from the record, dropping the unsaved description.
    view.refill();
    EXPECT_EQ(view.descriptionField()->text(), QStringLiteral("바뀐 설명"));
    // Differs from the record's "바뀐 설명", so description counts as changed next to the welcome
    // title.
    view.descriptionField()->setText(QStringLiteral("7반 알림"));
    view.welcomeTitleField()->setText(QStringLiteral("환영합니다"));

    // The title is sent although the body is empty; an old error goes when the save starts.
    view.setErrorMessage(std::string("지난 실패"));
    EXPECT_FALSE(view.errorLabel()->isHidden());
    // 50 ms keeps the save in flight so the disabled button and the cleared error can be seen.
    store.delay = std::chrono::milliseconds(50);
    view.saveButton()->click();
    EXPECT_TRUE(view.errorLabel()->isHidden());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return view.saveButton()->isEnabled(); }));
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Only changed fields are sent, in this order, and the title goes even though the welcome body
    // stays empty.
    EXPECT_EQ(store.savedFields, (Fields{{"description", "7반 알림"}, {"welcome_title", "환영합니다"}}));

    // A failed save shows its own text.
    store.failure = "이름이 너무 깁니다.";
    view.nameField()->setText(QStringLiteral("  "));
    // A name of only spaces counts as blank and disables save before any request.
    EXPECT_FALSE(view.saveButton()->isEnabled()); // blank name
    view.nameField()->setText(QStringLiteral("새 이름 "));
    view.saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !view.errorLabel()->isHidden(); }));
    EXPECT_EQ(view.errorLabel()->text(), QStringLiteral("이름이 너무 깁니다."));
    EXPECT_TRUE(view.savedLabel()->isHidden());

    // Mode off hides the prompt; the code copies exactly.
    view.modeField()->setCurrentIndex(0);
    EXPECT_FALSE(view.promptField()->isVisibleTo(&view));
    view.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SUN7-2026"));
    EXPECT_EQ(view.copyButton()->text(), QStringLiteral("복사됨"));
}

TEST(SettingsViewTest, TheWheelScrollsPastTheIdentifierChoice)
{
    FakeStore store;
    SettingsView view(&store.actions, nullptr);
    view.setChannel(channel());
    // A short window, so the form must scroll vertically.
    view.resize(700, 420);
    ASSERT_TRUE(pelimo::testing::focusIn(&view, view.nameField()));
    const QString mode = view.modeField()->currentData().toString();
    // With focus in the name field, the wheel over the form must change no value, and in
    // particular not the mode combo.
    EXPECT_EQ(pelimo::testing::valuesTheWheelChanged(view), std::vector<std::string>{});
    EXPECT_EQ(view.modeField()->currentData().toString(), mode);
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The wheel went to the scroll area instead.
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

TEST(HistoryViewTest, ReturnInTheCancelQuestionKeepsTheSchedule)
{
    FakeStore store;
    HistoryView view(&store.actions, nullptr);
    view.setState(richState(), now());
    view.show();
    // "삭제" of the failed one, "예약 취소" of the waiting one.
    for (int row : {0, 1}) {
        // Armed before the click because the click blocks inside the modal. Return takes the
        // default button, which must keep the schedule.
        pelimo::testing::pressInNextModal(Qt::Key_Return);
        view.listColumn()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel"))[row]->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(store.count("cancel:"), 0u);
}

TEST(ConsolePaneTest, ToolbarFollowsTheScreen)
{
    FakeStore store;
    ConsolePane pane(&store.actions, nullptr, nullptr);
    pane.resize(900, 700);
    // Before any state, the pane shows the generic title and uses it as the window title too.
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("내 채널"));
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("내 채널")); // the main window's while on show
    auto state = richState();
    pane.setState(state);
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("햇살 유치원 <b>7반</b>"));
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("햇살 유치원 <b>7반</b>"));
    EXPECT_EQ(pane.titleLabel()->textFormat(), Qt::PlainText);
    // No dashboard button while on the dashboard itself.
    EXPECT_FALSE(pane.toolbarButton(QStringLiteral("toolbarDashboard")));
    shoot(&pane, QStringLiteral("console-pane-dashboard"));

    // The members button marks the dashboard seen on every press.
    pane.toolbarButton(QStringLiteral("toolbarMembers"))->click();
    state.screen = ConsoleScreen::members();
    pane.setState(state);
    QCoreApplication::processEvents();
    pane.toolbarButton(QStringLiteral("toolbarMembers"))->click();
    EXPECT_EQ(store.count("seen"), 2u);
    ASSERT_TRUE(pane.toolbarButton(QStringLiteral("toolbarDashboard")));
    shoot(&pane, QStringLiteral("console-pane-members"));

    // "새 메시지" opens the composer for everyone.
    store.composed = std::vector<ConsoleSubscriber>{};
    pane.toolbarButton(QStringLiteral("toolbarCompose"))->click();
    EXPECT_TRUE(store.composeCalled);
    EXPECT_FALSE(store.composed);

    // Switching to the history loads what it shows.
    state.screen = ConsoleScreen::history();
    pane.setState(state);
    EXPECT_EQ(store.count("scheduled"), 1u);
    state.toast = "예약을 취소하지 못했습니다.";
    pane.setState(state);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.toast()->isVisible());
    shoot(&pane, QStringLiteral("console-pane-history-toast"));
    state.toast.reset();
    state.screen = ConsoleScreen::settings();
    pane.setState(state);
    // Clearing the toast and moving on hides it.
    EXPECT_FALSE(pane.toast()->isVisible());
    shoot(&pane, QStringLiteral("console-pane-settings"));

    // A thread screen: back to its responses, the member's name, the waiting threads.
    state.screen = ConsoleScreen::thread("m-ask", "s2");
    // s2 is the only waiting thread, so the position reads 1/1 and "next" is off.
    state.mineThreadIds = {"s2"};
    state.responseDetail = state.askDetails["m-ask"];
    // Shown in the subtitle as "대화 4".
    state.threadTurns = 4;
    pane.setState(state);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.toolbarButton(QStringLiteral("toolbarMembers")));
    auto* back = pane.toolbarButton(QStringLiteral("toolbarBackToResponse"));
    ASSERT_TRUE(back);
    auto* title = pane.findChild<QLabel*>(QStringLiteral("threadTitle"));
    ASSERT_TRUE(title);
    // s2's name is empty, so its id is shown.
    EXPECT_EQ(title->text(), QStringLiteral("seojun"));
    EXPECT_EQ(pane.findChild<QLabel*>(QStringLiteral("threadSubtitle"))->text(), QStringLiteral("「소풍 참석하시나요?」 · 대화 4"));
    EXPECT_EQ(pane.findChild<QLabel*>(QStringLiteral("minePosition"))->text(), QStringLiteral("내 차례 1/1"));
    EXPECT_FALSE(pane.toolbarButton(QStringLiteral("mineNext"))->isEnabled());
    back->click();
    // Back leads to the question's response screen, not to the members.
    EXPECT_EQ(store.screens.back(), ConsoleScreen::response("m-ask"));
}

TEST(ConsolePaneTest, ANarrowToolbarShowsSymbolsInsteadOfCuttingItsWords)
{
    FakeStore store;
    // Inside a window, as in the app, where a narrow window gives the pane less than it asks for.
    QWidget window;
    window.resize(1000, 600);
    ConsolePane pane(&store.actions, nullptr, nullptr);
    // Parented into a window so that resizing the pane narrows its toolbar as it would in the app.
    pane.setParent(&window);
    pane.setGeometry(0, 0, 1000, 600);
    auto state = richState();
    state.screen = ConsoleScreen::members(); // the widest toolbar: back, title and four buttons
    pane.setState(state);
    window.show();
    QCoreApplication::processEvents();

    const QStringList buttons = {QStringLiteral("toolbarDashboard"), QStringLiteral("toolbarMembers"),
                                 QStringLiteral("toolbarHistory"), QStringLiteral("toolbarSettings"),
                                 QStringLiteral("toolbarCompose")};
    const auto allInside = [&] {
        for (const QString& name : buttons) {
            QPushButton* button = pane.toolbarButton(name);
            if (!button || !pane.rect().contains(QRect(button->mapTo(&pane, QPoint(0, 0)), button->size())))
                return false;
        }
        return true;
    };
    // At 1000 px every button shows its words and fits inside the pane.
    for (const QString& name : buttons)
        EXPECT_FALSE(pane.toolbarButton(name)->text().isEmpty()) << qPrintable(name);
    EXPECT_TRUE(allInside());

    // At 400 px the words give way to icons. Each button keeps an accessible name and still fits.
    pane.setGeometry(0, 0, 400, 600);
    QCoreApplication::processEvents();
    for (const QString& name : buttons) {
        QPushButton* button = pane.toolbarButton(name);
        EXPECT_TRUE(button->text().isEmpty()) << qPrintable(name);
        EXPECT_FALSE(button->icon().isNull()) << qPrintable(name);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << qPrintable(name);
    }
    // The accessible name keeps the button's full words.
    EXPECT_EQ(pane.toolbarButton(QStringLiteral("toolbarHistory"))->accessibleName(), QStringLiteral("보낸 메시지"));
    EXPECT_TRUE(allInside());
    shoot(&pane, QStringLiteral("console-pane-narrow"));

    // Widening again brings the words back.
    pane.setGeometry(0, 0, 1000, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.toolbarButton(QStringLiteral("toolbarHistory"))->text(), QStringLiteral("보낸 메시지"));
}

} // namespace
} // namespace pelimo
