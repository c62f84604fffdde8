/*
 * Tests the dialog for adding a channel by code, against the local service held by
 * SubscriptionsFixture. A code is cleaned and sent as a subscription or, when it is a pairing code
 * from another device, redeemed. A channel that wants an identifier switches the dialog to a panel
 * whose texts and buttons depend on whether the identifier is required. A taken identifier then
 * leads either to a confirming question or, for a required channel, to a release request that an
 * operator can approve. Further tests cover error texts, a locked keyring, the launch-hook path
 * through AddCodeController, label sizing and tab contrast.
 */
#include "tests/app/subscriptions/SubscriptionsFixture.h"

#include "app/common/ScreenFit.h"
#include "app/style/Theme.h"
#include "app/subscriptions/AddCodeController.h"
#include "tests/support/Screenshot.h"
#include "tests/support/FormProbes.h"

#include <QCheckBox>
#include <QScreen>
#include <QTest>

#include <map>

namespace pelimo {
namespace {

using testing::waitFor;

// The helpers used below, such as openDialog, enterCode, part, shown and mine, and the channels
// off, optional and required, come from the fixture.
class AddCodeDialogTest : public testing::SubscriptionsFixture {};

TEST_F(AddCodeDialogTest, ChannelWithoutIdentifierIsAddedAndListed)
{
    auto dialog = openDialog();
    QSignalSpy closed(dialog.get(), &QDialog::finished);
    screenshot(dialog.get(), QStringLiteral("add-code-empty"));
    // The connect button is disabled while the code field is empty.
    EXPECT_FALSE(part<QPushButton>(dialog.get(), "connectButton")->isEnabled());
    // The surrounding spaces are dropped: the dialog closes once, accepted, and the channel held
    // as off is subscribed.
    enterCode(dialog.get(), QStringLiteral("  NEWS2024 "));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(mine(off));
    EXPECT_NE(model->overview()->subscriptionFor(off.id), nullptr); // refreshed before closing
}

// A code typed key by key and the same code pasted send the same request.
TEST_F(AddCodeDialogTest, TypedAndPastedCodesSendTheSameRequest)
{
    service.addChannel({.name = "긴 코드", .subscribeCode = "abc-defg1"});
    service.addChannel({.name = "짧은 코드", .subscribeCode = "AB12C"});
    // Each code is entered twice, once by key clicks and once by setText, and the two request
    // bodies must be equal.
    for (const QString& code : {QStringLiteral("abc-defg1"), QStringLiteral(" ab-12c ")}) {
        std::vector<nlohmann::json> bodies;
        for (const bool typed : {true, false}) {
            // Requests are cleared on every pass, so after the loop only those of the last pass,
            // the pasted " ab-12c ", remain.
            service.clearRequests();
            auto dialog = openDialog();
            auto* field = part<QLineEdit>(dialog.get(), "codeField");
            if (typed)
                QTest::keyClicks(field, code);
            else
                field->setText(code);
            EXPECT_EQ(field->text(), code) << "the field keeps what was entered";
            connectCode(dialog.get());
            const auto sent = service.requestsTo("POST", "/v1/subscriptions");
            ASSERT_EQ(sent.size(), 1u) << code.toStdString();
            bodies.push_back(sent[0].json());
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << code.toStdString();
        }
        EXPECT_EQ(bodies[0], bodies[1]) << code.toStdString();
    }
    // The long code went as typed, the short one cleaned.
    const auto sent = service.requestsTo("POST", "/v1/subscriptions");
    ASSERT_EQ(sent.size(), 1u);
    // " ab-12c " reaches the channel whose code is AB12C: spaces and hyphen are dropped and
    // letters upper-cased.
    EXPECT_EQ(sent[0].json().at("subscribe_code"), "AB12C");
}

// Return in the code field is the field's own action: it sends the code, once, as "연결" does.
TEST_F(AddCodeDialogTest, ReturnInTheCodeFieldSendsTheCode)
{
    auto dialog = openDialog();
    auto* field = part<QLineEdit>(dialog.get(), "codeField");
    service.clearRequests();
    ASSERT_TRUE(testing::focusIn(dialog.get(), field));
    QTest::keyClick(field, Qt::Key_Return); // nothing typed: nothing sent
    QApplication::processEvents();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(dialog->isVisible());

    field->setText(QStringLiteral("NEWS2024"));
    QTest::keyClick(field, Qt::Key_Return);
    // The keypad Enter arrives while the first request is still running; the single POST counted
    // below shows it is not sent again.
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier); // while the first runs
    // waitFor polls until busy() turns false, that is, until the request has finished.
    ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }));
    EXPECT_EQ(service.requestsTo("POST", "/v1/subscriptions").size(), 1u);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(mine(off));
}

TEST_F(AddCodeDialogTest, EscapeCloses)
{
    auto dialog = openDialog();
    auto* field = part<QLineEdit>(dialog.get(), "codeField");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AddCodeDialogTest, OptionalChannelAsksAndStoresTheTrimmedDefault)
{
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BADMIN10"));
    // BADMIN10 is the optional channel's code; once it is entered, idEntry describes the
    // identifier panel.
    ASSERT_TRUE(dialog->idEntry());
    const auto subscription = mine(optional);
    ASSERT_TRUE(subscription); // made before the identifier
    // The panel refers by id to the subscription already created.
    EXPECT_EQ(dialog->idEntry()->subscriptionID, subscription->id);
    EXPECT_EQ(shown(dialog.get(), "panelTitle"), QStringLiteral("아이디를 입력하면 채널이 나를 알아볼 수 있습니다"));
    EXPECT_EQ(shown(dialog.get(), "panelPrompt"), QStringLiteral("동호회 이메일을 입력해 주세요"));
    EXPECT_EQ(part<QPushButton>(dialog.get(), "idButton")->text(), QStringLiteral("확인"));
    // An optional channel offers to skip the identifier; for a required one the same button is
    // hidden.
    EXPECT_TRUE(part<QPushButton>(dialog.get(), "skipButton")->isVisibleTo(dialog.get()));
    // The tab for entering codes is disabled while the panel is up.
    EXPECT_FALSE(part<QWidget>(dialog.get(), "enterTab")->isEnabled());
    // Without a saved default, typing leaves the toggle on.
    part<QLineEdit>(dialog.get(), "idField")->setText(QStringLiteral("x"));
    // keepDefault reflects the checkbox for saving the identifier as the default; with none saved,
    // it stays on as text is typed.
    EXPECT_TRUE(dialog->keepDefault());
    part<QLineEdit>(dialog.get(), "idField")->setText(QString());
    EXPECT_FALSE(part<QPushButton>(dialog.get(), "idButton")->isEnabled());
    screenshot(dialog.get(), QStringLiteral("add-code-optional-panel"));

    QSignalSpy closed(dialog.get(), &QDialog::finished);
    // The tabs and spaces around the identifier are trimmed both in what is bound and in what is
    // saved as myExternalID.
    submitIdentifier(dialog.get(), QStringLiteral("  me@x.kr \t"));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(mine(optional)->externalId, "me@x.kr");
    EXPECT_EQ(defaults.string("myExternalID"), "me@x.kr");
}

TEST_F(AddCodeDialogTest, SavedDefaultIsPrefilledAndEditingTurnsTheToggleOff)
{
    defaults.setString("myExternalID", "taken@x.kr");
    // With a saved default, an optional channel binds it by itself; a required one asks, prefilled.
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BOOKCLUB"));
    ASSERT_TRUE(dialog->idEntry());
    EXPECT_TRUE(dialog->idEntry()->required);
    auto* field = part<QLineEdit>(dialog.get(), "idField");
    EXPECT_EQ(field->text(), QStringLiteral("taken@x.kr"));
    EXPECT_TRUE(dialog->keepDefault());
    // An edit away from the prefilled default clears the toggle, both in keepDefault() and on the
    // checkbox.
    field->setText(QStringLiteral("other@x.kr"));
    EXPECT_FALSE(dialog->keepDefault());
    field->setText(QStringLiteral("taken@x.kr"));
    EXPECT_FALSE(dialog->keepDefault()) << "never back on by typing";
    EXPECT_FALSE(part<QCheckBox>(dialog.get(), "keepDefault")->isChecked());
}

TEST_F(AddCodeDialogTest, RequiredChannelBlocksATakenIdentifierAndTheReleaseSubscribes)
{
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BOOKCLUB"));
    ASSERT_TRUE(dialog->idEntry());
    EXPECT_FALSE(mine(required)) << "nothing subscribed before the identifier";
    EXPECT_EQ(shown(dialog.get(), "panelTitle"), QStringLiteral("이 채널은 아이디 입력이 필요합니다"));
    // The channel's prompt is shown as it came, tags and all.
    EXPECT_EQ(shown(dialog.get(), "panelPrompt"), QStringLiteral("<b>회원 번호</b>를 입력해 주세요"));
    // Checking the label's format as well as its text shows that the markup is not interpreted.
    EXPECT_EQ(part<QLabel>(dialog.get(), "panelPrompt")->textFormat(), Qt::PlainText);
    EXPECT_EQ(part<QPushButton>(dialog.get(), "idButton")->text(), QStringLiteral("이 아이디로 구독"));
    EXPECT_FALSE(part<QPushButton>(dialog.get(), "skipButton")->isVisibleTo(dialog.get()));

    submitIdentifier(dialog.get(), QStringLiteral("taken@x.kr"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->requiredDupMessage());
    EXPECT_TRUE(shown(dialog.get(), "requiredDupMessage").startsWith(QStringLiteral("이미 등록된 아이디입니다.")));
    auto* release = part<QPushButton>(dialog.get(), "releaseButton");
    ASSERT_TRUE(release->isVisibleTo(dialog.get()));
    screenshot(dialog.get(), QStringLiteral("add-code-required-taken"));

    release->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }));
    EXPECT_EQ(shown(dialog.get(), "requiredDupMessage"),
              QStringLiteral("요청을 보냈습니다. 운영자가 승인하면 이 채널에 자동으로 가입됩니다."));
    EXPECT_TRUE(release->isVisibleTo(dialog.get()));
    const auto sent = service.requestsTo("POST", "/v1/external-release-requests");
    ASSERT_EQ(sent.size(), 1u);
    // The release request carries only the channel's code and the identifier.
    EXPECT_EQ(sent[0].json(), (nlohmann::json{{"subscribe_code", "BOOKCLUB"}, {"external_id", "taken@x.kr"}}));

    // The operator approves: this device is subscribed with the identifier, as promised.
    APIClient console(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(), [] { return std::nullopt; });
    const std::string session = service.openSession(operatorAccount.id);
    const auto requests = console.listReleaseRequests(session, required.id);
    ASSERT_EQ(requests.size(), 1u);
    // Approving the one pending request subscribes this device with the identifier it asked for.
    console.approveReleaseRequest(session, requests[0].id);
    ASSERT_TRUE(mine(required));
    EXPECT_EQ(mine(required)->externalId, "taken@x.kr");
}

TEST_F(AddCodeDialogTest, RequiredChannelWithAFreeIdentifierSubscribes)
{
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BOOKCLUB"));
    QSignalSpy closed(dialog.get(), &QDialog::finished);
    // M-2048 is free, so submitting it subscribes and closes the dialog directly.
    submitIdentifier(dialog.get(), QStringLiteral("M-2048"));
    ASSERT_EQ(closed.count(), 1);
    ASSERT_TRUE(mine(required));
    EXPECT_EQ(mine(required)->externalId, "M-2048");
    // The overview is refreshed, so the new subscription is listed.
    EXPECT_NE(model->overview()->subscriptionFor(required.id), nullptr);
}

TEST_F(AddCodeDialogTest, OptionalDuplicateConfirmedInThePanel)
{
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BADMIN10"));
    submitIdentifier(dialog.get(), QStringLiteral("taken@x.kr"));
    // For an optional channel, a taken identifier raises a question instead of blocking.
    QMessageBox* box = question(dialog.get(), "panelDuplicate");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), QStringLiteral("본인의 다른 기기라면 계속하십시오."));
    // "취소" leaves the panel as it was.
    part<QPushButton>(box, "cancel")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->idEntry());
    // After cancel, the optional subscription exists but still has no identifier.
    EXPECT_FALSE(mine(optional)->externalId);

    submitIdentifier(dialog.get(), QStringLiteral("taken@x.kr"));
    box = question(dialog.get(), "panelDuplicate");
    ASSERT_NE(box, nullptr);
    QSignalSpy closed(dialog.get(), &QDialog::finished);
    part<QPushButton>(box, "continue")->click();
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
    EXPECT_EQ(mine(optional)->externalId, "taken@x.kr");
    const auto binds = service.requestsTo("PUT", "/v1/subscriptions/" + mine(optional)->id + "/external");
    ASSERT_FALSE(binds.empty());
    // The last bind must carry confirm_duplicate set to true; value with a false default reads a
    // missing field as false.
    EXPECT_EQ(binds.back().json().value("confirm_duplicate", false), true);
}

// The saved default identifier is taken: "계속" binds it with the duplicate confirmed (the service
// would refuse it again without) and closes the sheet; "취소" closes it with no identifier.
TEST_F(AddCodeDialogTest, SavedDefaultTakenIsConfirmedOverTheSheet)
{
    defaults.setString("myExternalID", "taken@x.kr");
    {
        auto dialog = openDialog();
        enterCode(dialog.get(), QStringLiteral("BADMIN10"));
        // With a saved default, the optional channel binds it without the panel, so the duplicate
        // question appears straight after the code.
        QMessageBox* box = question(dialog.get(), "silentDuplicate");
        ASSERT_NE(box, nullptr);
        screenshot(box, QStringLiteral("add-code-default-taken-question"));
        QSignalSpy closed(dialog.get(), &QDialog::finished);
        part<QPushButton>(box, "continue")->click();
        ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(mine(optional)->externalId, "taken@x.kr");
    }
    // Again in another optional channel, declined.
    const standin::Channel second = channel("BADMIN20", "optional");
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BADMIN20"));
    QMessageBox* box = question(dialog.get(), "silentDuplicate");
    ASSERT_NE(box, nullptr);
    part<QPushButton>(box, "cancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(mine(second));
    EXPECT_FALSE(mine(second)->externalId);
}

TEST_F(AddCodeDialogTest, PairingCodeOfASecondDeviceIsRedeemed)
{
    // A second device of the stand-in shows a code for its subscription.
    const standin::Device other = service.addDevice("ios", "두 번째 기기");
    service.subscribe(other.id, off.id);
    APIClient otherClient(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                          [token = other.token] { return std::optional<std::string>(token); });
    const std::string issued = otherClient.createPairingCode().code;

    auto dialog = openDialog();
    // The code is entered lower-cased, but the redeem request below uses the code as issued, so
    // letter case in the field does not matter.
    enterCode(dialog.get(), QString::fromStdString(issued).toLower());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(service.requestsTo("POST", "/v1/pairing-codes/" + issued + "/redeem").size(), 1u);
    EXPECT_TRUE(mine(off));
    // The issuing device sees its code as redeemed.
    EXPECT_EQ(otherClient.fetchPairingCodeStatus(issued).status, "redeemed");

    // The same code again: the redemption's own texts.
    auto again = openDialog();
    enterCode(again.get(), QString::fromStdString(issued));
    EXPECT_EQ(shown(again.get(), "codeError"), QStringLiteral("방향이 올바르지 않습니다."));
}

TEST_F(AddCodeDialogTest, ErrorsByOperation)
{
    // Pairing codes expire after 1 ms here; the 5 ms sleep below makes sure the issued one has
    // expired when entered.
    service.withState([](standin::State& state) { state.pairingCodeLife = std::chrono::milliseconds(1); });
    const standin::Device other = service.addDevice("ios");
    service.subscribe(other.id, off.id);
    APIClient otherClient(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                          [token = other.token] { return std::optional<std::string>(token); });
    const std::string expired = otherClient.createPairingCode().code;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    auto dialog = openDialog();
    enterCode(dialog.get(), QString::fromStdString(expired));
    EXPECT_EQ(shown(dialog.get(), "codeError"), QStringLiteral("만료된 코드입니다."));
    // One dialog takes several codes in turn, and each new error replaces the previous text in
    // codeError.
    enterCode(dialog.get(), QStringLiteral("ZZZZZZ"));
    EXPECT_EQ(shown(dialog.get(), "codeError"), QStringLiteral("유효하지 않은 코드입니다."));
    enterCode(dialog.get(), QStringLiteral("NO-SUCH-CODE"));
    EXPECT_EQ(shown(dialog.get(), "codeError"), QStringLiteral("유효하지 않은 코드입니다."));
    // A subscription refused with 409 reads as the service put it, not as a pairing direction.
    service.failNext("POST", "/v1/subscriptions", 1,
                     standin::Response::error(409, "channel_full", "<i>정원이 찼습니다.</i>"));
    enterCode(dialog.get(), QStringLiteral("NEWS2024"));
    EXPECT_EQ(shown(dialog.get(), "codeError"), QStringLiteral("<i>정원이 찼습니다.</i>"));
    // Plain text format keeps the service's markup literal here too.
    EXPECT_EQ(part<QLabel>(dialog.get(), "codeError")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(part<QLineEdit>(dialog.get(), "codeField")->text(), QStringLiteral("NEWS2024")) << "the typed text stays";
    screenshot(dialog.get(), QStringLiteral("add-code-error"));
}

TEST_F(AddCodeDialogTest, LockedKeyringSendsNothing)
{
    // The model is rebuilt over testing::LockedTokenStore; the error text and the empty request
    // log show that nothing reaches the service.
    model = makeModel(std::make_shared<testing::LockedTokenStore>());
    service.clearRequests();
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("NEWS2024"));
    EXPECT_EQ(shown(dialog.get(), "codeError"),
              QStringLiteral("키 보관함 접근이 거부되어 구독할 수 없습니다. 키 보관함 요청을 허용한 뒤 다시 시도해 주세요."));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AddCodeDialogTest, IdentifierLongerThan128CharactersIsNotSent)
{
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BOOKCLUB"));
    // Length is counted in characters, not bytes: 128 copies of this Hangul syllable take 384
    // bytes in UTF-8 and are still accepted.
    part<QLineEdit>(dialog.get(), "idField")->setText(QString(129, QChar(u'한')));
    EXPECT_FALSE(part<QPushButton>(dialog.get(), "idButton")->isEnabled());
    EXPECT_FALSE(shown(dialog.get(), "idHint").isEmpty());
    part<QLineEdit>(dialog.get(), "idField")->setText(QString(128, QChar(u'한')));
    EXPECT_TRUE(part<QPushButton>(dialog.get(), "idButton")->isEnabled());
    EXPECT_TRUE(shown(dialog.get(), "idHint").isEmpty());
}

// Which exception, if any, the launch-hook path raised, so that it can be returned as the
// coroutine's value.
enum class Thrown { nothing, emptyCode, other };

// Adds a code as the launch hook does; what it threw. (QCoro::waitFor does not pass an exception on.)
QCoro::Task<Thrown> addCode(AppModel& model, QString code)
{
    Thrown thrown = Thrown::nothing;
    try {
        // The task is both created and awaited inside the try, so an exception from either step is
        // caught here.
        auto adding = AddCodeController::of(model).addCode(code);
        co_await adding;
    } catch (const EmptyCodeError&) {
        thrown = Thrown::emptyCode;
    } catch (...) {
        thrown = Thrown::other;
    }
    co_return thrown;
}

TEST_F(AddCodeDialogTest, LaunchHookPathRefusesAnEmptyCodeLocally)
{
    service.clearRequests();
    // A code of only whitespace raises EmptyCodeError before any request is made.
    EXPECT_EQ(QCoro::waitFor(addCode(*model, QStringLiteral(" \n"))), Thrown::emptyCode);
    EXPECT_TRUE(service.requests().empty());
    // A code with a line break from the environment is sent without it.
    EXPECT_EQ(QCoro::waitFor(addCode(*model, QStringLiteral("NEWS2024\n"))), Thrown::nothing);
    const auto sent = service.requestsTo("POST", "/v1/subscriptions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json().at("subscribe_code"), "NEWS2024");
}

// The red duplicate line and, after the release request, its answer are shown whole, every line
// of them; the main button stays reachable below them.
TEST_F(AddCodeDialogTest, TheDuplicateLinesAreWholeAndTheButtonsReachable)
{
    // Installed before the dialog opens, so its effect applies to it; the last check in whole
    // expects the frame within the screen's available area.
    ScreenFit::keepWindowsOnScreen(qApp);
    auto dialog = openDialog();
    enterCode(dialog.get(), QStringLiteral("BOOKCLUB"));
    ASSERT_TRUE(dialog->idEntry());
    submitIdentifier(dialog.get(), QStringLiteral("taken@x.kr"));
    const auto whole = [&](const char* when) {
        // The short wait gives pending layout events time to run after the panel's texts change.
        QTest::qWait(30);
        for (const char* name : {"requiredDupMessage", "panelTitle", "panelPrompt"}) {
            auto* label = part<QLabel>(dialog.get(), name);
            // A label at least as tall as heightForWidth at its current width shows every wrapped
            // line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << when << " " << name;
        }
        testing::expectButtonsInside(dialog.get(), when);
        auto* main = part<QPushButton>(dialog.get(), "idButton");
        EXPECT_GE(main->height(), main->minimumSizeHint().height()) << when;
        // The frame geometry includes the window frame, so the whole window must fit the available
        // area.
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(dialog->frameGeometry())) << when;
    };
    whole("taken");
    part<QPushButton>(dialog.get(), "releaseButton")->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }));
    whole("release requested");
}

// In the dark palette the chosen tab stands out from the other: their backgrounds differ clearly
// in lightness.
TEST_F(AddCodeDialogTest, TheChosenTabShowsInBothPalettes)
{
    // Each pass applies a theme and opens a fresh dialog, so the grab shows that theme's colours.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        Theme::apply(mode);
        auto dialog = openDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(30);
        const QImage picture = dialog->grab().toImage();
        const auto background = [&](const char* name) {
            auto* tab = part<QWidget>(dialog.get(), name);
            // The tab's rectangle is mapped into the grabbed image and scaled by its device pixel
            // ratio, since the grab holds device pixels.
            const QRect rect(tab->mapTo(dialog.get(), QPoint(0, 0)) * picture.devicePixelRatio(),
                             tab->size() * picture.devicePixelRatio());
            std::map<QRgb, int> counts;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    ++counts[picture.pixel(x, y)];
            // The background is taken as the most frequent pixel colour, so thin text and borders
            // do not shift it.
            return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first);
        };
        const QColor chosen = background("enterTab");
        const QColor other = background("reverseTab");
        // QColor::lightness runs from 0 to 255; in each palette the two tabs must differ by at
        // least 40.
        EXPECT_GE(std::abs(chosen.lightness() - other.lightness()), 40)
            << (mode == ThemeMode::dark ? "dark " : "light ") << chosen.name().toStdString() << " beside "
            << other.name().toStdString();
    }
    // The system theme is put back so later tests do not inherit the dark palette.
    Theme::apply(ThemeMode::system);
}

} // namespace
} // namespace pelimo
