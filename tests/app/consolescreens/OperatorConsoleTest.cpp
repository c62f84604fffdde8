// The operator's side as the app assembles it: the console module's stores, the console pane
// bound to the channel store, the composer and re-notify sheets it presents and the response and
// thread screens it makes, all against the stand-in's console seed, driven through their controls.

#include "app/avatars/AvatarPickerSection.h"
#include "app/cards/ImageLoader.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/ComposerSheet.h"
#include "app/composer/RemindSheet.h"
#include "app/console/AccountStore.h"
#include "app/console/ConsoleHub.h"
#include "app/console/MyChannelStore.h"
#include "app/consolescreens/ConsolePane.h"
#include "app/consolescreens/ConsoleScreens.h"
#include "app/consolescreens/DashboardView.h"
#include "app/consolescreens/MembersView.h"
#include "app/consolescreens/SettingsView.h"
#include "app/inbox/InboxFeedController.h"
#include "app/responses/RecipientListModel.h"
#include "app/responses/ResponseDetailView.h"
#include "app/responses/ThreadView.h"
#include "core/composer/ComposerRules.h"
#include "core/console/ConsoleTexts.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/consolescreens/OperatorConsoleFixture.h"
#include "tests/app/model/ModelFixture.h"
#include "tests/support/StandInService.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace pelimo {
namespace {

using testing::type;
using testing::waitFor;

class OperatorConsoleTest : public testing::OperatorConsoleFixture {
protected:
    void shoot(QWidget* widget, const char* name)
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        widget->grab().save(QDir::current().filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
    }

    // Presses send and waits for the sheet to close.
    void sendAndClose(ComposerSheet* sheet)
    {
        QPointer<ComposerSheet> guard(sheet);
        sheet->sendButton()->click();
        ASSERT_TRUE(waitFor([&] { return !guard; })) << sheet->errorLabel()->text().toStdString();
        EXPECT_FALSE(store->composerOpen());
    }

    std::vector<standin::Message> messages(const std::function<bool(const standin::Message&)>& which)
    {
        std::vector<standin::Message> found;
        service.withState([&](standin::State& state) {
            for (const auto& message : state.messages)
                if (message.channelId == classroom && which(message))
                    found.push_back(message);
        });
        return found;
    }

    std::vector<std::string> recipientsOf(const standin::Message& message)
    {
        std::vector<std::string> subs;
        for (const auto& delivery : message.deliveries)
            subs.push_back(delivery.subscriptionId);
        std::sort(subs.begin(), subs.end());
        return subs;
    }

    void setQuotaToUsed()
    {
        service.withState([&](standin::State& state) { state.channels[classroom].dailyQuota = 0; });
    }

    std::size_t requestCount(const char* method, const std::string& path)
    {
        return service.requestsTo(method, path).size();
    }

};

TEST_F(OperatorConsoleTest, ComposesANoticeAQuestionWithADeadlineAndAScheduledMessage)
{
    // A notice to everyone.
    ComposerSheet* sheet = openComposer();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->recipientsLabel()->text(),
              QStringLiteral("전체 %1명").arg(store->subscribers().size()));
    type(sheet->titleField(), QStringLiteral("소풍 안내"));
    type(sheet->bodyEditor(), QStringLiteral("내일은 소풍입니다.  "));
    shoot(sheet, "operator-composer");
    sendAndClose(sheet);
    const auto notices = messages([](const auto& m) { return m.title == std::optional<std::string>("소풍 안내"); });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].body, "내일은 소풍입니다.");
    EXPECT_EQ(notices[0].target, "broadcast");
    // The dashboard's recent list follows the reload behind the send.
    EXPECT_TRUE(waitFor([&] {
        const auto& items = store->dashboardPager()->items();
        return !items.empty() && items.front().title == std::optional<std::string>("소풍 안내");
    }));

    // A question answered by choosing, with the default deadline (tomorrow 18:00).
    sheet = openComposer();
    sheet->kindSegment()->setKind("ask");
    type(sheet->bodyEditor(), QStringLiteral("체험 학습 장소를 골라 주세요"));
    ASSERT_GE(sheet->choiceFields().size(), 2u);
    type(sheet->choiceFields()[0], QStringLiteral("과학관"));
    type(sheet->choiceFields()[1], QStringLiteral("미술관"));
    ASSERT_TRUE(sheet->deadlineToggle()->isChecked());
    const QDateTime deadline = sheet->deadlineEdit()->dateTime();
    EXPECT_EQ(deadline.time(), QTime(18, 0));
    EXPECT_EQ(deadline.date(), QDate::currentDate().addDays(1));
    shoot(sheet, "operator-composer-ask");
    sendAndClose(sheet);
    const auto asks = messages([](const auto& m) { return m.body == "체험 학습 장소를 골라 주세요"; });
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].kind, "ask");
    EXPECT_EQ(asks[0].choices, (std::vector<std::string>{"과학관", "미술관"}));
    ASSERT_TRUE(asks[0].expiresAt);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(asks[0].expiresAt->time_since_epoch()).count(),
              deadline.toSecsSinceEpoch());
    // The new question is the dashboard's open question.
    EXPECT_TRUE(waitFor([&] { return store->activeAskId() == asks[0].id; }));

    // A scheduled notice: nothing sent now, the schedule listed, the time in the toast.
    sheet = openComposer();
    type(sheet->bodyEditor(), QStringLiteral("내일 아침 8시 알림"));
    sheet->scheduleToggle()->click();
    ASSERT_TRUE(sheet->scheduleToggle()->isChecked());
    EXPECT_EQ(sheet->sendButton()->text(), QStringLiteral("예약하기"));
    EXPECT_EQ(sheet->scheduleEdit()->dateTime().time(), QTime(8, 0));
    sendAndClose(sheet);
    EXPECT_TRUE(messages([](const auto& m) { return m.body == "내일 아침 8시 알림"; }).empty());
    bool listed = false;
    service.withState([&](standin::State& state) {
        for (const auto& [id, scheduled] : state.scheduled)
            listed = listed || scheduled.sendBody.value("body", "") == "내일 아침 8시 알림";
    });
    EXPECT_TRUE(listed);
    // The store's list was reloaded before the sheet closed.
    EXPECT_TRUE(std::any_of(store->scheduled().begin(), store->scheduled().end(),
                            [](const auto& s) { return s.body == "내일 아침 8시 알림"; }));
    ASSERT_TRUE(store->toast());
    EXPECT_TRUE(store->toast()->ends_with("에 보냅니다")) << *store->toast();
}

TEST_F(OperatorConsoleTest, MembersChosenOnTheMembersScreenAreTheComposersRecipients)
{
    toolbar("toolbarMembers")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::members(); }));
    MembersView* members = pane->members();
    members->toggleSelecting();
    ASSERT_TRUE(waitFor([&] { return store->selecting(); }));
    std::vector<ConsoleSubscriber> chosen;
    for (const auto& member : store->subscribers())
        if (member.ownerDisplayName == std::optional<std::string>("하준 아빠") || chosen.size() < 1)
            chosen.push_back(member);
    ASSERT_EQ(chosen.size(), 2u);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        members->toggle(chosen[i]);
        ASSERT_TRUE(waitFor([&] { return store->selectedSubs().size() == i + 1; }));
        // The pane draws the store's selection back before the next click.
        ASSERT_TRUE(waitFor([&] { return members->sendButton()->isEnabled(); }));
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }
    // The selection bar is dark, whatever background the area around it paints with.
    QWidget* bar = members->findChild<QWidget*>(QStringLiteral("membersSelectionBar"));
    ASSERT_TRUE(bar && bar->isVisible());
    const QImage barImage = bar->grab().toImage();
    EXPECT_LT(qGray(barImage.pixel(barImage.width() / 2, 2)), 96);
    members->sendButton()->click();
    ComposerSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = composer()) && sheet->isVisible(); }));
    EXPECT_TRUE(sheet->recipientsLabel()->text().endsWith(QStringLiteral(" 외 1명")))
        << sheet->recipientsLabel()->text().toStdString();
    type(sheet->bodyEditor(), QStringLiteral("두 분께만 드리는 안내"));
    sendAndClose(sheet);
    const auto sent = messages([](const auto& m) { return m.body == "두 분께만 드리는 안내"; });
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> expected{chosen[0].subscriptionId, chosen[1].subscriptionId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recipientsOf(sent[0]), expected);
    // A successful send ends the selection, and the sheet's close forgot the prefill.
    EXPECT_FALSE(store->selecting());
    EXPECT_TRUE(store->selectedSubs().empty());
    EXPECT_FALSE(store->composerPrefill());
}

TEST_F(OperatorConsoleTest, ResponsesFilterDownloadAndRenotifyTheSilent)
{
    const std::string askId = *store->activeAskId();
    // A name a spreadsheet would run as a formula, and a member removed since the question went.
    std::string removedSub;
    service.withState([&](standin::State& state) {
        standin::Message* ask = state.message(askId);
        ASSERT_NE(ask, nullptr);
        ASSERT_GE(ask->deliveries.size(), 2u);
        state.subscriptions[ask->deliveries[0].subscriptionId].ownerDisplayName = "=HYPERLINK(\"http://evil\")";
        // A member who has not answered yet.
        ask->deliveries[1].reply.reset();
        // One more recipient who has not answered and whose subscription is gone since.
        removedSub = state.newId("sub");
        ask->deliveries.push_back(standin::Delivery::to(removedSub));
    });
    const std::size_t getsBefore = requestCount("GET", "/v1/console/messages/" + askId);
    ResponseDetailView* view = openQuestion();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->messageId(), askId);
    EXPECT_EQ(requestCount("GET", "/v1/console/messages/" + askId), getsBefore + 1); // one owner of the load
    const int everyone = view->recipientModel()->rowCount();
    shoot(pane, "operator-response");

    // The "미응답" filter lists those who have not answered, the removed member among them.
    view->applyFilter(std::string("none"));
    ASSERT_TRUE(waitFor([&] { return store->recipientFilter() == std::optional<std::string>("none") && !store->recipients().empty() && int(store->recipients().size()) < everyone; }));
    const std::vector<ConsoleRecipient> silent = store->recipients();
    EXPECT_TRUE(std::any_of(silent.begin(), silent.end(), [](const auto& r) { return !r.subscriptionId; }));
    ASSERT_TRUE(waitFor([&] { return view->recipientModel()->rowCount() == int(silent.size()); }));
    view->applyFilter(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return view->recipientModel()->rowCount() == everyone; }));

    // The CSV: saved where asked, formula cells written as text.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recipients.csv"));
    view->setSavePath([&](const QString&) { return path; });
    bool saved = false, done = false;
    QObject::connect(view, &ResponseDetailView::csvFinished, view, [&](bool ok) { done = true; saved = ok; });
    view->csvButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.contains("'=HYPERLINK(")) << csv.constData();
    EXPECT_FALSE(csv.contains(",=")) << csv.constData();
    EXPECT_FALSE(csv.contains("\n=")) << csv.constData();

    // Re-notify: the number in the heading, on the button and in the toast is those it goes to;
    // the removed member, silent too, is not counted.
    std::vector<std::string> reachable;
    for (const auto& r : silent)
        if (r.subscriptionId)
            reachable.push_back(*r.subscriptionId);
    std::sort(reachable.begin(), reachable.end());
    view->remindButton()->click();
    RemindSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = remindSheet()) && sheet->prefilled() && sheet->actionButton()->isVisible(); }));
    ASSERT_FALSE(reachable.empty());
    ASSERT_GT(silent.size(), reachable.size());
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("미응답 %1명에게 다시 알리기").arg(reachable.size()));
    EXPECT_EQ(sheet->actionButton()->text(), QStringLiteral("%1명에게 보내기").arg(reachable.size()));
    EXPECT_EQ(store->remindTargets().size(), reachable.size());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("다시 알려드립니다"));
    shoot(sheet, "operator-remind");

    // Over the day's quota the fixed text shows and the sheet stays.
    setQuotaToUsed();
    sheet->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->errorLabel()->isVisible(); }));
    EXPECT_EQ(sheet->errorLabel()->text(), QString::fromUtf8(ComposerRules::quotaText.data(), ComposerRules::quotaText.size()));
    EXPECT_TRUE(store->remindOpen());

    service.withState([&](standin::State& state) { state.channels[classroom].dailyQuota.reset(); });
    QPointer<RemindSheet> guard(sheet);
    sheet->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return !guard; }));
    EXPECT_FALSE(store->remindOpen());
    const auto reminders = messages([](const auto& m) { return m.title == std::optional<std::string>("다시 알려드립니다"); });
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].kind, "notify");
    EXPECT_EQ(recipientsOf(reminders[0]), reachable);
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(*store->toast(), "미응답 " + std::to_string(reachable.size()) + "명에게 다시 알렸습니다");

    // Back goes to the dashboard.
    toolbar("toolbarDashboard")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::dashboard() && pane->responseScreen() != view; }));
}

// A filter whose list fails to load shows no rows of the filter before under the new chip: the
// list empties, the screen says the load failed, and "다시 시도" loads the same filter again.
TEST_F(OperatorConsoleTest, AFailedFilterLoadEmptiesTheListAndOffersARetry)
{
    service.withState([&](standin::State& state) {
        standin::Message* ask = state.message(*store->activeAskId());
        ASSERT_NE(ask, nullptr);
        ask->deliveries[0].reply.reset(); // someone for "미응답" to list
    });
    ResponseDetailView* view = openQuestion();
    ASSERT_NE(view, nullptr);
    const std::string askId = view->messageId();
    ASSERT_GT(view->recipientModel()->rowCount(), 0);
    EXPECT_FALSE(view->recipientsFailedLine()->isVisible());

    service.failNext("GET", "/v1/console/messages/" + askId + "/recipients", 1,
                     standin::Response::error(500, "internal", "boom"));
    view->applyFilter(std::string("none"));
    ASSERT_TRUE(waitFor([&] { return store->recipientsError().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(store->recipientFilter(), std::optional<std::string>("none"));
    EXPECT_TRUE(store->recipients().empty());
    ASSERT_TRUE(waitFor([&] { return view->recipientModel()->rowCount() == 0; }));
    EXPECT_TRUE(view->recipientsFailedLine()->isVisible());
    EXPECT_FALSE(view->emptyLabel()->isVisible());
    shoot(pane, "operator-response-list-failed");

    view->recipientsRetryButton()->click();
    ASSERT_TRUE(waitFor([&] { return !store->recipientsError() && view->recipientModel()->rowCount() > 0; }));
    EXPECT_EQ(store->recipientFilter(), std::optional<std::string>("none"));
    EXPECT_FALSE(view->recipientsFailedLine()->isVisible());
}

// A send that finds the session gone says the log-in expired (not the service's words), signs
// out at once, and keeps what was written in the composer.
TEST_F(OperatorConsoleTest, ASendOnAnExpiredSessionSaysSoAndKeepsTheDraft)
{
    ComposerSheet* sheet = openComposer();
    ASSERT_NE(sheet, nullptr);
    type(sheet->titleField(), QStringLiteral("소풍 안내"));
    type(sheet->bodyEditor(), QStringLiteral("내일은 소풍입니다."));
    service.withState([&](standin::State& state) { state.sessions.clear(); });
    sheet->sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->errorLabel()->isVisible(); }));
    EXPECT_EQ(sheet->errorLabel()->text(), QString::fromUtf8(ConsoleTexts::sessionExpired));
    EXPECT_FALSE(hub->account()->loggedIn());
    EXPECT_TRUE(hub->account()->sessionExpired());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("소풍 안내"));
    EXPECT_EQ(sheet->bodyEditor()->toPlainText(), QStringLiteral("내일은 소풍입니다."));
}

// The channel's picture is made in the settings screen, under "채널 아바타": a symbol on a
// background, an uploaded picture or "기본으로", each saved with the form through the channel
// store; a file that is no picture says so and changes nothing.
TEST_F(OperatorConsoleTest, TheChannelAvatarIsMadeInTheSettingsScreenAndSavedWithTheForm)
{
    const auto serviceIcon = [&] {
        std::optional<std::string> icon;
        service.withState([&](standin::State& state) { icon = state.channels[classroom].icon; });
        return icon;
    };
    toolbar("toolbarSettings")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::settings(); }));
    SettingsView* settings = pane->settings();
    ASSERT_TRUE(waitFor([&] { return !settings->nameField()->text().isEmpty(); }));
    AvatarPickerSection* picker = settings->avatarPicker();
    ASSERT_TRUE(waitFor([&] { return picker->isVisible(); }));

    // A symbol on the chosen background.
    picker->findChild<QAbstractButton*>(QStringLiteral("swatch-blue"))->click();
    picker->findChild<QAbstractButton*>(QStringLiteral("symbol-star"))->click();
    ASSERT_TRUE(picker->icon());
    const QString star = *picker->icon();
    EXPECT_TRUE(star.startsWith(QStringLiteral("data:image/png;base64,")));
    settings->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return serviceIcon() == star.toStdString(); }));
    ASSERT_TRUE(waitFor([&] { return store->channel()->defaultIcon == star.toStdString(); }));
    // The save ends after the channel list is read again; until then the button stays off.
    ASSERT_TRUE(waitFor([&] { return settings->saveButton()->isEnabled(); }));

    // A file that is no picture: the error line, the icon as it was.
    const QString junk = folder.filePath(QStringLiteral("not-a-picture.png"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is text, not an image");
    }
    QCoro::waitFor(picker->uploadFile(junk));
    auto* error = picker->findChild<QLabel*>(QStringLiteral("uploadError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("이미지를 읽을 수 없거나 너무 큽니다."));
    EXPECT_EQ(picker->icon(), star);

    // An uploaded picture replaces it.
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(0x4f, 0x8c, 0xff));
    const QString photoPath = folder.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoPath));
    QCoro::waitFor(picker->uploadFile(photoPath));
    ASSERT_TRUE(picker->icon());
    EXPECT_NE(*picker->icon(), star);
    EXPECT_FALSE(error->isVisible());
    const QString uploaded = *picker->icon();
    settings->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return serviceIcon() == uploaded.toStdString(); }));
    shoot(pane, "operator-settings-avatar");

    // "기본으로": the default icon, sent as the empty text.
    ASSERT_TRUE(waitFor([&] { return store->channel()->defaultIcon == uploaded.toStdString(); }));
    ASSERT_TRUE(waitFor([&] { return settings->saveButton()->isEnabled(); }));
    picker->findChild<QPushButton*>(QStringLiteral("reset"))->click();
    EXPECT_FALSE(picker->icon());
    settings->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return serviceIcon() == std::string(); }));
}

// The form is filled from the channel's record each time it comes into view: a change typed and
// left unsaved is not there on the next visit.
TEST_F(OperatorConsoleTest, TheSettingsFormIsFilledAnewEachTimeItComesIntoView)
{
    toolbar("toolbarSettings")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::settings(); }));
    SettingsView* settings = pane->settings();
    ASSERT_TRUE(waitFor([&] { return !settings->nameField()->text().isEmpty(); }));
    const QString name = settings->nameField()->text();
    settings->nameField()->setText(QStringLiteral("저장하지 않은 이름"));
    settings->descriptionField()->setText(QStringLiteral("저장하지 않은 설명"));

    toolbar("toolbarMembers")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::members(); }));
    toolbar("toolbarSettings")->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::settings(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->nameField()->text(), name);
    EXPECT_EQ(settings->descriptionField()->text().toStdString(), store->channel()->description.value_or(""));
}

TEST_F(OperatorConsoleTest, AMembersThreadTakesAFollowUpAndStepsThroughTheThreadsWaitingForTheOperator)
{
    const std::string askId = *store->activeAskId();
    ResponseDetailView* view = openQuestion();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return rowWithThread(view).isValid(); }));
    const QModelIndex row = rowWithThread(view);
    const std::string sub = row.data(RecipientListModel::SubscriptionRole).toString().toStdString();
    const std::size_t threadGets = requestCount("GET", "/v1/console/messages/" + askId + "/thread");
    clickThreadButton(view, row);
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::thread(askId, sub); }));
    ThreadView* thread = nullptr;
    ASSERT_TRUE(waitFor([&] { return (thread = threadView()) && thread->shownTurns() > 0 && !store->threadLoading(); }));
    EXPECT_EQ(requestCount("GET", "/v1/console/messages/" + askId + "/thread"), threadGets + 1); // one owner
    shoot(pane, "operator-thread");

    // Several members' threads wait for the operator: the navigator steps to the next one, in
    // a new thread view that loads it once.
    const auto mine = store->mineThreadIds();
    ASSERT_GE(mine.size(), 2u);
    ASSERT_TRUE(waitFor([&] { return toolbar("mineNext") && toolbar("mineNext")->isEnabled(); }));
    const std::size_t getsBeforeStep = requestCount("GET", "/v1/console/messages/" + askId + "/thread");
    toolbar("mineNext")->click();
    ASSERT_TRUE(waitFor([&] {
        return store->screen().kind == ConsoleScreen::Kind::thread && store->screen().subscriptionId != sub;
    }));
    const std::string next = store->screen().subscriptionId;
    ASSERT_TRUE(waitFor([&] { return threadView() && threadView() != thread && threadView()->shownTurns() > 0; }));
    thread = threadView();
    EXPECT_EQ(requestCount("GET", "/v1/console/messages/" + askId + "/thread"), getsBeforeStep + 1);
    const int turns = thread->shownTurns();

    // Over the day's quota a follow-up shows the fixed text.
    setQuotaToUsed();
    type(thread->editor(), QStringLiteral("시간 괜찮으세요?"));
    thread->sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return !thread->sending() && thread->errorLabel()->isVisible(); }));
    EXPECT_EQ(thread->errorLabel()->text(), QString::fromUtf8(ComposerRules::quotaText.data(), ComposerRules::quotaText.size()));
    service.withState([&](standin::State& state) { state.channels[classroom].dailyQuota.reset(); });

    thread->sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return !thread->sending() && thread->shownTurns() == turns + 1; }));
    const auto followUps = messages([&](const auto& m) {
        return m.parentMessageId == std::optional<std::string>(askId) && m.body == "시간 괜찮으세요?";
    });
    ASSERT_EQ(followUps.size(), 1u);
    EXPECT_EQ(recipientsOf(followUps[0]), std::vector<std::string>{next});
    EXPECT_EQ(followUps[0].kind, "ask");
    EXPECT_TRUE(thread->editor()->toPlainText().isEmpty());
    // That thread no longer waits for the operator.
    ASSERT_TRUE(waitFor([&] {
        const auto waiting = store->mineThreadIds();
        return std::find(waiting.begin(), waiting.end(), next) == waiting.end();
    }));

    // "응답 현황" returns to the message's responses.
    pane->backButton()->click();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::response(askId) && responseView(); }));
}

TEST_F(OperatorConsoleTest, AnOperatorAlertClickOpensThatMessagesResponses)
{
    // An answered question of another message than the open one.
    std::string older;
    service.withState([&](standin::State& state) {
        for (const auto& message : state.messages)
            if (message.channelId == classroom && message.kind == "ask" && message.id != *store->activeAskId())
                older = message.id;
    });
    ASSERT_FALSE(older.empty());
    // The alert's click, first while another operated channel is on screen.
    std::string other;
    for (const auto& channel : hub->account()->channels())
        if (channel.id != classroom)
            other = channel.id;
    ASSERT_FALSE(other.empty());
    model->feed()->setSelection(SidebarItem::myChannel(other));
    model->feed()->handleSelectionChange();
    ASSERT_TRUE(waitFor([&] { return store->appId() == other && store->channel() && !store->loading(); }));
    QCoro::waitFor(model->openOperatorResponse(QString::fromStdString(classroom), QString::fromStdString(older)));
    model->feed()->handleSelectionChange();
    ASSERT_TRUE(waitFor([&] { return store->screen() == ConsoleScreen::response(older); }));
    EXPECT_FALSE(hub->pendingOperatorResponse());
    ResponseDetailView* view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = responseView()) && !view->loading() && store->responseDetail(); }));
    EXPECT_EQ(view->messageId(), older);
    EXPECT_EQ(store->responseDetail()->id, older);
    // Loaded once, by the screen: one recipient listing, one acknowledgement.
    ASSERT_TRUE(waitFor([&] { return requestCount("POST", "/v1/console/messages/" + older + "/responses/ack") == 1; }));
    EXPECT_EQ(requestCount("GET", "/v1/console/messages/" + older + "/recipients"), 1u);
}

TEST_F(OperatorConsoleTest, ComposerShowsTheQuotaTextOnBothSendPaths)
{
    setQuotaToUsed();
    for (bool scheduled : {false, true}) {
        ComposerSheet* sheet = openComposer();
        type(sheet->bodyEditor(), QStringLiteral("한도 넘는 알림"));
        if (scheduled)
            sheet->scheduleToggle()->click();
        sheet->sendButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sheet->sending() && sheet->errorLabel()->isVisible(); }));
        EXPECT_EQ(sheet->errorLabel()->text(),
                  QString::fromUtf8(ComposerRules::quotaText.data(), ComposerRules::quotaText.size()));
        EXPECT_TRUE(store->composerOpen());
        QPointer<ComposerSheet> guard(sheet);
        sheet->reject();
        ASSERT_TRUE(waitFor([&] { return !guard && !store->composerOpen(); }));
    }
}

// A channel of 5,000 members, half of whom have not answered its question.
class LargeOperatorConsoleTest : public OperatorConsoleTest {
protected:
    Seeded seed() override
    {
        service.seedLarge(5000, "demo1234");
        return {"large@pelimo.app", "전교생 알림"};
    }
};

TEST_F(LargeOperatorConsoleTest, ReNotifiesEveryMemberWhoHasNotAnsweredOverAllPages)
{
    const std::string askId = *store->activeAskId();
    std::set<std::string> silent;
    service.withState([&](standin::State& state) {
        for (const auto& delivery : state.message(askId)->deliveries)
            if (!delivery.reply)
                silent.insert(delivery.subscriptionId);
    });
    ASSERT_EQ(silent.size(), 2500u);
    auto* remind = pane->dashboard()->findChild<QPushButton*>(QStringLiteral("heroRemind"));
    ASSERT_NE(remind, nullptr);
    remind->click();
    RemindSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = remindSheet()) && sheet->prefilled() && sheet->actionButton()->isVisible(); }));
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("미응답 2500명에게 다시 알리기"));
    EXPECT_EQ(sheet->actionButton()->text(), QStringLiteral("2500명에게 보내기"));
    QPointer<RemindSheet> guard(sheet);
    sheet->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return !guard; }));
    const auto reminders = messages([](const auto& m) { return m.title == std::optional<std::string>("다시 알려드립니다"); });
    ASSERT_EQ(reminders.size(), 1u);
    const auto sent = recipientsOf(reminders[0]);
    EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()), silent);
}

} // namespace
} // namespace pelimo
