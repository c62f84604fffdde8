#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/pairing/DeviceManageView.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/model/ExternalIDEditorModel.h"
#include "app/settings/ChannelIdentifierSheet.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/LoginItems.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/model/BootstrappedModel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pelimo {
namespace {

using testing::waitFor;

// The application's one visible message box, if any.
QMessageBox* openMessageBox(const char* name)
{
    // Matches on objectName as well as visibility, so a box from another flow, or one already
    // closed, is not picked up; nullptr lets callers assert that none is shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->objectName() == QLatin1String(name))
            return box;
    return nullptr;
}

// Finds a button by its shown text; nullptr when none has that text or the match is not a
// QPushButton.
QPushButton* buttonOf(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// True when every non-empty label in the tree uses Qt::PlainText; empty labels pass whatever their
// format.
bool allPlainText(QWidget* widget)
{
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (label->textFormat() != Qt::PlainText && !label->text().isEmpty())
            return false;
    return true;
}

class SettingsWindowTest : public testing::BootstrappedModel {
protected:
    void SetUp() override
    {
        // Stops SetUp if bootstrapping failed, so no test runs on a half-built model.
        ASSERT_NO_FATAL_FAILURE(bootstrapModel());
        // Parented to the model, which deletes it; the fixture keeps a raw pointer to check its
        // device list.
        pairing = new DevicePairingStore(model->api(), model->pool(), DevicePairingTiming(), model.get());
    }

    // Without login items the window leaves out the autostart section. present() runs before
    // returning, so each test starts with a shown window.
    std::unique_ptr<SettingsWindow> makeWindow(LoginItemController* loginItems = nullptr)
    {
        SettingsWindow::Parts parts;
        parts.model = model.get();
        parts.pairing = pairing;
        parts.loginItems = loginItems;
        auto window = std::make_unique<SettingsWindow>(parts);
        window->present();
        return window;
    }

    DevicePairingStore* pairing = nullptr;
};

TEST_F(SettingsWindowTest, ShowsTheSectionsFromTheModel)
{
    auto window = makeWindow();
    // The subscription list arrives asynchronously, so the test waits for its one row before
    // reading the labels filled from the fixture's seed.
    ASSERT_TRUE(waitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("subscriptionRow")).size() == 1; }));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("channelName"))->text(), QStringLiteral("테스트 학급"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("externalIdValue"))->text(), QStringLiteral("없음"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("hostName"))->text(), QStringLiteral("교무실 PC"));
    // The notification state arrives separately, so it gets its own wait.
    ASSERT_TRUE(waitFor([&] { return window->findChild<QLabel*>(QStringLiteral("notificationOn")) != nullptr; }));
    // A fixed 460×600 size, which is the width the long-name test must fit into.
    EXPECT_EQ(window->size(), QSize(460, 600));
    EXPECT_TRUE(allPlainText(window.get()));
    // Without a way to change the start at login, the section is left out.
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("autostartToggle")));
}

// A channel with a long name, description and identifier: they are cut with "…" (the whole text
// kept), and "해지", "변경" and "기기 관리…" stay in sight in the fixed-width window.
TEST_F(SettingsWindowTest, LongNamesGiveWayToTheButtons)
{
    const QString longName = QStringLiteral("한빛초등학교 3학년 2반 학부모 모임 · 방과후 교실 · 현장 체험 학습 안내 채널");
    standin::Channel club;
    club.name = longName.toStdString();
    club.description = "별과 행성을 보는 모임, 매주 금요일 저녁 7시 옥상 천문대에서 만납니다";
    club.externalIdMode = "optional";
    // A second channel in optional identifier mode, whose subscription carries a long member
    // identifier.
    club = stand.service.addChannel(club);
    std::string device;
    // Takes the id the loop reaches last in the device map; subscribing that device adds the
    // second row the test waits for.
    stand.service.withState([&](standin::State& state) {
        for (const auto& [id, d] : state.devices)
            device = id;
    });
    stand.service.subscribe(device, club.id, "very.long.member.identifier.for.the.club@school.example.kr");
    auto window = makeWindow();
    ASSERT_TRUE(waitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("subscriptionRow")).size() == 2; }));
    // A short wait lets the layout settle after the second row appears, before any geometry is
    // read.
    QTest::qWait(30);
    auto* body = window->findChild<QWidget*>(QStringLiteral("settingsBody"));
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_TRUE(body && scroll);
    // No horizontal overflow: the body is no wider than the scroll area's viewport.
    EXPECT_LE(body->width(), scroll->viewport()->width());
    const QRect view(QPoint(0, 0), scroll->viewport()->size());
    for (const char* name : {"unsubscribeButton", "identifierButton", "deviceManageButton"})
        for (QWidget* button : window->findChildren<QWidget*>(QString::fromLatin1(name))) {
            // Each button's rectangle, in viewport coordinates, must lie within the viewport and
            // be no narrower than its size hint, so the long texts shrink instead of the buttons.
            const QRect place(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            EXPECT_GE(place.left(), 0) << name;
            EXPECT_LE(place.right(), view.right()) << name;
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        }
    bool found = false;
    // The label still holds the whole name, so it is found by exact text; only its right edge is
    // checked against the body.
    for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("channelName")))
        if (label->text() == longName) {
            found = true;
            EXPECT_LE(label->mapTo(body, QPoint(label->width(), 0)).x(), body->width());
        }
    EXPECT_TRUE(found);
}

TEST_F(SettingsWindowTest, AutostartWritesAndRemovesTheEntry)
{
    // XDG_CONFIG_HOME points at a temporary directory, so userAutostartDirectory and the entry
    // land there; the old value is put back at the end, or unset when there was none.
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    LoginItems items(userAutostartDirectory(), std::filesystem::path("/usr/bin/true"));
    const auto entry = std::filesystem::path(config.path().toStdString()) / "autostart" / "com.pelimo.mac.Launcher.desktop";

    auto window = makeWindow(&items.controller());
    auto* toggle = window->findChild<QCheckBox*>(QStringLiteral("autostartToggle"));
    ASSERT_TRUE(toggle);
    // A fresh directory has no entry, so the toggle starts off; each click writes or deletes the
    // desktop file at once, as the immediate exists checks show.
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(toggle->isChecked());

    // An entry written elsewhere shows when the window is shown again.
    items.controller().setEnabled(true);
    window->hide();
    window->present();
    EXPECT_TRUE(toggle->isChecked());
    items.controller().setEnabled(false);

    // Without the launcher the change is refused: the alert says why, the toggle springs back.
    LoginItems broken(userAutostartDirectory(), std::nullopt);
    auto other = makeWindow(&broken.controller());
    auto* brokenToggle = other->findChild<QCheckBox*>(QStringLiteral("autostartToggle"));
    brokenToggle->click();
    QMessageBox* alert = openMessageBox("loginItemError");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("자동 실행을 바꾸지 못했습니다."));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("자동 시작 도우미 프로그램(pelimo-launcher)을 찾을 수 없습니다."));
    EXPECT_FALSE(brokenToggle->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));
    alert->reject();

    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

TEST_F(SettingsWindowTest, ThemeAndIdentifierAreStoredAsChosen)
{
    auto window = makeWindow();
    // Buttons are named by index: theme-0 is the system choice and theme-2 dark; fresh defaults
    // select system.
    auto* dark = window->findChild<QPushButton*>(QStringLiteral("theme-2"));
    auto* system = window->findChild<QPushButton*>(QStringLiteral("theme-0"));
    EXPECT_TRUE(system->isChecked());
    dark->click();
    EXPECT_EQ(defaults.string("themeMode"), "dark");
    // The dark choice is applied to the application palette at once, dropping the window colour's
    // lightness below 100.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    system->click();
    EXPECT_EQ(defaults.string("themeMode"), "system");

    // An unknown stored value selects nothing.
    defaults.setString("themeMode", "sepia");
    // Presenting again rereads the stored mode; "sepia" matches no button, so neither is checked.
    window->hide();
    window->present();
    EXPECT_FALSE(dark->isChecked() || system->isChecked());

    auto* identifier = window->findChild<QLineEdit*>(QStringLiteral("myExternalID"));
    identifier->setFocus();
    // Each keystroke saves the field as typed, with leading and trailing spaces kept; the trim
    // happens only when the identifier is sent.
    QTest::keyClicks(identifier, QStringLiteral("  parent@example.com "));
    EXPECT_EQ(defaults.string("myExternalID"), "  parent@example.com ");
    // After clear(), a typed key and its erasure empty the field through typing, and the stored
    // value follows to the empty string.
    identifier->clear();
    QTest::keyClick(identifier, Qt::Key_A);
    QTest::keyClick(identifier, Qt::Key_Backspace);
    EXPECT_EQ(defaults.string("myExternalID"), "");
}

TEST_F(SettingsWindowTest, UnsubscribingAfterConfirmationAndItsFailure)
{
    auto window = makeWindow();
    ASSERT_TRUE(waitFor([&] { return window->findChild<QPushButton*>(QStringLiteral("unsubscribeButton")) != nullptr; }));

    // A failure: the alert shows the model's text; the row stays.
    const std::string subscriptionId = model->overview()->subscriptions().front().subscriptionId;
    // One failing DELETE whose message carries markup; the alert shows the window's own texts
    // instead of it.
    stand.service.failNext("DELETE", "/v1/subscriptions/" + subscriptionId, 1,
                           standin::Response::error(500, "server_error", "<b>down</b>"));
    window->findChild<QPushButton*>(QStringLiteral("unsubscribeButton"))->click();
    QMessageBox* confirmation = openMessageBox("unsubscribeConfirmation");
    ASSERT_TRUE(confirmation);
    // The confirmation names the channel, in plain text, before anything is sent.
    EXPECT_EQ(confirmation->informativeText(), QStringLiteral("테스트 학급의 알림을 더 이상 받지 않습니다."));
    EXPECT_TRUE(allPlainText(confirmation));
    buttonOf(confirmation, QStringLiteral("해지"))->click();
    ASSERT_TRUE(waitFor([&] { return openMessageBox("unsubscribeError") != nullptr; }));
    QMessageBox* failure = openMessageBox("unsubscribeError");
    EXPECT_EQ(failure->text(), QStringLiteral("구독을 취소하지 못했습니다."));
    EXPECT_EQ(failure->informativeText(), QStringLiteral("연결을 확인한 뒤 다시 시도해 주십시오."));
    // Dismissing the error alert clears the feed's error, and the subscription is still listed.
    failure->reject();
    EXPECT_FALSE(model->feed()->unsubscribeError());
    EXPECT_EQ(model->overview()->subscriptions().size(), 1u);

    // Cancelled: nothing is sent.
    stand.service.clearRequests();
    window->findChild<QPushButton*>(QStringLiteral("unsubscribeButton"))->click();
    buttonOf(openMessageBox("unsubscribeConfirmation"), QStringLiteral("취소"))->click();
    QTest::qWait(50);
    EXPECT_TRUE(stand.service.requestsTo("DELETE", "/v1/subscriptions/" + subscriptionId).empty());

    // Confirmed: the row goes.
    window->findChild<QPushButton*>(QStringLiteral("unsubscribeButton"))->click();
    buttonOf(openMessageBox("unsubscribeConfirmation"), QStringLiteral("해지"))->click();
    // Once the DELETE succeeds the list is empty, and the empty-state label takes the row's place.
    ASSERT_TRUE(waitFor([&] { return window->findChild<QLabel*>(QStringLiteral("noSubscriptions")) != nullptr; }));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("noSubscriptions"))->text(), QStringLiteral("아직 구독한 채널이 없습니다."));
}

TEST_F(SettingsWindowTest, AnUnsubscribeErrorFromBeforeIsNotShownAgain)
{
    // The failure happens before any window exists; creating the window clears the stale error at
    // once, and 50 ms later still no alert has been raised for it.
    const std::string subscriptionId = model->overview()->subscriptions().front().subscriptionId;
    stand.service.failNext("DELETE", "/v1/subscriptions/" + subscriptionId, 1, standin::Response::error(500, "x", "y"));
    QCoro::waitFor(model->feed()->unsubscribe(model->overview()->subscriptions().front()));
    ASSERT_TRUE(model->feed()->unsubscribeError());
    auto window = makeWindow();
    EXPECT_FALSE(model->feed()->unsubscribeError());
    QTest::qWait(50);
    EXPECT_FALSE(openMessageBox("unsubscribeError"));
}

TEST_F(SettingsWindowTest, DeviceManagementOpensFromItsButtonAndClearsTheFlagOnClose)
{
    auto window = makeWindow();
    window->findChild<QPushButton*>(QStringLiteral("deviceManageButton"))->click();
    // The button sets the model's flag, and the window shows the sheet in response; the sheet has
    // its own fixed 460×460 size.
    EXPECT_TRUE(model->deviceManageOpen());
    ASSERT_TRUE(window->deviceManage());
    DeviceManageView* sheet = window->deviceManage();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->size(), QSize(460, 460));
    // Only this device: the empty state, no row.
    ASSERT_TRUE(waitFor([&] { return pairing->devices().size() == 1; }));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("emptyState")));
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("deviceRow")));
    // Closing through the sheet's own button clears the model's flag as well.
    sheet->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(model->deviceManageOpen());
}

TEST_F(SettingsWindowTest, TheIssuerRequestOfTheModelIsConsumedOnceAfterTheListLoaded)
{
    // The next device-list request is delayed 200 ms and then fails, so the sheet opens while the
    // list is still pending.
    stand.service.delayNext("GET", "/v1/identity/devices", 1, std::chrono::milliseconds(200));
    stand.service.failNext("GET", "/v1/identity/devices", 1, standin::Response::error(500, "x", "y"));
    // Set before the window exists; the sheet consumes it only after the list request has
    // finished.
    model->setDeviceIssueOpenOnAppear(true);
    auto window = makeWindow();
    model->setDeviceManageOpen(true);
    DeviceManageView* sheet = window->deviceManage();
    ASSERT_TRUE(sheet);
    // While the list is loading, the issuer sheet is held back.
    EXPECT_FALSE(sheet->issuerSheet());
    // Also when the list failed to load.
    ASSERT_TRUE(waitFor([&] { return sheet->issuerSheet() != nullptr; }));
    // The flag is reset once the issuer has opened, and the list failure still shows in its error
    // label.
    EXPECT_FALSE(model->deviceIssueOpenOnAppear());
    EXPECT_TRUE(pairing->listError());
    auto* error = sheet->findChild<QLabel*>(QStringLiteral("listError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("요청을 처리하지 못했습니다. 잠시 후 다시 시도해 주십시오."));
    sheet->issuerSheet()->reject();
}

TEST_F(SettingsWindowTest, TheChannelIdentifierIsCheckedTrimmedAndSent)
{
    // An untrimmed default, to show that the sheet prefills it verbatim.
    defaults.setString("myExternalID", "  parent@example.com ");
    auto window = makeWindow();
    ASSERT_TRUE(waitFor([&] { return window->findChild<QPushButton*>(QStringLiteral("identifierButton")) != nullptr; }));
    auto* open = window->findChild<QPushButton*>(QStringLiteral("identifierButton"));
    // With no identifier yet the button reads 연결; after a successful save it reads 변경.
    EXPECT_EQ(open->text(), QStringLiteral("연결"));
    open->click();
    ChannelIdentifierSheet* sheet = window->identifierSheet();
    ASSERT_TRUE(sheet);
    // Prefilled with the default as stored.
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("  parent@example.com "));

    // Blank, or longer than 128 characters: the sheet stays and nothing is sent. (The model's own
    // syncs go on meanwhile; only the identifier's request counts.)
    const std::string identifierPath =
        "/v1/subscriptions/" + model->overview()->subscriptions().front().subscriptionId + "/external";
    stand.service.clearRequests();
    // Whitespace only counts as blank, and 129 characters is one over the 128 limit; each case
    // keeps the sheet open with its own message.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral(" \t "), QStringLiteral("아이디를 입력하세요.")},
        {QString(129, QLatin1Char('a')), QStringLiteral("아이디는 128자 이하로 입력하세요.")},
    };
    for (const auto& [typed, problem] : refused) {
        sheet->field()->setText(typed);
        sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("identifierProblem"))->text(), problem);
    }
    // Only PUTs to this subscription's external path are counted, because the model's other syncs
    // continue.
    EXPECT_TRUE(stand.service.requestsTo("PUT", identifierPath).empty());

    // A pasted identifier with a line break: sent without it, and the row shows it.
    sheet->field()->setText(QStringLiteral(" 2024-17\n"));
    sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitFor([&] {
        auto* value = window->findChild<QLabel*>(QStringLiteral("externalIdValue"));
        return value && value->text() == QStringLiteral("2024-17");
    }));
    const auto puts = stand.service.requestsTo("PUT", identifierPath);
    // Exactly one PUT, because the two refused attempts sent nothing.
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts.front().json()["external_id"], "2024-17");
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("identifierButton"))->text(), QStringLiteral("변경"));
}

class IdentifierAlertTest : public SettingsWindowTest {
protected:
    // Another member of the channel already uses the identifier; the channel's mode decides.
    void takenIn(const std::string& mode)
    {
        stand.service.withState([&](standin::State& state) { state.channels.at(stand.channel.id).externalIdMode = mode; });
        const auto other = stand.service.addDevice("ios");
        stand.service.subscribe(other.id, stand.channel.id, std::string("taken@example.com"));
    }

    void submitTaken(SettingsWindow& window)
    {
        // Waits for the row's button, opens the identifier sheet, submits the taken id and waits
        // for the duplicate alert.
        ASSERT_TRUE(waitFor([&] { return window.findChild<QPushButton*>(QStringLiteral("identifierButton")) != nullptr; }));
        window.findChild<QPushButton*>(QStringLiteral("identifierButton"))->click();
        window.identifierSheet()->field()->setText(QStringLiteral("taken@example.com"));
        window.identifierSheet()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        ASSERT_TRUE(waitFor([&] { return window.identifierAlert() != nullptr; }));
    }

    QPushButton* alertButton(SettingsWindow& window, const char* name)
    {
        // Alert buttons are looked up by objectName; nullptr means the alert no longer offers that
        // action.
        return window.identifierAlert()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

TEST_F(IdentifierAlertTest, ADuplicateInAnOptionalChannelCanBeConfirmed)
{
    // In optional mode the alert lets the member go on, and acting saves the id and closes the
    // alert.
    takenIn("optional");
    auto window = makeWindow();
    submitTaken(*window);
    EXPECT_EQ(window->identifierAlert()->text(), QStringLiteral("이미 등록된 아이디입니다"));
    EXPECT_EQ(window->identifierAlert()->informativeText(), QStringLiteral("본인의 다른 기기라면 계속하세요."));
    alertButton(*window, "identifierAct")->click();
    ASSERT_TRUE(waitFor([&] {
        auto* value = window->findChild<QLabel*>(QStringLiteral("externalIdValue"));
        return value && value->text() == QStringLiteral("taken@example.com");
    }));
    EXPECT_FALSE(window->identifierAlert());
}

TEST_F(IdentifierAlertTest, ARequiredChannelOffersTheReleaseAndSaysWhenItFailed)
{
    // In required mode the action sends a release request instead of saving.
    takenIn("required");
    auto window = makeWindow();
    submitTaken(*window);
    EXPECT_EQ(window->identifierAlert()->informativeText(),
              QStringLiteral("이전 기기에서 구독을 해지하거나, 운영자에게 해제를 요청하십시오."));

    // The request does not get through: the alert says so and offers it again.
    stand.service.failNext("POST", "/v1/external-release-requests", 1, standin::Response::error(500, "x", "y"));
    alertButton(*window, "identifierAct")->click();
    ASSERT_TRUE(waitFor([&] {
        return window->identifierAlert() && window->identifierAlert()->informativeText().contains(QStringLiteral("보내지 못했습니다"));
    }));
    ASSERT_TRUE(alertButton(*window, "identifierAct"));

    // The retry succeeds: the alert confirms the request and drops the action, leaving only
    // dismiss.
    alertButton(*window, "identifierAct")->click();
    ASSERT_TRUE(waitFor([&] {
        return window->identifierAlert() &&
               window->identifierAlert()->informativeText() == QStringLiteral("요청을 보냈습니다. 승인되면 자동으로 연결됩니다.");
    }));
    EXPECT_FALSE(alertButton(*window, "identifierAct"));
    alertButton(*window, "identifierDismiss")->click();
    // Dismissing returns the editor model to its idle step.
    EXPECT_EQ(model->idEditor().step(), ExternalIDStep::idle());
}

TEST_F(IdentifierAlertTest, AnErrorShowsTheServicesWordsAsPlainText)
{
    const std::string subscriptionId = model->overview()->subscriptions().front().subscriptionId;
    // A 400 whose message carries markup; the alert is titled 내 아이디, and every label is plain
    // text, so the tags are shown as characters, not rendered.
    stand.service.failNext("PUT", "/v1/subscriptions/" + subscriptionId + "/external", 1,
                           standin::Response::error(400, "invalid", "<b>형식</b>이 맞지 않습니다."));
    auto window = makeWindow();
    ASSERT_TRUE(waitFor([&] { return window->findChild<QPushButton*>(QStringLiteral("identifierButton")) != nullptr; }));
    window->findChild<QPushButton*>(QStringLiteral("identifierButton"))->click();
    window->identifierSheet()->field()->setText(QStringLiteral("x"));
    window->identifierSheet()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitFor([&] { return window->identifierAlert() != nullptr; }));
    EXPECT_EQ(window->identifierAlert()->text(), QStringLiteral("내 아이디"));
    EXPECT_TRUE(allPlainText(window->identifierAlert()));
    alertButton(*window, "identifierDismiss")->click();
    EXPECT_EQ(model->idEditor().step(), ExternalIDStep::idle());
}

} // namespace
} // namespace pelimo
