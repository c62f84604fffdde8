#include "tests/app/subscriptions/SubscriptionsFixture.h"

#include "app/subscriptions/ReverseCodeView.h"

#include <QTest>

namespace pelimo {
namespace {

using testing::waitFor;

class ReverseCodeViewTest : public testing::SubscriptionsFixture {
protected:
    void SetUp() override
    {
        SubscriptionsFixture::SetUp();
        service.subscribe(deviceId, off.id); // a code shares one of this device's subscriptions
    }

    // Opens "내 코드 보기" with a quick poll and waits for the code.
    ReverseCodeView* showMyCode(AddCodeDialog* dialog)
    {
        dialog->setTab(1);
        ReverseCodeView* view = dialog->reverseCodeView();
        view->setPollInterval(100);
        waitFor([&] { return view->phase() != ReverseCodeView::Phase::loading; });
        return view;
    }

    std::size_t statusRequests(const QString& code)
    {
        return service.requestsTo("GET", "/v1/pairing-codes/" + code.toStdString()).size();
    }

    // The event loop for a while.
    static void idle(int ms) { waitFor([] { return false; }, ms); }
};

TEST_F(ReverseCodeViewTest, RedeemedElsewhereRefreshesTheSubscriptions)
{
    auto dialog = openDialog();
    ReverseCodeView* view = showMyCode(dialog.get());
    ASSERT_EQ(view->phase(), ReverseCodeView::Phase::waiting);
    ASSERT_TRUE(view->code());
    EXPECT_EQ(part<QLabel>(view, "pairingCode")->text(), *view->code());
    screenshot(dialog.get(), QStringLiteral("add-code-my-code-waiting"));

    // The developer's app (another device) redeems it.
    const standin::Device other = service.addDevice("ios", "개발자 앱");
    APIClient otherClient(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                          [token = other.token] { return std::optional<std::string>(token); });
    otherClient.redeemPairingCode(view->code()->toStdString());
    service.clearRequests();
    ASSERT_TRUE(waitFor([&] { return view->phase() == ReverseCodeView::Phase::redeemed; }));
    ASSERT_TRUE(waitFor([&] { return !service.requestsTo("GET", "/v1/inbox").empty(); }));
    EXPECT_FALSE(service.requestsTo("GET", "/v1/subscriptions").empty());
    screenshot(dialog.get(), QStringLiteral("add-code-my-code-redeemed"));
    const std::size_t polled = statusRequests(*view->code());
    idle(400);
    EXPECT_EQ(statusRequests(*view->code()), polled) << "polling ends once redeemed";
}

// Only "redeemed" ends the waiting: whatever else the service calls a code, the code stays on
// screen as it is (not struck through) and is asked about again, until its own expiry.
TEST_F(ReverseCodeViewTest, EveryStatusButRedeemedKeepsTheCodeWaiting)
{
    auto dialog = openDialog();
    ReverseCodeView* view = showMyCode(dialog.get());
    ASSERT_EQ(view->phase(), ReverseCodeView::Phase::waiting);
    const QString code = *view->code();
    const std::string path = "/v1/pairing-codes/" + code.toStdString();
    for (const char* status : {"expired", "revoked", "cancelled", "consumed", "PENDING", ""}) {
        SCOPED_TRACE(status);
        const std::size_t before = statusRequests(code);
        service.failNext("GET", path, 2, standin::Response::json({{"status", status}}));
        // Both answers given, and one more question asked after them.
        ASSERT_TRUE(waitFor([&] { return statusRequests(code) >= before + 3; }));
        EXPECT_EQ(view->phase(), ReverseCodeView::Phase::waiting);
        EXPECT_FALSE(part<QLabel>(view, "pairingCode")->font().strikeOut());
    }

    const standin::Device other = service.addDevice("ios", "개발자 앱");
    APIClient otherClient(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                          [token = other.token] { return std::optional<std::string>(token); });
    otherClient.redeemPairingCode(code.toStdString());
    EXPECT_TRUE(waitFor([&] { return view->phase() == ReverseCodeView::Phase::redeemed; }));
}

TEST_F(ReverseCodeViewTest, ExpiredCodeStopsAndOffersANewOne)
{
    // The expiry is told to the second.
    service.withState([](standin::State& state) { state.pairingCodeLife = std::chrono::milliseconds(3100); });
    auto dialog = openDialog();
    ReverseCodeView* view = showMyCode(dialog.get());
    ASSERT_EQ(view->phase(), ReverseCodeView::Phase::waiting);
    const QString first = *view->code();
    ASSERT_TRUE(waitFor([&] { return view->phase() == ReverseCodeView::Phase::expired; }));
    screenshot(dialog.get(), QStringLiteral("add-code-my-code-expired"));
    const std::size_t polled = statusRequests(first);
    idle(400);
    EXPECT_EQ(statusRequests(first), polled) << "an expired code is not polled";

    service.withState([](standin::State& state) { state.pairingCodeLife = std::chrono::minutes(10); });
    part<QPushButton>(view, "newCode")->click();
    ASSERT_TRUE(waitFor([&] { return view->phase() == ReverseCodeView::Phase::waiting; }));
    EXPECT_NE(*view->code(), first);
}

// Leaving the tab stops the polling; coming back shows the same code, still valid, instead of
// issuing another that nobody watches.
TEST_F(ReverseCodeViewTest, LeavingTheTabStopsAndComingBackKeepsTheCode)
{
    auto dialog = openDialog();
    ReverseCodeView* view = showMyCode(dialog.get());
    const QString code = *view->code();
    ASSERT_TRUE(waitFor([&] { return statusRequests(code) >= 1; }));
    dialog->setTab(0);
    idle(400); // a request sent just before arrives
    const std::size_t polled = statusRequests(code);
    idle(400);
    EXPECT_EQ(statusRequests(code), polled);

    dialog->setTab(1);
    EXPECT_EQ(view->phase(), ReverseCodeView::Phase::waiting);
    EXPECT_EQ(*view->code(), code);
    EXPECT_EQ(service.requestsTo("POST", "/v1/pairing-codes").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return statusRequests(code) > polled; }));
    // The typed code on the first tab is kept across the switch.
    dialog->setTab(0);
}

TEST_F(ReverseCodeViewTest, RefusedCodeShowsTheErrorAndPollsNothing)
{
    service.failNext("POST", "/v1/pairing-codes", 1, standin::Response::error(409, "no_subscription", "nothing to share"));
    auto dialog = openDialog();
    part<QLineEdit>(dialog.get(), "codeField")->setText(QStringLiteral("abc"));
    ReverseCodeView* view = showMyCode(dialog.get());
    EXPECT_EQ(view->phase(), ReverseCodeView::Phase::error);
    EXPECT_FALSE(view->code());
    EXPECT_EQ(part<QLabel>(view, "pairingCode")->text(), QStringLiteral("······"));
    idle(300);
    EXPECT_TRUE(service.requestsTo("GET", "/v1/pairing-codes").empty());
    dialog->setTab(0);
    EXPECT_EQ(part<QLineEdit>(dialog.get(), "codeField")->text(), QStringLiteral("abc"));
}

} // namespace
} // namespace pelimo
