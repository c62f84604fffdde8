#include "app/console/AccountSheets.h"
#include "app/console/MyChannelStore.h"
#include "app/console/OperatorPoller.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/subscriptions/AddCodeController.h"
#include "core/console/ConsoleTexts.h"
#include "core/inbox/DetailNotice.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/console/AttachedConsole.h"
#include "tests/app/console/ConsoleFixture.h"

#include <QLabel>
#include <QSignalSpy>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using testing::ConsoleFixture;
using testing::RecordingCenter;
using testing::waitFor;

class ConsoleModuleTest : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        model = std::make_unique<AppModel>(testing::setupFor(service, folder, center, deviceTokens, defaults));
        console = std::make_unique<testing::AttachedConsole>(*model, tokens);
        hub = console->hub;
        ASSERT_NE(hub, nullptr);
    }

    void TearDown() override
    {
        model.reset();
        ConsoleFixture::TearDown();
    }

    void signIn()
    {
        ASSERT_TRUE(wait(hub->account()->login("op@example.com", "password1")));
        // The log-in starts the poller, whose first poll primes it.
        ASSERT_TRUE(waitFor([&] { return hub->poller()->primed(); }));
    }

    // Shows the classroom's console, as a click on its sidebar row does, and waits for it to load.
    MyChannelStore* openClassroom()
    {
        auto* store = console->registry.find<MyChannelStore>();
        if (!store)
            return nullptr;
        model->feed()->setSelection(SidebarItem::myChannel(classroom.id));
        model->feed()->handleSelectionChange(); // what the window does on a new selection
        return waitFor([&] { return store->channel() && !store->loading(); }) ? store : nullptr;
    }

    std::vector<std::string> delivered() const
    {
        std::vector<std::string> ids;
        for (const auto& d : center.delivered)
            ids.push_back(d.request.identifier);
        return ids;
    }

    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> deviceTokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<testing::AttachedConsole> console;
    ConsoleHub* hub = nullptr;
};

TEST_F(ConsoleModuleTest, RegistersTheConsoleControlsAndScreen)
{
    EXPECT_TRUE(console->navigator.handles(Navigator::Route::login));
    EXPECT_TRUE(console->navigator.handles(Navigator::Route::logout));
    EXPECT_TRUE(console->navigator.handles(Navigator::Route::createChannel));
    EXPECT_EQ(console->navigator.screens().count(SidebarItem::Kind::myChannel), 1u);
    console->navigator.request(Navigator::Route::login);
    EXPECT_TRUE(hub->account()->loginOpen());
}

TEST_F(ConsoleModuleTest, SignInFeedsTheSidebarAndAnswersRaiseOneAlertPerChannel)
{
    model->feed()->setDetailNotice(DetailNoticeKind::channelGone());
    signIn();
    EXPECT_FALSE(model->feed()->detailNotice());
    EXPECT_TRUE(model->overview()->loggedIn());
    EXPECT_EQ(model->overview()->operatedChannels().size(), 2u);

    const standin::Message first = askAndAnswer(classroom);
    wait(hub->poller()->pollOnce());
    EXPECT_EQ(model->overview()->operatorUnseenTotal(), 1);
    EXPECT_EQ(model->badgeCount(), 1);
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added.back().identifier, "oprep-" + classroom.id);
    EXPECT_EQ(center.added.back().content.title, "3학년 2반");
    EXPECT_EQ(center.added.back().content.body, "새 응답 1건");
    EXPECT_EQ(center.added.back().content.userInfo.at("opMessageId"), first.id);

    // A second rise in the same channel replaces its alert.
    askAndAnswer(classroom);
    wait(hub->poller()->pollOnce());
    EXPECT_EQ(center.added.back().content.body, "새 응답 2건");
    const auto ids = delivered();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "oprep-" + classroom.id), 1);
    // Operator alerts are not counted in the badge; the unseen replies are.
    EXPECT_EQ(model->badgeCount(), 2);
}

TEST_F(ConsoleModuleTest, ClickingAnAlertOpensThatChannelAndRemovesOnlyItsAlert)
{
    signIn();
    const standin::Message asked = askAndAnswer(classroom);
    askAndAnswer(club);
    wait(hub->poller()->pollOnce());
    ASSERT_EQ(delivered().size(), 2u);

    QSignalSpy opened(model.get(), &AppModel::openInboxRequested);
    center.click({{"opChannelId", classroom.id}, {"opMessageId", asked.id}});
    ASSERT_TRUE(waitFor([&] { return hub->pendingOperatorResponse().has_value(); }));
    EXPECT_EQ(*hub->pendingOperatorResponse(), (ConsoleHub::ResponseRequest{classroom.id, asked.id}));
    EXPECT_EQ(model->feed()->selection(), SidebarItem::myChannel(classroom.id));
    EXPECT_EQ(hub->poller()->viewingChannel(), classroom.id);
    EXPECT_EQ(delivered(), std::vector<std::string>{"oprep-" + club.id});
    EXPECT_GE(opened.count(), 1);
}

TEST_F(ConsoleModuleTest, LogOutClearsTheOperatedSelectionAndEveryOperatorAlert)
{
    signIn();
    askAndAnswer(classroom);
    wait(hub->poller()->pollOnce());
    // An alert of a channel whose count has since fallen to 0 is not listed any more; it goes too.
    center.add({"oprep-gone", {"old", "새 응답 1건", true, std::nullopt, {}, InterruptionLevel::standard}, std::nullopt});
    center.add({"dday-1", {"D-Day", "오늘", true, std::nullopt, {}, InterruptionLevel::standard}, std::nullopt});
    model->feed()->setSelection(SidebarItem::myChannel(classroom.id));

    wait(hub->account()->logout());
    EXPECT_FALSE(model->feed()->selection());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::loggedOut());
    EXPECT_EQ(delivered(), std::vector<std::string>{"dday-1"});
    EXPECT_TRUE(model->overview()->operatorChannels().empty());
    EXPECT_EQ(model->overview()->operatorUnseenTotal(), 0);
    EXPECT_FALSE(model->overview()->loggedIn());
    EXPECT_FALSE(hub->poller()->running());
}

TEST_F(ConsoleModuleTest, LogOutWithASubscribedChannelSelectedKeepsIt)
{
    signIn();
    model->feed()->setSelection(SidebarItem::app("some-channel"));
    wait(hub->account()->logout());
    EXPECT_EQ(model->feed()->selection(), SidebarItem::app("some-channel"));
    EXPECT_FALSE(model->feed()->detailNotice());
}

// Selecting an operated channel loads its console; a channel found gone leaves the selection for
// the notice, and the account's channels are asked for again.
TEST_F(ConsoleModuleTest, SelectingAnOperatedChannelLoadsItAndAGoneChannelShowsTheNotice)
{
    signIn();
    MyChannelStore* store = openClassroom();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(hub->channel(), store);
    EXPECT_EQ(store->appId(), classroom.id);
    EXPECT_EQ(store->channel()->name, "3학년 2반");

    service.removeChannel(classroom.id);
    service.clearRequests();
    wait(store->load(classroom.id));
    EXPECT_FALSE(model->feed()->selection());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::channelGone());
    EXPECT_TRUE(waitFor([&] { return !service.requestsTo("GET", "/v1/console/applications").empty(); }));
}

// The console on show finds the session gone: signed out at once, the channel's console leaves
// for the notice that says the log-in expired, and the log-in sheet says it again when opened.
TEST_F(ConsoleModuleTest, AnExpiredSessionSignsOutAtOnceAndSaysSo)
{
    signIn();
    MyChannelStore* store = openClassroom();
    ASSERT_NE(store, nullptr);

    service.expireSessions(account.id);
    wait(store->refresh(AutoRefresh::RefreshScope::focus));
    EXPECT_FALSE(hub->account()->loggedIn());
    EXPECT_FALSE(model->overview()->loggedIn());
    EXPECT_FALSE(model->feed()->selection());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::sessionExpired());
    const DetailPlaceholder notice = detailPlaceholder(model->feed()->detailNotice());
    EXPECT_EQ(notice.title + " " + notice.description.substr(0, notice.description.find(". ") + 1),
              ConsoleTexts::sessionExpired);

    LoginSheet sheet(hub->account());
    EXPECT_EQ(sheet.messageLabel()->text(), QString::fromUtf8(ConsoleTexts::sessionExpired));
}

// A code added while an operated channel is on show (a subscription, a paired device) refreshes
// that console too: a member who joined meanwhile shows without switching channels.
TEST_F(ConsoleModuleTest, AddingACodeRefreshesTheOperatedChannelOnShow)
{
    signIn();
    MyChannelStore* store = openClassroom();
    ASSERT_NE(store, nullptr);
    store->setScreen(ConsoleScreen::members());
    const std::size_t before = store->subscribers().size();

    const standin::Device joiner = service.addDevice("linux", std::string("새 구성원 기기"));
    service.subscribe(joiner.id, classroom.id, std::string("새 구성원"));
    wait(AddCodeController::of(*model).refreshSubscriptionsAndInbox());
    EXPECT_EQ(store->subscribers().size(), before + 1);

    // With something else on show the console is left alone.
    model->feed()->setSelection(SidebarItem::app("some-channel"));
    service.clearRequests();
    wait(AddCodeController::of(*model).refreshSubscriptionsAndInbox());
    EXPECT_TRUE(service.requestsTo("GET", "/v1/console/applications/" + classroom.id + "/subscribers").empty());
}

} // namespace
} // namespace pelimo
