#include "tests/app/model/ModelFixture.h"

#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/KeyringAccess.h"
#include "app/inbox/KeyringNotice.h"
#include "app/sync/InboxPoller.h"
#include "core/api/APIClient.h"
#include "core/device/DeviceStore.h"
#include "core/inbox/DetailNotice.h"
#include "core/settings/DefaultsDictionary.h"
#include "core/store/LocalStore.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <QPushButton>

#include <atomic>
#include <fstream>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::ServiceWithChannel;
using testing::setupFor;
using testing::waitFor;

class AppModelTest : public ::testing::Test {
protected:
    std::unique_ptr<AppModel> makeModel(std::map<std::string, std::string> extraEnvironment = {})
    {
        auto setup = setupFor(stand.service, folder, center, tokens, defaults);
        setup.environment.merge(extraEnvironment);
        return std::make_unique<AppModel>(setup);
    }

    // Bootstraps and waits until the inbox poller has primed itself.
    void bootstrapped(AppModel& model)
    {
        QSignalSpy finished(&model, &AppModel::bootstrapFinished);
        model.bootstrap();
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
        ASSERT_TRUE(waitFor([&] { return model.poller()->primed(); }));
    }

    void poll(AppModel& model) { QCoro::waitFor(model.poller()->pollNow()); }

    ServiceWithChannel stand;
    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
};

TEST_F(AppModelTest, ConstructionSendsNothingAndKeepsTheInboxOnDisk)
{
    auto model = makeModel();
    EXPECT_TRUE(stand.service.requests().empty());
    EXPECT_FALSE(model->storageNotice());
    EXPECT_EQ(model->api()->baseUrl().text(), stand.service.baseUrl());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.path().toStdString()) / "Pelimo" /
                                        "pelimo-inbox.sqlite"));
    EXPECT_EQ(model->imageCache().baseDirectory(),
              std::filesystem::path(folder.path().toStdString()) / "Pelimo" / "Attachments");
    EXPECT_FALSE(model->feed()->selection());
}

TEST_F(AppModelTest, BootstrapRegistersSyncsAndAnnouncesOnlyMessagesPostedAfterPriming)
{
    auto model = makeModel();
    bootstrapped(*model);

    // Registered under the host's name, with the token kept in the keyring.
    EXPECT_TRUE(tokens->token().has_value());
    EXPECT_FALSE(stand.service.requestsTo("POST", "/v1/devices").empty());
    bool named = false;
    stand.service.withState([&](standin::State& state) {
        for (const auto& [id, device] : state.devices)
            named = named || device.name == "교무실 PC";
    });
    EXPECT_TRUE(named);

    // One subscription request per start: the start-up sync's list is the refresh.
    EXPECT_EQ(stand.service.requestsTo("GET", "/v1/subscriptions").size(), 1u);

    // The first sync stored what was there, and announced none of it.
    EXPECT_EQ(model->store()->items(std::nullopt, std::nullopt).size(), 1u);
    ASSERT_EQ(model->overview()->subscriptions().size(), 1u);
    EXPECT_EQ(model->overview()->subscriptions().front().applicationName, "테스트 학급");
    EXPECT_TRUE(center.added.empty());
    EXPECT_TRUE(waitFor([&] { return model->overview()->unreadTotal() == 1 && model->badgeCount() == 1; }));

    const auto posted = stand.post("새 공지");
    poll(*model);
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].identifier, posted.id);
    EXPECT_EQ(center.added[0].content.title, "새 공지");
    EXPECT_EQ(center.added[0].content.userInfo.at("appId"), stand.channel.id);
    EXPECT_TRUE(waitFor([&] { return model->badgeCount() == 2; }));

    // Nothing new: nothing more.
    poll(*model);
    EXPECT_EQ(center.added.size(), 1u);
}

TEST_F(AppModelTest, QuietBootstrapSelectsNothingUntilTheWindowAppears)
{
    auto model = makeModel();
    bootstrapped(*model);
    EXPECT_FALSE(model->feed()->selection());

    // The channel shown in an active window is marked read instead of announced.
    model->windowAppeared();
    ASSERT_TRUE(waitFor([&] { return !model->bootstrapping(); }));
    ASSERT_EQ(model->feed()->selection(), SidebarItem::app(stand.channel.id));
    model->setWindowActive(true);
    stand.post("보고 있는 채널");
    poll(*model);
    EXPECT_TRUE(center.added.empty());
    EXPECT_TRUE(waitFor([&] { return model->overview()->unreadTotal() == 0; }));

    // Once the window is no longer active, the same channel is announced again.
    model->setWindowActive(false);
    stand.post("창을 닫은 뒤");
    poll(*model);
    EXPECT_EQ(center.added.size(), 1u);
}

TEST_F(AppModelTest, StartSelectionFollowsTheEnvironment)
{
    struct Case {
        std::string select;
        SidebarItem expected;
    };
    const std::vector<Case> cases = {
        {"todo", SidebarItem::todo()},
        {"dday", SidebarItem::dday()},
        {"mychannel", SidebarItem::app("")}, // the first channel
        {"ch_unknown", SidebarItem::app("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        auto model = makeModel({{"PELIMO_SELECT", c.select}});
        QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
        model->windowAppeared();
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
        SidebarItem expected = c.expected;
        if (expected.isApp())
            expected.id = stand.channel.id;
        EXPECT_EQ(model->feed()->selection(), expected);
    }
}

// The start-up sequence (full sync, pruning, image sweep, update check) runs once per process:
// a second call while it runs, and the window coming back after it ended (un-minimised, reopened
// from the tray), start nothing of it again.
TEST_F(AppModelTest, TheStartUpRunsOncePerProcess)
{
    auto model = makeModel();
    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    model->windowAppeared();
    model->bootstrap();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !stand.service.requestsTo("GET", "/download/latest.json").empty(); }));
    ASSERT_EQ(model->feed()->selection(), SidebarItem::app(stand.channel.id));
    model->feed()->setSelection(SidebarItem::dday());
    stand.service.clearRequests();

    for (int appearance = 0; appearance < 3; ++appearance) {
        model->windowAppeared();
        model->bootstrap();
    }
    waitFor([] { return false; }, 300);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(stand.service.requestsTo("GET", "/v1/subscriptions").empty());
    EXPECT_TRUE(stand.service.requestsTo("GET", "/v1/inbox").empty());
    EXPECT_TRUE(stand.service.requestsTo("GET", "/download/latest.json").empty());
    // What the user chose stays chosen.
    EXPECT_EQ(model->feed()->selection(), SidebarItem::dday());
}

// A keyring that takes its time, as the Secret Service does when it has to be woken up.
class SlowTokenStore final : public TokenStore {
public:
    TokenLoad load() const override
    {
        QThread::msleep(150);
        return m_store.load();
    }
    bool save(const std::string& token) override
    {
        QThread::msleep(150);
        return m_store.save(token);
    }
    void clear() override { m_store.clear(); }

private:
    InMemoryTokenStore m_store;
};

TEST_F(AppModelTest, AWindowActiveBeforeTheDeviceIsRegisteredDoesNotRegisterItTwice)
{
    auto setup = setupFor(stand.service, folder, center, std::make_shared<SlowTokenStore>(), defaults);
    auto model = std::make_unique<AppModel>(setup);
    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    model->windowAppeared();
    model->setWindowActive(true);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(stand.service.requestsTo("POST", "/v1/devices").size(), 1u);
    EXPECT_TRUE(stand.service.requestsTo("GET", "/v1/subscriptions").size() >= 1u);
}

// No keyring and a data folder that cannot be written: the registered token lives in memory, and
// every request of the run carries it instead of going out bare and registering the device anew.
class RefusingTokenStore final : public TokenStore {
public:
    TokenLoad load() const override { return TokenLoad::absent(); }
    bool save(const std::string&) override { return false; }
    void clear() override {}
};

TEST_F(AppModelTest, ATokenThatCannotBeSavedIsStillTheOneRequestsCarry)
{
    auto setup = setupFor(stand.service, folder, center, std::make_shared<RefusingTokenStore>(), defaults);
    auto model = std::make_unique<AppModel>(setup);
    bootstrapped(*model);
    stand.post("두 번째 알림");
    poll(*model);
    poll(*model);

    ASSERT_EQ(stand.service.requestsTo("POST", "/v1/devices").size(), 1u);
    std::string token;
    stand.service.withState([&](standin::State& state) { token = state.devices.begin()->second.token; });
    const auto inboxReads = stand.service.requestsTo("GET", "/v1/inbox");
    ASSERT_FALSE(inboxReads.empty());
    for (const auto& request : inboxReads)
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token);
    EXPECT_EQ(model->store()->items(std::nullopt, std::nullopt).size(), 2u);
}

// A keyring whose collection is locked (automatic login): the token is there but cannot be read
// until the user unlocks it.
class LockedKeyring final : public TokenStore {
public:
    explicit LockedKeyring(std::string token) : m_token(std::move(token)) {}

    TokenLoad load() const override { return m_locked ? TokenLoad::unavailable() : TokenLoad::found(m_token); }
    bool save(const std::string&) override { return false; }
    void clear() override {}
    bool unlock() override
    {
        ++unlockRequests;
        m_locked = false; // the user typed the keyring's password
        return true;
    }

    std::atomic<int> unlockRequests{0};

private:
    std::string m_token;
    std::atomic<bool> m_locked{true};
};

// Every request would go without the token and be refused, every 30 seconds, with nothing on
// screen. Instead nothing is sent, the window says why with a way to unlock, and receiving
// resumes as soon as the keyring is unlocked.
TEST_F(AppModelTest, ALockedKeyringSendsNothingSaysSoAndResumesOnceUnlocked)
{
    std::string token;
    {
        auto first = makeModel();
        bootstrapped(*first);
        token = *tokens->token();
    }
    stand.service.clearRequests();
    const auto posted = stand.post("잠긴 동안 온 알림");

    auto keyring = std::make_shared<LockedKeyring>(token);
    auto model = std::make_unique<AppModel>(setupFor(stand.service, folder, center, keyring, defaults));
    KeyringNotice notice(model->keyring());
    bootstrapped(*model);
    poll(*model);

    for (const auto& request : stand.service.requests())
        EXPECT_FALSE(request.path.starts_with("/v1/")) << request.method << " " << request.path;
    ASSERT_TRUE(waitFor([&] { return model->keyring()->locked(); }));
    EXPECT_FALSE(notice.isHidden());
    EXPECT_EQ(keyring->unlockRequests.load(), 0); // the start never prompts
    EXPECT_TRUE(center.added.empty());

    notice.unlockButton()->click();
    ASSERT_TRUE(waitFor([&] { return !model->keyring()->locked(); }));
    EXPECT_EQ(keyring->unlockRequests.load(), 1);
    EXPECT_TRUE(notice.isHidden());
    // At once, not at the next tick half a minute later.
    ASSERT_TRUE(waitFor([&] { return !center.added.empty(); }));
    EXPECT_EQ(center.added.back().identifier, posted.id);
    const auto inboxReads = stand.service.requestsTo("GET", "/v1/inbox");
    ASSERT_FALSE(inboxReads.empty());
    for (const auto& request : inboxReads)
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token);
}

// A service that takes connections and never answers: the inbox kept on disk is on screen at
// once, and a channel chosen then is read at once, while every network step still waits.
TEST_F(AppModelTest, AStalledServiceHoldsUpNeitherTheLocalInboxNorItsReadMarks)
{
    {
        auto first = makeModel();
        bootstrapped(*first);
        ASSERT_TRUE(waitFor([&] { return first->overview()->unreadTotal() == 1; }));
    }

    testing::SilentService silent;
    auto setup = setupFor(stand.service, folder, center, tokens, defaults);
    setup.environment["PELIMO_API"] = silent.baseUrl();
    auto model = std::make_unique<AppModel>(setup);
    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    QElapsedTimer clock;
    clock.start();
    model->windowAppeared();
    ASSERT_TRUE(waitFor([&] {
        return model->feed()->selection() == SidebarItem::app(stand.channel.id)
            && model->overview()->unreadTotal() == 1;
    }, 3000));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_EQ(model->overview()->subscriptions().size(), 1u);
    EXPECT_EQ(model->overview()->subscriptions().front().applicationName, "테스트 학급");
    EXPECT_TRUE(model->bootstrapping()); // the network steps are still waiting

    // The channel's messages come on screen first, as they are; its read mark follows.
    std::vector<InboxItem> firstShown;
    QObject::connect(model->feed(), &InboxFeedController::feedItemsChanged, model.get(), [&] {
        if (firstShown.empty())
            firstShown = model->feed()->feedItems();
    });
    model->feed()->handleSelectionChange(); // what the window does when the selection changes
    EXPECT_TRUE(waitFor([&] { return model->overview()->unreadTotal() == 0; }, 1000));
    ASSERT_EQ(firstShown.size(), 1u);
    EXPECT_FALSE(firstShown.front().readAt);
    EXPECT_TRUE(waitFor([&] { return !model->feed()->feedItems().empty() && model->feed()->feedItems().front().readAt; }));
    EXPECT_TRUE(model->bootstrapping());
    EXPECT_GT(silent.connections(), 0);

    silent.release();
    EXPECT_TRUE(waitFor([&] { return finished.count() == 1; }, 20000));
    // The read mark waits in the outbox for the service.
    EXPECT_EQ(model->store()->pendingOutboxOps().size(), 1u);
}

TEST_F(AppModelTest, StartUpRemovesTheImagesOfMessagesThatAreGone)
{
    {
        auto first = makeModel();
        bootstrapped(*first);
    }
    auto model = makeModel();
    const auto stored = model->store()->items(std::nullopt, std::nullopt);
    ASSERT_FALSE(stored.empty());
    const ImageCache& cache = model->imageCache();
    cache.writeFile("x", stored.front().messageId);
    cache.writeFile("x", "message-gone-long-ago");

    bootstrapped(*model);
    EXPECT_TRUE(waitFor([&] { return !cache.containsFile("message-gone-long-ago"); }));
    EXPECT_TRUE(cache.containsFile(stored.front().messageId));
}

// Quitting while the service takes connections and never answers: the requests under way end
// at once instead of holding the quit for their time limit, and what they were doing is kept as
// it was for the next start: the queued read mark counts no failed attempt, and the device keeps
// its identity.
TEST_F(AppModelTest, QuittingWhileTheServiceStallsEndsAtOnceAndKeepsWhatWasUnderWay)
{
    {
        auto first = makeModel();
        bootstrapped(*first);
        ASSERT_TRUE(waitFor([&] { return first->overview()->unreadTotal() == 1; }));
    }
    const auto token = tokens->load();
    ASSERT_TRUE(token.isFound());

    testing::SilentService silent;
    auto setup = setupFor(stand.service, folder, center, tokens, defaults);
    setup.environment["PELIMO_API"] = silent.baseUrl();
    auto model = std::make_unique<AppModel>(setup);
    model->windowAppeared();
    ASSERT_TRUE(waitFor([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    model->feed()->handleSelectionChange(); // what the window does when the selection changes
    // The channel is read locally and its read mark queued; a start-up step and the read mark's
    // drain both wait for the service.
    ASSERT_TRUE(waitFor([&] { return model->store()->pendingOutboxOps().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return silent.connections() >= 2; }));
    ASSERT_TRUE(model->bootstrapping());

    QElapsedTimer clock;
    clock.start();
    model.reset();
    // Far below the 30 seconds a request may take, with room for a loaded machine.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(center.added.empty()); // nothing was announced on the way out

    // The next start, with the service answering again: the read mark waited without a failure
    // counted, goes out, and the device is the one it was.
    const auto registrations = stand.service.requestsTo("POST", "/v1/devices").size();
    auto next = makeModel();
    const auto queued = next->store()->pendingOutboxOps();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, "markAppRead");
    EXPECT_EQ(queued[0].attempts, 0);
    EXPECT_EQ(queued[0].last_error, std::nullopt);
    bootstrapped(*next);
    EXPECT_TRUE(waitFor([&] { return next->store()->pendingOutboxOps().empty(); }));
    EXPECT_EQ(stand.service.requestsTo("POST", "/v1/inbox/read").size(), 1u);
    EXPECT_EQ(stand.service.requestsTo("POST", "/v1/devices").size(), registrations);
    EXPECT_EQ(tokens->load().token(), token.token());
}

TEST_F(AppModelTest, ClicksOnNotificationsReachTheirTargets)
{
    auto model = makeModel();
    bootstrapped(*model);
    QSignalSpy forward(model.get(), &AppModel::openInboxRequested);

    const auto posted = stand.post("클릭할 알림");
    poll(*model);
    ASSERT_EQ(center.added.size(), 1u);
    center.click(center.added[0].content.userInfo);
    EXPECT_EQ(model->feed()->selection(), SidebarItem::app(stand.channel.id));
    EXPECT_EQ(model->feed()->highlightId(), posted.id);
    EXPECT_EQ(forward.count(), 1);

    center.click({{"ddayId", "dd-1"}, {"reminderId", "dday-dd-1"}});
    EXPECT_EQ(model->feed()->selection(), SidebarItem::dday());
    EXPECT_TRUE(waitFor([&] { return model->pendingDDayItemId() == std::optional<std::string>("dd-1"); }, 2000));

    center.click({{"todoId", "td-1"}});
    EXPECT_EQ(model->feed()->selection(), SidebarItem::todo());
    EXPECT_TRUE(waitFor([&] { return model->pendingTodoItemId() == std::optional<std::string>("td-1"); }, 2000));
    EXPECT_EQ(forward.count(), 3);

    model.reset();
    center.click({{"todoId", "td-2"}}); // the model is gone: nothing happens
}

TEST_F(AppModelTest, ABurstIsAnnouncedAsAFewMessagesAndOneSummaryThatOpensTheChannel)
{
    auto model = makeModel();
    bootstrapped(*model);

    for (int i = 0; i < 300; ++i)
        stand.post("공지 " + std::to_string(i));
    poll(*model);

    ASSERT_EQ(center.added.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(center.added[i].content.userInfo.contains("messageId")) << i;
    const NotificationRequest& summary = center.added.back();
    EXPECT_EQ(summary.content.title, "테스트 학급: 새 메시지 295건");
    EXPECT_FALSE(summary.content.userInfo.contains("messageId"));

    QSignalSpy forward(model.get(), &AppModel::openInboxRequested);
    center.click(summary.content.userInfo);
    EXPECT_EQ(model->feed()->selection(), SidebarItem::app(stand.channel.id));
    EXPECT_EQ(forward.count(), 1);
}

TEST_F(AppModelTest, AServiceAddressThatDoesNotParseMeansNoServiceAndSaysSo)
{
    auto setup = setupFor(stand.service, folder, center, tokens, defaults);
    // The stand-in's own address without its scheme: neither it nor any other service is asked.
    const std::string withoutScheme = stand.service.baseUrl().substr(std::string("http://").size());
    setup.environment["PELIMO_API"] = withoutScheme;
    ::testing::internal::CaptureStderr();
    auto model = std::make_unique<AppModel>(setup);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("PELIMO_API \"" + withoutScheme + "\" is not a service address"), std::string::npos) << said;
    EXPECT_EQ(model->api()->baseUrl().host(), "service.invalid");

    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    model->bootstrap();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    poll(*model);
    // The update feed has an address of its own; the service is never asked.
    for (const auto& request : stand.service.requests())
        EXPECT_FALSE(request.path.starts_with("/v1/")) << request.path;
    EXPECT_THROW(model->api()->listSubscriptions(), TransportError);
}

TEST_F(AppModelTest, BadgeCountsUnreadAndShownDDayReminders)
{
    auto model = makeModel();
    bootstrapped(*model);
    ASSERT_TRUE(waitFor([&] { return model->badgeCount() == 1; }));
    EXPECT_EQ(model->badgeBase(), 1);

    center.delivered.push_back({{"dday-a", {}, std::nullopt}, {}});
    center.delivered.push_back({{"todo-b", {}, std::nullopt}, {}});
    QSignalSpy changed(model.get(), &AppModel::badgeCountChanged);
    model->refreshDockBadge();
    EXPECT_EQ(model->badgeCount(), 2);
    model->refreshDockBadge();
    EXPECT_EQ(changed.count(), 1); // the same number does not notify again
}

TEST_F(AppModelTest, ARefusedTokenMakesTheDeviceRegisterAgain)
{
    auto model = makeModel();
    bootstrapped(*model);
    const auto first = tokens->token();
    ASSERT_TRUE(first);
    stand.service.withState([&](standin::State& state) {
        for (auto& [id, device] : state.devices)
            if (device.token == *first)
                device.token = "revoked";
    });

    const auto posted = stand.post("다시 등록한 뒤");
    poll(*model);
    ASSERT_TRUE(tokens->token());
    EXPECT_NE(tokens->token(), first);

    // The new identity's inbox is backfilled into the wiped database (the tick after the one that
    // registered); what the device held before is not announced again, the new message is.
    poll(*model);
    ASSERT_EQ(model->store()->items(std::nullopt, std::nullopt).size(), 2u);
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].identifier, posted.id);
}

TEST_F(AppModelTest, ChannelsThatDisappearRaiseTheRemovalNoticeUntilSeenInAnActiveWindow)
{
    auto model = makeModel();
    bootstrapped(*model);
    stand.service.withState([](standin::State& state) { state.subscriptions.clear(); });

    QCoro::waitFor(model->refreshSubscriptions());
    EXPECT_TRUE(model->overview()->subscriptions().empty());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::removedFromChannel({"테스트 학급"}));
    EXPECT_EQ(loadDefaultsDictionary(defaults, "pendingRemovals").size(), 1u);

    model->setWindowActive(true);
    EXPECT_TRUE(loadDefaultsDictionary(defaults, "pendingRemovals").empty());
}

TEST_F(AppModelTest, TheSelectedChannelLeavingTheListClearsTheSelection)
{
    auto model = makeModel();
    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    model->windowAppeared();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(model->feed()->selection(), SidebarItem::app(stand.channel.id));

    stand.service.withState([](standin::State& state) { state.subscriptions.clear(); });
    QCoro::waitFor(model->refreshSubscriptions());
    EXPECT_FALSE(model->feed()->selection());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::removedFromChannel({"테스트 학급"}));
}

TEST_F(AppModelTest, UnsubscribingGoesToTheServiceAndRefreshesTheList)
{
    auto model = makeModel();
    QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
    model->windowAppeared();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    const SubscriptionSummary subscription = model->overview()->subscriptions().at(0);

    QCoro::waitFor(model->feed()->unsubscribe(subscription));
    EXPECT_TRUE(model->overview()->subscriptions().empty());
    EXPECT_FALSE(model->feed()->selection());
    EXPECT_FALSE(model->feed()->unsubscribeError());
    // The user left the channel: it says so, and no operator removal is recorded for later.
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::unsubscribed());
    EXPECT_TRUE(loadDefaultsDictionary(defaults, "pendingRemovals").empty());
    QCoro::waitFor(model->refreshSubscriptions());
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::unsubscribed());
}

// Quit; the service drops one of the device's subscriptions (not the first channel); start: the
// start shows the first cached channel at once, then its refresh finds the removal and tells it
// in the channel's place. Once the user has chosen something, nothing is taken away.
TEST_F(AppModelTest, ARemovalFoundAtStartIsAnnounced)
{
    const auto second = stand.service.addChannel({.name = "방과후 과학"});
    std::string firstName;
    std::string droppedId;
    std::string droppedName;
    {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
        model->windowAppeared();
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
        ASSERT_EQ(model->overview()->subscriptions().size(), 2u);
        firstName = model->overview()->subscriptions().at(0).applicationName;
        droppedId = model->overview()->subscriptions().at(1).applicationId;
        droppedName = model->overview()->subscriptions().at(1).applicationName;
    }
    stand.service.withState([&](standin::State& state) {
        std::erase_if(state.subscriptions, [&](const auto& entry) { return entry.second.channelId == droppedId; });
    });

    struct Case {
        const char* what;
        bool userMoves;
    };
    for (const Case c : {Case{"nothing chosen yet", false}, Case{"the user chose D-Day first", true}}) {
        SCOPED_TRACE(c.what);
        if (c.userMoves) {
            // The same removal once more, on a model that has not told it yet.
            saveDefaultsDictionary(defaults, {{droppedId, droppedName}}, "pendingRemovals");
            stand.service.delayNext("GET", "/v1/subscriptions", 1, std::chrono::milliseconds(400));
        }
        auto model = makeModel();
        QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
        model->windowAppeared();
        // Local first: the cached channel is on screen before the service has answered.
        ASSERT_TRUE(waitFor([&] { return model->feed()->selection().has_value(); }));
        ASSERT_TRUE(model->feed()->selection()->isApp());
        if (c.userMoves)
            model->feed()->setSelection(SidebarItem::dday());
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
        ASSERT_EQ(model->overview()->subscriptions().size(), 1u);
        EXPECT_EQ(model->overview()->subscriptions().at(0).applicationName, firstName);
        if (c.userMoves) {
            EXPECT_EQ(model->feed()->selection(), SidebarItem::dday());
        } else {
            EXPECT_FALSE(model->feed()->selection());
            EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::removedFromChannel({droppedName}));
        }
    }
}

TEST_F(AppModelTest, AnInboxThatCannotBeKeptOnDiskLivesInMemoryAndSaysSo)
{
    // The data folder's place is taken by a file, so neither folder nor database can be made.
    const std::filesystem::path blocker = std::filesystem::path(folder.path().toStdString()) / "Pelimo";
    std::ofstream(blocker) << "not a folder";

    auto model = makeModel();
    ASSERT_TRUE(model->storageNotice());
    EXPECT_EQ(*model->storageNotice(), AppModel::inMemoryStoreNotice());

    bootstrapped(*model);
    EXPECT_EQ(model->store()->items(std::nullopt, std::nullopt).size(), 1u);
    QSignalSpy changed(model.get(), &AppModel::storageNoticeChanged);
    model->dismissStorageNotice();
    model->dismissStorageNotice();
    EXPECT_FALSE(model->storageNotice());
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace pelimo
