// The settings window and the pairing sheets as a user meets them, against the stand-in service
// with a second device driven over HTTP; each state is written to a PNG file.

#include "app/inbox/InboxOverview.h"
#include "app/pairing/DeviceManageView.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/settings/ChannelIdentifierSheet.h"
#include "app/settings/SettingsWindow.h"
#include "app/subscriptions/AddCodeDialog.h"
#include "app/shell/LoginItems.h"
#include "app/style/Theme.h"
#include "tests/app/model/BootstrappedModel.h"
#include "tests/app/pairing/PairingFixture.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCoroTask>
#include <QMessageBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::waitFor;

QString outputDir()
{
    const QString path = testing::screenshotFolder();
    QDir().mkpath(path);
    return path;
}

// Writes the picture ("@2x" in its name at scale 2); every window is on the screen, and a sheet's
// buttons can be pressed. The same again in the dark palette, as "-dark".
void save(QWidget* widget, const char* name)
{
    // A short wait lets queued layout and paint events run, so the grab shows the settled widget
    // rather than a half-laid-out one.
    QTest::qWait(80);
    QString file = QLatin1String(name);
    if (widget->devicePixelRatioF() > 1.5)
        file.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    // A failed save returns from this helper at once, so the dark shot is never taken and the
    // palette stays light.
    ASSERT_TRUE(widget->grab().toImage().save(outputDir() + QLatin1Char('/') + file));
    testing::expectWindowsOnScreen(name);
    // Only top-level widgets get the button check. The scroll body in TheWindowInBothThemes is a
    // child widget, so it skips this check and is only written to file.
    if (widget->isWindow())
        testing::expectButtonsInside(widget, name);
    // The same widget is grabbed again after the palette switch. The shorter wait gives the
    // restyle time to repaint.
    Theme::apply(ThemeMode::dark);
    QTest::qWait(40);
    file.replace(QStringLiteral(".png"), QStringLiteral("-dark.png"));
    ASSERT_TRUE(widget->grab().toImage().save(outputDir() + QLatin1Char('/') + file));
    // Putting the light palette back means every later save, and every later test, starts from
    // light.
    Theme::apply(ThemeMode::light);
}

class SettingsScreens : public testing::BootstrappedModel {
protected:
    void SetUp() override
    {
        // The extra channel is added before bootstrapModel, so the model's first load already sees
        // it.
        standin::Channel science;
        science.name = "과학 동아리";
        science.description = "별과 행성을 보는 모임";
        science.externalIdMode = "optional";
        stand.service.addChannel(science);
        ASSERT_NO_FATAL_FAILURE(bootstrapModel());
        // This device's service record is picked out by its name. If no device matches, self stays
        // default-constructed, and the subscription made later in
        // ChannelIdentifierSheetAndUnsubscribing uses its id.
        stand.service.withState([&](standin::State& state) {
            for (auto& [id, device] : state.devices)
                if (device.name == "교무실 PC")
                    self = device;
        });
        pairing = new DevicePairingStore(model->api(), model->pool(), testing::TwoDevices::fast(), model.get());
        // The name holds markup on purpose, so the sheets can be checked to show it as literal
        // text rather than rendered bold.
        other = stand.service.addDevice("ios", "<b>민지</b>의 iPhone");
        // otherApi acts as the other device, using the same HTTP calls that device would make:
        // submit, create, approve or reject a pairing.
        otherApi = testing::clientFor(stand.service, other);
        SettingsWindow::Parts parts{model.get(), pairing, &loginItems.controller(), nullptr};
        window = std::make_unique<SettingsWindow>(parts);
        window->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The returned sheet is returned whether or not the device list loaded in time, because the
    // result of the wait is not checked here.
    DeviceManageView* openManage()
    {
        window->findChild<QPushButton*>(QStringLiteral("deviceManageButton"))->click();
        DeviceManageView* sheet = window->deviceManage();
        waitFor([&] { return !pairing->devices().empty(); });
        return sheet;
    }

    standin::Device self;
    standin::Device other;
    std::shared_ptr<APIClient> otherApi;
    DevicePairingStore* pairing = nullptr;
    QTemporaryDir autostart;
    // autostart is declared before loginItems, so the temporary folder exists by the time its path
    // is read here. Entries go there instead of the user's real autostart folder.
    LoginItems loginItems{std::filesystem::path(autostart.path().toStdString()), std::filesystem::path("/usr/bin/true")};
    // window is declared last, so it is destroyed first, before the login items and the temporary
    // folder it refers to.
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsScreens, TheWindowInBothThemes)
{
    // The window counts as ready only once both subscription rows are built. A shot taken earlier
    // would catch the list still loading.
    ASSERT_TRUE(waitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("subscriptionRow")).size() == 2; }));
    save(window.get(), "settings-window.png");
    // The whole form, as the scroll area shows it piece by piece.
    auto* body = window->findChild<QWidget*>(QStringLiteral("settingsBody"));
    save(body, "settings-form.png");
}

TEST_F(SettingsScreens, IssuingApprovingAndRejecting)
{
    DeviceManageView* manage = openManage();
    ASSERT_TRUE(manage);
    save(manage, "device-manage-empty.png");

    manage->findChild<QPushButton*>(QStringLiteral("addDeviceButton"))->click();
    DevicePairIssuerSheet* issuer = manage->issuerSheet();
    ASSERT_TRUE(issuer);
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::waiting; }));
    // The countdown label is filled in after the waiting phase starts, so it gets its own wait.
    ASSERT_TRUE(waitFor([&] { return issuer->countdownText().contains(QStringLiteral("뒤 만료됩니다")); }));
    EXPECT_TRUE(issuer->findChild<QLabel*>(QStringLiteral("pairingQR")));
    save(issuer, "issuer-waiting.png");

    // The other device submits; its name is shown as the text it sent, never as markup.
    const std::string code = pairing->issuer().code;
    // A code can move to reviewing only after another device submits it. Here the other client
    // does that through the service.
    otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::reviewing; }));
    auto* question = issuer->findChild<QLabel*>(QStringLiteral("approvalQuestion"));
    ASSERT_TRUE(question);
    // PlainText makes sure the tags sent in the other device's name appear as typed.
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_EQ(question->text(), QStringLiteral("‘<b>민지</b>의 iPhone’ 기기를 연결할까요?"));
    EXPECT_EQ(issuer->findChild<QLabel*>(QStringLiteral("joinerPlatform"))->text(), QStringLiteral("iPhone 기기"));
    save(issuer, "issuer-reviewing.png");

    // Return does not approve: it refuses.
    issuer->activateWindow();
    // Return is pressed while the sheet is reviewing. The rejection that follows shows that the
    // sheet's default action refuses the device rather than approving it.
    QTest::keyClick(issuer, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::failed; }));
    EXPECT_EQ(pairing->issuer().message, "연결을 거절했습니다.");
    // The service side has to agree: the pairing is recorded as rejected, not just shown that way
    // locally.
    EXPECT_EQ(otherApi->fetchDevicePairing(code).status, "rejected");
    save(issuer, "issuer-rejected.png");
    issuer->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    ASSERT_TRUE(waitFor([&] { return !manage->issuerSheet(); }));

    // Again, approved this time: the list shows both devices.
    manage->findChild<QPushButton*>(QStringLiteral("addDeviceButton"))->click();
    issuer = manage->issuerSheet();
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::waiting; }));
    otherApi->submitDevicePairing(pairing->issuer().code);
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::reviewing; }));
    issuer->findChild<QPushButton*>(QStringLiteral("approveButton"))->click();
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::approved; }));
    save(issuer, "issuer-approved.png");
    issuer->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    // After approval the list holds two rows, this device and the other one, and every name label
    // is plain text.
    ASSERT_TRUE(waitFor([&] { return manage->findChildren<QWidget*>(QStringLiteral("deviceRow")).size() == 2; }));
    for (QLabel* name : manage->findChildren<QLabel*>(QStringLiteral("deviceName")))
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
    save(manage, "device-manage.png");

    // Closing the sheet while its code waits withdraws the code.
    manage->findChild<QPushButton*>(QStringLiteral("addDeviceButton"))->click();
    issuer = manage->issuerSheet();
    ASSERT_TRUE(waitFor([&] { return pairing->issuer().kind == IssuerPhase::Kind::waiting; }));
    const std::string withdrawn = pairing->issuer().code;
    issuer->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    // Closing resets the local phase to issuing at once. The service learns of the cancellation
    // asynchronously, which is why the check below polls.
    EXPECT_EQ(pairing->issuer(), IssuerPhase::issuing());
    ASSERT_TRUE(waitFor([&] {
        std::string status;
        stand.service.withState([&](standin::State& state) { status = state.devicePairings.at(withdrawn).status; });
        return status == "cancelled";
    }));
}

TEST_F(SettingsScreens, JoiningAnotherDevicesCode)
{
    DeviceManageView* manage = openManage();
    manage->findChild<QPushButton*>(QStringLiteral("joinButton"))->click();
    DevicePairJoinerSheet* joiner = manage->joinerSheet();
    ASSERT_TRUE(joiner);
    auto* submit = joiner->findChild<QPushButton*>(QStringLiteral("submitButton"));
    EXPECT_FALSE(submit->isEnabled());
    QLineEdit* field = joiner->codeField();
    field->setFocus();
    // Worked example: "ab-12 cd34" is uppercased and the hyphen and space are dropped, giving
    // AB12CD34. The field keeps only the first six characters, AB12CD, and the submit button turns
    // on.
    QTest::keyClicks(field, QStringLiteral("ab-12 cd34"));
    EXPECT_EQ(field->text(), QStringLiteral("AB12CD"));
    EXPECT_TRUE(submit->isEnabled());
    save(joiner, "joiner-entering.png");
    // A Hangul syllable leaves the field as it was.
    field->insert(QStringLiteral("가"));
    EXPECT_EQ(field->text(), QStringLiteral("AB12CD"));

    // The other device's code; it rejects.
    const auto session = otherApi->createDevicePairing();
    // setText bypasses typing. It fills the field with a real six-character code issued by the
    // other device.
    field->setText(QString::fromStdString(session.code));
    joiner->findChild<QPushButton*>(QStringLiteral("submitButton"))->click();
    ASSERT_TRUE(waitFor([&] { return pairing->joiner().kind == JoinerPhase::Kind::waiting; }));
    save(joiner, "joiner-waiting.png");
    // The refusal comes from the issuing side, the other device, while this sheet waits.
    otherApi->rejectDevicePairing(session.code);
    ASSERT_TRUE(waitFor([&] { return pairing->joiner().kind == JoinerPhase::Kind::rejected; }));
    save(joiner, "joiner-rejected.png");

    // "다시 입력": an empty field in the same sheet. A wrong code: the service's refusal.
    joiner->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
    ASSERT_TRUE(joiner->codeField());
    EXPECT_TRUE(joiner->codeField()->text().isEmpty());
    // ZZZZZZ has the right shape but matches no pairing, so the failure comes from the service's
    // answer, not from the field's input rules.
    QTest::keyClicks(joiner->codeField(), QStringLiteral("ZZZZZZ"));
    joiner->findChild<QPushButton*>(QStringLiteral("submitButton"))->click();
    ASSERT_TRUE(waitFor([&] { return pairing->joiner().kind == JoinerPhase::Kind::failed; }));
    save(joiner, "joiner-failed.png");
    joiner->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    // Closing from the failed state resets the joiner to entering, so the next sheet starts fresh.
    EXPECT_EQ(pairing->joiner(), JoinerPhase::entering());

    // Approved by the other device.
    manage->findChild<QPushButton*>(QStringLiteral("joinButton"))->click();
    joiner = manage->joinerSheet();
    const auto second = otherApi->createDevicePairing();
    QTest::keyClicks(joiner->codeField(), QString::fromStdString(second.code));
    joiner->findChild<QPushButton*>(QStringLiteral("submitButton"))->click();
    ASSERT_TRUE(waitFor([&] { return pairing->joiner().kind == JoinerPhase::Kind::waiting; }));
    // Approval is given by the issuing device. The joiner reaches approved only through the
    // service, and the list then shows two rows.
    otherApi->approveDevicePairing(second.code);
    ASSERT_TRUE(waitFor([&] { return pairing->joiner().kind == JoinerPhase::Kind::approved; }));
    save(joiner, "joiner-approved.png");
    ASSERT_TRUE(waitFor([&] { return manage->findChildren<QWidget*>(QStringLiteral("deviceRow")).size() == 2; }));

    // Unlinking the other device asks first.
    QPushButton* unlink = nullptr;
    // There are several unlink buttons. The loop keeps the last visible one, which belongs to a
    // device that can be unlinked.
    for (QPushButton* button : manage->findChildren<QPushButton*>(QStringLiteral("unlinkButton")))
        if (button->isVisible())
            unlink = button;
    ASSERT_TRUE(unlink);
    unlink->click();
    auto* box = manage->findChild<QMessageBox*>(QStringLiteral("unlinkConfirmation"));
    ASSERT_TRUE(box);
    testing::expectConfirmationUsable(box, QStringLiteral("unlink-confirmation"));
    // The box is left through its escape button, so nothing is unlinked.
    box->escapeButton()->click();
}

// A channel with a name longer than the sheet: the identifier sheet with its problem line, and
// the confirmation before unsubscribing it.
TEST_F(SettingsScreens, ChannelIdentifierSheetAndUnsubscribing)
{
    // The name is longer than the sheet is wide. It checks that the sheet's texts stay whole and
    // its buttons stay on screen.
    const QString longName = QStringLiteral(
        "한빛초등학교 3학년 2반 학부모 알림장 — 2026학년도 1학기 현장 체험 학습과 방과후 프로그램 안내 채널");
    standin::Channel club;
    club.name = longName.toStdString();
    club.externalIdMode = "optional";
    club = stand.service.addChannel(club);
    // The subscription is made on the service for this device. refreshSubscriptions pulls it into
    // the model, and only then does its row appear in the window.
    const auto subscription = stand.service.subscribe(self.id, club.id, std::string("M-1024"));
    QCoro::waitFor(model->refreshSubscriptions());
    QWidget* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* candidate : window->findChildren<QWidget*>(QStringLiteral("subscriptionRow")))
            if (auto* name = candidate->findChild<QLabel*>(QStringLiteral("channelName")); name && name->text() == longName)
                row = candidate;
        return row != nullptr;
    }));

    row->findChild<QPushButton*>(QStringLiteral("identifierButton"))->click();
    ChannelIdentifierSheet* sheet = window->identifierSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // 129 characters are submitted so that confirming shows the problem line instead of closing
    // the sheet.
    sheet->field()->setText(QString(129, QLatin1Char('x')));
    sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    auto* problem = sheet->findChild<QLabel*>(QStringLiteral("identifierProblem"));
    ASSERT_TRUE(problem->isVisible());
    testing::shootInBothThemes(sheet, QStringLiteral("channel-identifier-problem"));
    testing::expectTextsWhole(sheet, "channel identifier sheet");
    sheet->reject();
    ASSERT_TRUE(waitFor([&] { return !window->identifierSheet(); }));

    row->findChild<QPushButton*>(QStringLiteral("unsubscribeButton"))->click();
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("unsubscribeConfirmation"));
    ASSERT_TRUE(box);
    testing::expectConfirmationUsable(box, QStringLiteral("unsubscribe-confirmation"));
    box->escapeButton()->click();
    // The wait gives an unsubscribe request time to reach the service if one had been sent. The
    // check below then finds no DELETE for this subscription.
    QTest::qWait(100);
    // "취소" kept the subscription.
    EXPECT_TRUE(stand.service.requestsTo("DELETE", "/v1/subscriptions/" + subscription.id).empty());
}

// The add-code sheet: its two tabs, and a channel that needs an identifier already taken, with
// the duplicate line and the release request's answer.
TEST_F(SettingsScreens, AddingACode)
{
    standin::Channel club;
    club.name = "독서 모임";
    club.subscribeCode = "BOOKCLUB";
    // The identifier is required, and another device already subscribed with M-1024. Entering the
    // same value should therefore bring up the duplicate line.
    club.externalIdMode = "required";
    club.externalIdPrompt = "회원 번호를 입력해 주세요";
    club = stand.service.addChannel(club);
    const standin::Device holder = stand.service.addDevice("android", "다른 휴대폰");
    stand.service.subscribe(holder.id, club.id, "M-1024");

    AddCodeDialog dialog(*model, window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    save(&dialog, "add-code-enter.png");
    dialog.findChild<QAbstractButton*>(QStringLiteral("reverseTab"))->click();
    QTest::qWait(300);
    save(&dialog, "add-code-mine.png");
    dialog.findChild<QAbstractButton*>(QStringLiteral("enterTab"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("codeField"))->setText(QStringLiteral("BOOKCLUB"));
    dialog.findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
    // A code whose channel requires an identifier answers with an identifier entry, not a finished
    // subscription. busy must also drop, so the shot shows the settled form.
    ASSERT_TRUE(waitFor([&] { return dialog.idEntry().has_value() && !dialog.busy(); }));
    dialog.findChild<QLineEdit*>(QStringLiteral("idField"))->setText(QStringLiteral("M-1024"));
    dialog.findChild<QPushButton*>(QStringLiteral("idButton"))->click();
    ASSERT_TRUE(waitFor([&] { return dialog.requiredDupMessage().has_value() && !dialog.busy(); }));
    save(&dialog, "add-code-taken.png");
    // Release asks for the identifier held by the other device. The shot after it shows the
    // service's answer once the dialog is no longer busy.
    dialog.findChild<QPushButton*>(QStringLiteral("releaseButton"))->click();
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    save(&dialog, "add-code-release-requested.png");
}

} // namespace
} // namespace pelimo
