/*
 * Tests MyChannelStore, which loads one operated channel at a time, against the seeded service:
 * loading, refreshing, sending, history and member paging, responses, threads, reminders and
 * uploads. SetUp signs the owner in and builds one store from a Setup carrying the shared client,
 * the account, the pool and an in-memory key-value store, and records the store's ack and
 * channel-gone callbacks into acks and gone. Many tests slow or fail a single request with
 * delayNext or failNext, then check that answers arriving late for a channel, screen or pager that
 * has moved on change nothing. LargeMembersTest holds a 2000-member channel to check how refreshes
 * catch its member list up.
 */
#include "app/console/ConsolePaging.h"
#include "app/console/MyChannelStore.h"
#include "core/console/ConsoleTexts.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/console/ConsoleFixture.h"

#include <QSignalSpy>

#include <algorithm>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using testing::ConsoleFixture;
using testing::waitFor;

class MyChannelStoreTest : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        owner = makeAccount();
        // The store reads its session from this account, so the owner must be signed in before
        // loads issue requests.
        ASSERT_TRUE(wait(owner->login("op@example.com", "password1")));
        MyChannelStore::Setup setup;
        setup.api = api;
        setup.account = owner.get();
        setup.pool = &pool;
        setup.defaults = &defaults;
        store = std::make_unique<MyChannelStore>(setup);
        // acks counts acknowledgement callbacks and gone collects the ids reported gone; tests
        // assert on these alongside the recorded requests.
        store->setOnAckChanged([this] { ++acks; });
        store->setOnChannelGone([this](const std::string& id) { gone.push_back(id); });
    }

    void TearDown() override
    {
        // The store is destroyed first, while the account, client and pool it was given are still
        // alive.
        store.reset();
        ConsoleFixture::TearDown();
    }

    // The response screen of `messageId`, as the pane opens it: shown, then loaded.
    void openResponse(const std::string& messageId)
    {
        // The screen is set before loading because loadResponse drops answers for a response
        // screen no longer shown.
        store->setScreen(ConsoleScreen::response(messageId));
        wait(store->loadResponse(messageId));
    }

    std::size_t requestsTo(const std::string& method, const std::string& path) const
    {
        return service.requestsTo(method, path).size();
    }

    std::unique_ptr<AccountStore> owner;
    InMemoryKeyValueStore defaults;
    std::unique_ptr<MyChannelStore> store;
    int acks = 0;
    std::vector<std::string> gone;
};

TEST_F(MyChannelStoreTest, LoadFillsTheDashboard)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    EXPECT_FALSE(store->loading());
    EXPECT_FALSE(store->errorMessage());
    ASSERT_TRUE(store->channel());
    EXPECT_EQ(store->channel()->name, "3학년 2반");
    EXPECT_EQ(store->subscribers().size(), 1u);
    ASSERT_EQ(store->history().size(), 1u);
    // The one ask sent in the channel counts toward the weekly figure and becomes the active ask
    // with its own statistics entry.
    EXPECT_EQ(store->weeklySent(), 1);
    EXPECT_EQ(store->activeAskId(), ask.id);
    EXPECT_EQ(store->askStats().count(ask.id), 1u);
    EXPECT_EQ(store->dashboardPager()->items().size(), 1u);
    EXPECT_TRUE(store->autoRefreshRunning());

    // A second load of the same channel asks only for details it lacks.
    service.clearRequests();
    wait(store->load(classroom.id));
    EXPECT_EQ(requestsTo("GET", "/v1/console/messages/" + ask.id), 0u);
}

// The first channel's answers arrive after the operator moved on: nothing of them shows.
TEST_F(MyChannelStoreTest, ASlowLoadOvertakenByAnotherChannelShowsNothingOfIt)
{
    askAndAnswer(classroom);
    // Only the classroom's channel and subscriber requests are slowed by 600 ms; the 50 ms sleep
    // lets the first load send them before the club load starts, so the classroom's answers land
    // last.
    service.delayNext("GET", "/v1/console/applications/" + classroom.id, 1, 600ms);
    service.delayNext("GET", "/v1/console/applications/" + classroom.id + "/subscribers", 1, 600ms);
    auto first = store->load(classroom.id);
    QThread::msleep(50);
    wait(store->load(club.id));
    // Draining the pool and the event queue delivers any late result, so the assertions see the
    // final state.
    wait(std::move(first));
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->appId(), club.id);
    ASSERT_TRUE(store->channel());
    EXPECT_EQ(store->channel()->name, "축구회");
    ASSERT_EQ(store->subscribers().size(), 1u);
    EXPECT_EQ(store->subscribers()[0].subscriptionId, clubMember.id);
    // The club has no messages, so an empty history and no active ask show the classroom's answers
    // were discarded.
    EXPECT_TRUE(store->history().empty());
    EXPECT_FALSE(store->activeAskId());
    EXPECT_FALSE(store->loading());
}

TEST_F(MyChannelStoreTest, AChangeOfChannelClosesWhatBelongedToThePreviousOne)
{
    wait(store->load(classroom.id));
    store->setScreen(ConsoleScreen::members());
    store->setSelecting(true);
    store->setComposerOpen(true);
    store->setComposerPrefill(store->subscribers());
    // Each of these belongs to the classroom; loading the club puts them all back to their
    // defaults, with the dashboard as the screen.
    store->setAttachment(AttachmentState::linked("https://example.com/a.jpg"));
    wait(store->load(club.id));
    EXPECT_EQ(store->screen(), ConsoleScreen::dashboard());
    EXPECT_FALSE(store->selecting());
    EXPECT_FALSE(store->composerOpen());
    EXPECT_FALSE(store->composerPrefill());
    EXPECT_TRUE(store->attachment().isEmpty());
}

TEST_F(MyChannelStoreTest, AChannelThatIsGoneIsReportedOnce)
{
    wait(store->load(classroom.id));
    service.removeChannel(classroom.id);
    // The second load of the removed channel reports it once, clears the channel data, sets no
    // error and stops the auto-refresh.
    wait(store->load(classroom.id));
    EXPECT_EQ(gone, std::vector<std::string>{classroom.id});
    EXPECT_FALSE(store->channel());
    EXPECT_TRUE(store->subscribers().empty());
    EXPECT_FALSE(store->errorMessage());
    EXPECT_FALSE(store->loading());
    EXPECT_FALSE(store->autoRefreshRunning());
}

TEST_F(MyChannelStoreTest, AnExpiredSessionSignsOut)
{
    // The session expires before any load, so the load's first request finds it gone.
    service.expireSessions(account.id);
    wait(store->load(classroom.id));
    EXPECT_FALSE(owner->loggedIn());
    EXPECT_FALSE(owner->session());
    EXPECT_FALSE(store->errorMessage());
    EXPECT_FALSE(store->loading());
    // Without a session a load only switches the channel.
    pool.waitForDone();
    service.clearRequests();
    wait(store->load(club.id));
    EXPECT_EQ(store->appId(), club.id);
    EXPECT_TRUE(service.requests().empty());
}

// Whichever call first finds the session gone signs out at once and marks it an expiry: a
// refresh of the screen on show, or a send, whose text says so rather than the service's words.
TEST_F(MyChannelStoreTest, TheFirstCallThatFindsTheSessionGoneSignsOutAtOnce)
{
    // The same check runs with a refresh, then with a send; the second pass signs in again because
    // the first signed out.
    for (const bool bySend : {false, true}) {
        SCOPED_TRACE(bySend ? "a send" : "a refresh");
        if (!owner->loggedIn()) {
            ASSERT_TRUE(wait(owner->login("op@example.com", "password1")));
        }
        wait(store->load(classroom.id));
        ASSERT_TRUE(store->channel());
        int loggedOut = 0;
        // Exactly one sign-out is expected per pass, so one expiry must not trigger the logout
        // hook twice.
        owner->setOnLoggedOut([&] { ++loggedOut; });
        service.expireSessions(account.id);
        if (bySend) {
            EXPECT_EQ(wait(store->send("notify", std::nullopt, "안내", std::nullopt, std::nullopt)),
                      std::string(ConsoleTexts::sessionExpired));
        } else {
            wait(store->refresh(AutoRefresh::RefreshScope::focus));
        }
        EXPECT_FALSE(owner->loggedIn());
        EXPECT_FALSE(owner->session());
        EXPECT_TRUE(owner->sessionExpired());
        EXPECT_EQ(loggedOut, 1);
        // loggedOut lives only in this pass, so the hook that captures it is removed before the
        // pass ends.
        owner->setOnLoggedOut({});
    }
    // The next log-in is no longer an expiry.
    ASSERT_TRUE(wait(owner->login("op@example.com", "password1")));
    EXPECT_FALSE(owner->sessionExpired());
}

// A send says in Korean what the service's known codes mean, and that an answer it could not
// read was not readable (rather than that the service could not be reached).
TEST_F(MyChannelStoreTest, SendFailuresAreSaidInTheOperatorsWords)
{
    // A new channel has no subscribers, so a send there is refused with the no-recipients text.
    const standin::Channel empty = service.addChannel({.name = "빈 채널", .ownerAccountId = account.id});
    wait(store->load(empty.id));
    EXPECT_EQ(wait(store->send("notify", std::nullopt, "안내", std::nullopt, std::nullopt)),
              std::string(ConsoleTexts::noRecipients));

    wait(store->load(classroom.id));
    const std::string sendPath = "/v1/console/applications/" + classroom.id + "/messages";
    standin::Response html;
    html.body = "<html><body>Bad gateway</body></html>";
    html.contentType = "text/html";
    standin::Response truncated;
    truncated.body = "{\"message_id\":";
    // Each case makes the next send answer with the given response: an HTML page, cut-off JSON and
    // a JSON array each give the unreadable-answer text, the 429 quota code gets the store's own
    // quota text, and the other code passes the service's message through.
    const std::vector<std::pair<standin::Response, std::string>> cases = {
        {html, ConsoleTexts::unreadableAnswer},
        {truncated, ConsoleTexts::unreadableAnswer},
        {standin::Response::json(nlohmann::json::array({1, 2})), ConsoleTexts::unreadableAnswer},
        {standin::Response::error(429, "quota_exceeded", "daily sending limit reached"), ConsoleTexts::quotaExceeded},
        {standin::Response::error(502, "bad_gateway", "업스트림 오류"), "업스트림 오류"},
    };
    for (const auto& [answer, text] : cases) {
        service.failNext("POST", sendPath, 1, answer);
        // Streaming the body names the failing case in the test output.
        EXPECT_EQ(wait(store->send("notify", std::nullopt, "안내", std::nullopt, std::nullopt)), text) << answer.body;
    }
}

TEST_F(MyChannelStoreTest, OtherFailuresKeepWhatLoadedAndSayWhy)
{
    // Only the release-requests listing fails; channel and members still load, the error shows the
    // service's message, and the auto-refresh does not start.
    service.failNext("GET", "/v1/console/applications/" + classroom.id + "/external-release-requests", 1,
                     standin::Response::error(500, "boom", "잠시 후 다시 시도해 주세요"));
    wait(store->load(classroom.id));
    EXPECT_TRUE(store->channel());
    EXPECT_EQ(store->subscribers().size(), 1u);
    EXPECT_EQ(store->errorMessage(), "잠시 후 다시 시도해 주세요");
    EXPECT_FALSE(store->loading());
    EXPECT_FALSE(store->autoRefreshRunning());
}

// Services that answer acknowledgements with 204 and no body are understood.
TEST_F(MyChannelStoreTest, ResponsesAndThreadsAcceptEmptyAcknowledgements)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    // Both acknowledgement endpoints answer once with 204 and no body; the store must treat that
    // as success.
    service.failNext("POST", "/v1/console/messages/" + ask.id + "/responses/ack", 1, standin::Response::empty(204));
    service.failNext("POST", "/v1/console/messages/" + ask.id + "/thread/seen", 1, standin::Response::empty(204));
    openResponse(ask.id);
    EXPECT_FALSE(store->errorMessage());
    ASSERT_TRUE(store->responseDetail());
    EXPECT_EQ(store->recipients().size(), 1u);
    // The member's reply starts unseen, and opening the response sends one acknowledgement,
    // raising acks to 1.
    EXPECT_EQ(store->unseenRecipients(), std::set<std::string>{classroomMember.id});
    EXPECT_EQ(acks, 1);

    // Opening the member's thread clears the unseen mark at once; the thread-seen acknowledgement
    // arrives later, raising acks to 2.
    store->openThread(ask.id, classroomMember.id);
    EXPECT_TRUE(store->unseenRecipients().empty());
    ASSERT_TRUE(waitFor([&] { return acks == 2; }));
    EXPECT_FALSE(store->threadLoadFailed());
    EXPECT_FALSE(store->threadTurns().empty());
}

TEST_F(MyChannelStoreTest, AResponseForAScreenNoLongerShownIsDropped)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    store->setScreen(ConsoleScreen::response(ask.id));
    // The detail is delayed 400 ms and the screen moves to the dashboard before it arrives, so the
    // late answer sets no detail and sends no acknowledgement.
    service.delayNext("GET", "/v1/console/messages/" + ask.id, 1, 400ms);
    auto loading = store->loadResponse(ask.id);
    store->setScreen(ConsoleScreen::dashboard());
    wait(std::move(loading));
    EXPECT_FALSE(store->responseDetail());
    EXPECT_EQ(acks, 0);
    EXPECT_EQ(requestsTo("POST", "/v1/console/messages/" + ask.id + "/responses/ack"), 0u);
}

TEST_F(MyChannelStoreTest, AnIdleResponseRefreshCostsTwoRequests)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    openResponse(ask.id);
    wait(store->refresh(AutoRefresh::RefreshScope::periodic)); // threads arrive: a change
    service.clearRequests();
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    // The count covers every recorded request, so any extra listing or acknowledgement during an
    // idle refresh would exceed two.
    EXPECT_EQ(service.requests().size(), 2u);
    // A new answer moves the statistics: the list follows and is acknowledged.
    service.withState([&](standin::State& state) {
        // Changing the stored choice moves the statistics without adding a reply, which makes the
        // refresh list recipients and acknowledge once.
        state.message(ask.id)->deliveries.front().reply->choice = "아니오";
    });
    service.clearRequests();
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    EXPECT_EQ(requestsTo("POST", "/v1/console/messages/" + ask.id + "/responses/ack"), 1u);
}

TEST_F(MyChannelStoreTest, SendingAndItsFailures)
{
    wait(store->load(classroom.id));
    // With a daily quota of 1 the first send returns no error and the second gets the daily-limit
    // text.
    service.withState([&](standin::State& state) { state.channels[classroom.id].dailyQuota = 1; });
    EXPECT_EQ(wait(store->send("notify", std::nullopt, "첫 알림", std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_EQ(wait(store->send("notify", std::nullopt, "둘째 알림", std::nullopt, std::nullopt)),
              "오늘 보낼 수 있는 알림을 다 썼습니다. 내일 다시 시도해 주세요.");
    // An empty re-notify list is refused rather than reported as sent.
    EXPECT_EQ(wait(store->sendReminder("", "다시 알려 드립니다")), "다시 알릴 구성원이 없습니다.");
    EXPECT_EQ(wait(store->sendReminder("", "  ")), "내용을 입력해 주세요.");
}

TEST_F(MyChannelStoreTest, LargeChannelIsReadWhole)
{
    // seedLarge creates a channel with the given member count under its own operator account,
    // which is signed in here.
    const std::string school = service.seedLarge(5000);
    ASSERT_TRUE(wait(owner->login("large@pelimo.app", "demo1234")));
    wait(store->load(school));
    // All 5000 members are read, far past one page, with no truncation.
    EXPECT_EQ(store->subscribers().size(), 5000u);
    EXPECT_FALSE(store->subscribersTruncated());
    ASSERT_TRUE(store->activeAskId());
    openResponse(*store->activeAskId());
    EXPECT_EQ(store->recipients().size(), 5000u);
    // Half of the 5000 recipients are unseen.
    EXPECT_EQ(store->unseenRecipients().size(), 2500u);
    ASSERT_TRUE(store->responseStats());
    // Queued, sent and failed deliveries add up to the member count.
    EXPECT_EQ(store->responseStats()->deliveries.queued + store->responseStats()->deliveries.sent +
                  store->responseStats()->deliveries.failed,
              5000);
}

TEST_F(MyChannelStoreTest, PagerMovesAndKeepsAnUnknownTotal)
{
    for (int i = 0; i < 12; ++i)
        service.addMessage({.channelId = classroom.id, .body = "알림 " + std::to_string(i)});
    wait(store->load(classroom.id));
    HistoryPager* pager = store->dashboardPager();
    // Twelve messages make three pages for the dashboard pager.
    EXPECT_EQ(pager->pageCount(), 3);
    wait(store->loadHistoryPage(pager, HistoryPager::Direction::next));
    wait(store->loadHistoryPage(pager, HistoryPager::Direction::next));
    // Two steps forward reach the last page: index 3, counted from 1, with one cursor per page
    // visited and no forward move left.
    EXPECT_EQ(pager->pageIndex(), 3);
    EXPECT_EQ(pager->cursorStack().size(), 3u);
    EXPECT_FALSE(pager->canGoForward());
    // From here the service omits the total; moving back keeps the page count already known.
    service.withState([](standin::State& state) { state.historyWithoutTotal = true; });
    wait(store->loadHistoryPage(pager, HistoryPager::Direction::prev));
    EXPECT_EQ(pager->pageIndex(), 2);
    EXPECT_EQ(pager->pageCount(), 3);

    // An answer of a reset pager changes nothing, not even its loading flag.
    service.delayNext("GET", "/v1/console/applications/" + classroom.id + "/history", 1, 300ms);
    auto moving = pager->load(HistoryPager::Direction::first, *owner->session(), classroom.id);
    // The reset puts the pager on page 1 with no items, and the delayed answer then returns
    // nullopt and leaves both as they are.
    pager->reset();
    EXPECT_EQ(wait(std::move(moving)), std::nullopt);
    EXPECT_TRUE(pager->items().empty());
    EXPECT_EQ(pager->pageIndex(), 1);
}

TEST_F(MyChannelStoreTest, MarkingTheDashboardSeenCountsNewMembersFromThen)
{
    wait(store->load(classroom.id));
    EXPECT_EQ(store->newMemberCount(), 0);
    store->markDashboardSeen();
    // The last-seen time is kept in the defaults store under a key built from the channel id.
    EXPECT_EQ(store->lastSeenKey(), "pel.mychannel.lastseen." + classroom.id);
    // The service dates members to the second: the newcomer joins a few seconds later.
    const standin::Device newcomer = service.addDevice("ios", "새 멤버");
    const standin::Subscription joined = service.subscribe(newcomer.id, classroom.id);
    service.withState([&](standin::State& state) {
        // Dating the join 3 s ahead places it after the seen mark even at one-second resolution.
        state.subscriptions[joined.id].createdAt = standin::now() + 3s;
    });
    wait(store->load(classroom.id));
    EXPECT_EQ(store->newMemberCount(), 1);
}

// Lists to the end stop at the ceiling, or at a service that repeats its cursor, and say so.
TEST_F(MyChannelStoreTest, PagedListsStopAtTheCeilingOrACycleAndSaySo)
{
    const std::string school = service.seedLarge(1200);
    ASSERT_TRUE(wait(owner->login("large@pelimo.app", "demo1234")));
    const std::string session = *owner->session();
    const PagedList<ConsoleSubscriber> all = ConsolePaging::allMembers(*api, session, school);
    EXPECT_EQ(all.items.size(), 1200u);
    EXPECT_FALSE(all.truncated);
    // Pages hold 200 members; with a ceiling of 500 the reader stops after the page that passes
    // it, at 600 items, and marks the list truncated.
    const PagedList<ConsoleSubscriber> capped = ConsolePaging::allMembers(*api, session, school, 500);
    EXPECT_EQ(capped.items.size(), 600u); // whole pages of 200
    EXPECT_TRUE(capped.truncated);

    int served = 0;
    // The replaced route answers each page with one new member and the same next cursor; the
    // reader takes the second page, finds the cursor repeated, and stops at two items with
    // truncated set.
    service.addRoute("GET", "/v1/console/applications/" + classroom.id + "/subscribers",
                     [&served](const standin::RecordedRequest&) {
                         ++served;
                         return standin::Response::json(
                             {{"subscribers",
                               {{{"subscription_id", "sub-" + std::to_string(served)},
                                 {"platform", "ios"},
                                 {"push_enabled", true},
                                 {"created_at", "2026-01-01T00:00:00Z"}}}},
                              {"next_cursor", "again"}});
                     });
    const PagedList<ConsoleSubscriber> cycling = ConsolePaging::allMembers(*api, session, classroom.id);
    EXPECT_EQ(cycling.items.size(), 2u);
    EXPECT_TRUE(cycling.truncated);
}

TEST_F(MyChannelStoreTest, ALateUploadAnswerDoesNotOverwriteANewerAttachment)
{
    wait(store->load(classroom.id));
    // The preparer is replaced so uploads need no real image; it returns the given data and name
    // in a Prepared value.
    store->setImagePreparer([](const std::string& data, const std::string& name) {
        return std::optional<Prepared>(Prepared{"\xFF\xD8\xFF" + data, 4, 3, name});
    });
    // The upload's answer is delayed; a linked attachment set while it is pending stays after the
    // late answer lands.
    service.delayNext("POST", "/v1/console/applications/" + classroom.id + "/images", 1, 500ms);
    auto first = store->uploadImage("jpeg-1", "a.jpg");
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<AttachmentState::Uploading>(store->attachment().value); }));
    store->setAttachment(AttachmentState::linked("https://example.com/b.jpg"));
    wait(std::move(first));
    EXPECT_EQ(store->attachment(), AttachmentState::linked("https://example.com/b.jpg"));

    // A second intake overtakes the first in the same way.
    service.delayNext("POST", "/v1/console/applications/" + classroom.id + "/images", 1, 500ms);
    // The slow upload finishes after the third file's, and the attachment ends Ready with the
    // later file's name.
    auto slow = store->uploadImage("jpeg-2", "b.jpg");
    wait(store->uploadImage("jpeg-3", "c.jpg"));
    wait(std::move(slow));
    ASSERT_TRUE(std::holds_alternative<AttachmentState::Ready>(store->attachment().value));
    EXPECT_EQ(store->attachment().prepared()->displayName, "c.jpg");
}

TEST_F(MyChannelStoreTest, SendAnswersBeforeTheReloadAndKeepsEverythingOnFailure)
{
    wait(store->load(classroom.id));
    store->setSelecting(true);
    // An empty prefill list means a send to nobody: it returns an error text and leaves selection
    // mode on.
    store->setComposerPrefill(std::vector<ConsoleSubscriber>{});
    // An empty prefill is nobody, never everybody.
    EXPECT_TRUE(wait(store->send("notify", std::nullopt, "아무도", std::nullopt, std::nullopt)));
    EXPECT_TRUE(store->selecting());

    store->setComposerPrefill(std::nullopt);
    store->setAttachment(AttachmentState::linked("https://example.com/a.jpg"));
    // With the channel reload delayed 800 ms, send returns while the reload is still loading,
    // after clearing selection and attachment.
    service.delayNext("GET", "/v1/console/applications/" + classroom.id, 1, 800ms);
    EXPECT_EQ(wait(store->send("notify", std::nullopt, "모두에게", std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_TRUE(store->loading()); // the reload runs behind
    EXPECT_FALSE(store->selecting());
    EXPECT_TRUE(store->attachment().isEmpty());
    const auto sent = service.requestsTo("POST", "/v1/console/applications/" + classroom.id + "/messages");
    ASSERT_FALSE(sent.empty());
    const auto body = nlohmann::json::parse(sent.back().body);
    // The attachment link reached the send's body before the store cleared it.
    EXPECT_EQ(body.at("image"), "https://example.com/a.jpg");
    ASSERT_TRUE(waitFor([&] { return !store->loading(); }));
    EXPECT_EQ(store->history().size(), 1u);
}

TEST_F(MyChannelStoreTest, FailedListsKeepWhatTheyShowedAndSayWhy)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    wait(store->loadScheduled());
    openResponse(ask.id);
    wait(store->loadThreadSummaries(ask.id));
    ASSERT_EQ(store->recipients().size(), 1u);
    ASSERT_EQ(store->threadSummaries().size(), 1u);
    store->setScreen(ConsoleScreen::dashboard());
    // A time one hour ahead, cut to milliseconds, schedules the message; the scheduled list is
    // reloaded before schedule returns, and the toast tells when it will go.
    const Timestamp later = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()) + 1h;
    EXPECT_EQ(wait(store->schedule("notify", std::nullopt, "나중에", std::nullopt, std::nullopt, later)), std::nullopt);
    ASSERT_EQ(store->scheduled().size(), 1u); // reloaded before it answered
    ASSERT_TRUE(store->toast());
    EXPECT_TRUE(store->toast()->ends_with("에 보냅니다"));
    store->setScreen(ConsoleScreen::response(ask.id));

    const auto refusal = standin::Response::error(500, "boom", "잠시 후 다시 시도해 주세요");
    // Each of the three listings fails once with the same refusal.
    service.failNext("GET", "/v1/console/messages/" + ask.id + "/recipients", 1, refusal);
    service.failNext("GET", "/v1/console/messages/" + ask.id + "/threads", 1, refusal);
    service.failNext("GET", "/v1/console/applications/" + classroom.id + "/scheduled", 1, refusal);
    wait(store->loadRecipients(std::string("none")));
    wait(store->loadThreadSummaries(ask.id));
    wait(store->loadScheduled());
    // The recipients of another filter do not stay under the new one: the list empties.
    EXPECT_TRUE(store->recipients().empty());
    EXPECT_EQ(store->recipientsError(), "잠시 후 다시 시도해 주세요");
    // Threads and scheduled keep what they showed, with the service's message as their error.
    EXPECT_EQ(store->threadSummaries().size(), 1u);
    EXPECT_EQ(store->threadSummariesError(), "잠시 후 다시 시도해 주세요");
    EXPECT_EQ(store->scheduled().size(), 1u);
    EXPECT_EQ(store->scheduledError(), "잠시 후 다시 시도해 주세요");

    // Another message's threads are never shown for this one, even when its listing fails.
    const standin::Message other = askAndAnswer(classroom);
    service.failNext("GET", "/v1/console/messages/" + other.id + "/threads", 1, refusal);
    wait(store->loadThreadSummaries(other.id));
    EXPECT_TRUE(store->threadSummaries().empty());

    // A success clears the text.
    wait(store->loadRecipients(std::nullopt));
    EXPECT_FALSE(store->recipientsError());
}

// A refresh that saw the answers move but could not list them acknowledges nothing, and lists
// again on the next tick.
TEST_F(MyChannelStoreTest, AResponseRefreshAcknowledgesOnlyWhatItShowed)
{
    const standin::Message ask = askAndAnswer(classroom);
    wait(store->load(classroom.id));
    openResponse(ask.id);
    // The first periodic refresh brings the threads in, settling the baseline for the next steps.
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    const std::string ackPath = "/v1/console/messages/" + ask.id + "/responses/ack";
    const std::string listPath = "/v1/console/messages/" + ask.id + "/recipients";

    service.withState([&](standin::State& state) {
        state.message(ask.id)->deliveries.front().reply->choice = "아니오";
    });
    // The recipients listing fails once on the refresh that notices the change.
    service.failNext("GET", listPath, 1, standin::Response::error(500, "boom", "잠시 후"));
    service.clearRequests();
    const int acksBefore = acks;
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    EXPECT_EQ(service.requestsTo("GET", listPath).size(), 1u);
    EXPECT_EQ(service.requestsTo("POST", ackPath).size(), 0u);
    EXPECT_EQ(acks, acksBefore);

    service.clearRequests();
    // The next tick lists again, succeeds and acknowledges exactly once.
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    EXPECT_EQ(service.requestsTo("GET", listPath).size(), 1u);
    EXPECT_EQ(service.requestsTo("POST", ackPath).size(), 1u);
    EXPECT_EQ(acks, acksBefore + 1);
}

TEST_F(MyChannelStoreTest, AStalePagerAnswerLeavesTheNewerLoadAlone)
{
    for (int i = 0; i < 7; ++i)
        service.addMessage({.channelId = classroom.id, .body = "알림 " + std::to_string(i)});
    wait(store->load(classroom.id));
    HistoryPager* pager = store->historyPager();
    const std::string path = "/v1/console/applications/" + classroom.id + "/history";
    const std::string session = *owner->session();

    // A failure from before a reset reports nothing.
    service.delayNext("GET", path, 1, 400ms);
    service.failNext("GET", path, 1, standin::Response::error(500, "boom", "실패"));
    auto failing = pager->load(HistoryPager::Direction::first, session, classroom.id);
    pager->reset();
    EXPECT_EQ(wait(std::move(failing)), std::nullopt);

    // An answer from before a reset leaves the newer load running.
    // The older request must reach the service first, or the two delays change places.
    service.delayNext("GET", path, 1, 300ms);
    const std::size_t asked = service.requestsTo("GET", path).size();
    auto old = pager->load(HistoryPager::Direction::first, session, classroom.id);
    ASSERT_TRUE(waitFor([&] { return service.requestsTo("GET", path).size() > asked; }));
    pager->reset();
    // The newer load is slowed 1500 ms so it is still running when the older answer lands.
    service.delayNext("GET", path, 1, 1500ms);
    auto newer = pager->load(HistoryPager::Direction::first, session, classroom.id);
    wait(std::move(old));
    // The older answer leaves the loading flag to the newer load and adds no items.
    EXPECT_TRUE(pager->loading());
    EXPECT_TRUE(pager->items().empty());
    wait(std::move(newer));
    EXPECT_FALSE(pager->loading());
    // The newer answer then fills all seven items.
    EXPECT_EQ(pager->items().size(), 7u);
}

TEST_F(MyChannelStoreTest, ARefreshAnswered404ReportsTheChannelGone)
{
    wait(store->load(classroom.id));
    ASSERT_TRUE(store->autoRefreshRunning());
    service.removeChannel(classroom.id);
    // A periodic refresh that finds the channel removed reports it through the gone callback and
    // stops the loop.
    wait(store->refresh(AutoRefresh::RefreshScope::periodic));
    EXPECT_EQ(gone, std::vector<std::string>{classroom.id});
    EXPECT_FALSE(store->channel());
    EXPECT_FALSE(store->autoRefreshRunning());
}

TEST_F(MyChannelStoreTest, ReNotifyGoesToThoseWhoHaveNotAnswered)
{
    const standin::Message ask = askAndAnswer(classroom);
    const standin::Device quiet = service.addDevice("android", "조용한 멤버");
    // This device does not answer the second question, so it is the only reminder target for it.
    const standin::Subscription silent = service.subscribe(quiet.id, classroom.id);
    // The second question: the first member answers, the newcomer does not.
    standin::Message second = service.addMessage(
        {.channelId = classroom.id, .kind = "ask", .body = "다음 주는요?", .choices = std::vector<std::string>{"예", "아니오"}});
    service.withState([&](standin::State& state) {
        for (standin::Delivery& delivery : state.message(second.id)->deliveries) {
            if (delivery.subscriptionId == classroomMember.id)
                delivery.reply = standin::Reply{std::string("예"), std::nullopt, standin::now(), {}, {}};
        }
    });
    wait(store->load(classroom.id));
    store->openRemind(second.id);
    EXPECT_TRUE(store->remindOpen());
    ASSERT_TRUE(waitFor([&] { return !store->remindLoading(); }));
    EXPECT_FALSE(store->remindLoadFailed());
    EXPECT_EQ(store->remindTargets(), std::vector<std::string>{silent.id});
    // With the sheet open the empty first argument sends to the loaded targets; on success the
    // sheet closes and the toast counts one member.
    EXPECT_EQ(wait(store->sendReminder("", "다시 알려 드립니다")), std::nullopt);
    EXPECT_FALSE(store->remindOpen());
    EXPECT_EQ(store->toast(), "미응답 1명에게 다시 알렸습니다");

    // A sheet opened for another question meanwhile is not filled by the first one's answer.
    service.delayNext("GET", "/v1/console/messages/" + ask.id + "/recipients", 1, 500ms);
    store->openRemind(ask.id);
    store->openRemind(second.id);
    ASSERT_TRUE(waitFor([&] { return !store->remindLoading(); }));
    // The first question's delayed listing is drained here, so its late answer has had its chance
    // to overwrite the sheet.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->remindMessageId(), second.id);
    EXPECT_EQ(store->remindTargets(), std::vector<std::string>{silent.id});
}

// The figures do not wait for a long member list, whose pages show one by one as they arrive; a
// reload of the same channel replaces the list once, whole.
TEST_F(MyChannelStoreTest, MembersArriveByPageWithoutHoldingUpTheFigures)
{
    const std::string school = service.seedLarge(1000);
    ASSERT_TRUE(wait(owner->login("large@pelimo.app", "demo1234")));
    const std::string path = "/v1/console/applications/" + school + "/subscribers";
    // Long enough that the figures, which do not wait for the members, come first even on a busy machine.
    service.delayNext("GET", path, 5, 600ms);
    std::vector<std::size_t> shown;
    // shown records the member count at each subscribers change; membersAtFigures records how many
    // members were held when the read-rate figure changed.
    QObject::connect(store.get(), &MyChannelStore::subscribersChanged, [&] { shown.push_back(store->subscribers().size()); });
    std::optional<std::size_t> membersAtFigures;
    QObject::connect(store.get(), &MyChannelStore::avgReadRateChanged,
                     [&] { membersAtFigures = store->subscribers().size(); });
    wait(store->load(school));
    ASSERT_TRUE(membersAtFigures);
    // Fewer than 1000 members at the figures means they did not wait, and the 1000 members arrive
    // as five pages of 200.
    EXPECT_LT(*membersAtFigures, 1000u);
    EXPECT_EQ(shown, (std::vector<std::size_t>{200, 400, 600, 800, 1000}));
    EXPECT_FALSE(store->subscribersTruncated());

    shown.clear();
    // A reload with the same members emits nothing; one more member gives a single change at 1001,
    // not one per page.
    wait(store->load(school));
    EXPECT_EQ(shown, std::vector<std::size_t>{}); // the same members: nothing to redraw
    const standin::Device newcomer = service.addDevice("ios", "새 멤버");
    service.subscribe(newcomer.id, school);
    wait(store->load(school));
    EXPECT_EQ(shown, std::vector<std::size_t>{1001});
}

// The recipients show once the message and its statistics do, then page by page; a load whose
// message failed shows none of them, even when they arrive.
TEST_F(MyChannelStoreTest, RecipientsFollowTheMessagePageByPage)
{
    const std::string school = service.seedLarge(1000);
    ASSERT_TRUE(wait(owner->login("large@pelimo.app", "demo1234")));
    wait(store->load(school));
    ASSERT_TRUE(store->activeAskId());
    const std::string ask = *store->activeAskId();
    store->setScreen(ConsoleScreen::response(ask));
    const std::string path = "/v1/console/messages/" + ask + "/recipients";
    service.delayNext("GET", path, 5, 100ms);
    std::vector<std::size_t> shown;
    bool messageFirst = true;
    auto connection = QObject::connect(store.get(), &MyChannelStore::recipientsChanged, [&] {
        shown.push_back(store->recipients().size());
        // messageFirst stays true only if every recipients change came after the detail and
        // statistics were set.
        messageFirst = messageFirst && store->responseDetail() && store->responseStats();
    });
    wait(store->loadResponse(ask));
    EXPECT_TRUE(messageFirst);
    EXPECT_EQ(shown, (std::vector<std::size_t>{200, 400, 600, 800, 1000}));
    // Half of the 1000 recipients are unseen, and the response is acknowledged once.
    EXPECT_EQ(store->unseenRecipients().size(), 500u);
    EXPECT_EQ(acks, 1);
    QObject::disconnect(connection);

    service.delayNext("GET", path, 5, 100ms);
    // The second load's message detail fails; the delayed recipient pages still arrive but are not
    // shown, and no further acknowledgement is sent.
    service.failNext("GET", "/v1/console/messages/" + ask, 1, standin::Response::error(500, "boom", "실패"));
    wait(store->loadResponse(ask));
    EXPECT_TRUE(store->responseLoadFailed());
    EXPECT_EQ(store->errorMessage(), "실패");
    // The 800 ms wait outlasts the five 100 ms delays, giving the recipient pages time to arrive.
    QTest::qWait(800);
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->recipients().empty());
    EXPECT_EQ(acks, 1);
}

// The loop follows the screen it started on: it ends at its first wake after a switch, starts
// again on the dashboard, and asks nothing while the window is inactive.
TEST_F(MyChannelStoreTest, TheAutoRefreshFollowsTheScreenAndTheWindow)
{
    // A 60 ms interval makes the loop tick quickly; after the load it asks for history within the
    // waitFor.
    store->setAutoRefreshInterval(60ms);
    wait(store->load(classroom.id));
    const std::string historyPath = "/v1/console/applications/" + classroom.id + "/history";
    service.clearRequests();
    ASSERT_TRUE(waitFor([&] { return !service.requestsTo("GET", historyPath).empty(); }));

    // Leaving the dashboard ends the loop at its next wake, and returning starts it again at once.
    store->setScreen(ConsoleScreen::members());
    ASSERT_TRUE(waitFor([&] { return !store->autoRefreshRunning(); }));
    store->setScreen(ConsoleScreen::dashboard());
    EXPECT_TRUE(store->autoRefreshRunning());

    // A refresh already running may still finish; after it the ticks ask for nothing.
    store->setWindowActive(false);
    bool quiet = false;
    // The loop keeps running while the window is inactive but its ticks send nothing; up to 20
    // windows of 400 ms are tried for one without requests, so a refresh in flight may finish
    // first.
    for (int i = 0; i < 20 && !quiet; ++i) {
        service.clearRequests();
        QTest::qWait(400);
        quiet = service.requests().empty();
    }
    EXPECT_TRUE(quiet);
    EXPECT_TRUE(store->autoRefreshRunning());
}

TEST_F(MyChannelStoreTest, TheOpenHookEndsTheLoadOnTheFirstThread)
{
    const standin::Message ask = askAndAnswer(classroom);
    MyChannelStore::Setup setup;
    setup.api = api;
    setup.account = owner.get();
    setup.pool = &pool;
    setup.defaults = &defaults;
    // The open-hook environment entry makes the load end on the first thread of the answered ask:
    // the classroom member's thread.
    setup.environment = {{"PELIMO_OPEN", "thread"}};
    MyChannelStore hooked(setup);
    wait(hooked.load(classroom.id));
    EXPECT_EQ(hooked.screen(), ConsoleScreen::thread(ask.id, classroomMember.id));
    EXPECT_TRUE(waitFor([&] { return !hooked.threadTurns().empty(); }));
}


// A long member list read whole once is only caught up from its start by a refresh: the service
// lists the newest first, so a refresh with nothing new costs one page, and who joined, left or
// was renamed near the top shows after the pages that reach back to the list held.
class LargeMembersTest : public MyChannelStoreTest {
protected:
    static constexpr int members = 2000; // ten pages

    void SetUp() override
    {
        MyChannelStoreTest::SetUp();
        school = service.seedLarge(members);
        ASSERT_TRUE(wait(owner->login("large@pelimo.app", "demo1234")));
        std::optional<std::string> operatorId;
        // The owner id is read from the service state because seedLarge returns only the channel
        // id; the second channel belongs to the same account.
        service.withState([&](standin::State& state) { operatorId = state.channels[school].ownerAccountId; });
        otherChannel = service.addChannel({.name = "2학년 1반", .ownerAccountId = operatorId}).id;
        wait(store->load(school));
        ASSERT_EQ(store->subscribers().size(), std::size_t(members));
        // The initial load has read all 2000 members; the members screen is shown for the tests
        // that follow.
        store->setScreen(ConsoleScreen::members());
    }

    // Counts recorded requests to the member listing, which measures how many pages a step read.
    std::size_t memberPagesRead() const { return requestsTo("GET", "/v1/console/applications/" + school + "/subscribers"); }

    // What the service lists now, read whole.
    std::vector<ConsoleSubscriber> serviceList() const
    {
        return ConsolePaging::allMembers(*api, *owner->session(), school).items;
    }

    std::string school;
    std::string otherChannel;
};

TEST_F(LargeMembersTest, ARefreshReadsFromTheTopUntilItMeetsTheListItHolds)
{
    QSignalSpy changes(store.get(), &MyChannelStore::subscribersChanged);
    service.clearRequests();
    wait(store->refresh(AutoRefresh::RefreshScope::focus));
    // A refresh with nothing new reads one member page, at most three requests in all, and emits
    // no change.
    EXPECT_LE(service.requests().size(), 3u);
    EXPECT_EQ(memberPagesRead(), 1u);
    EXPECT_EQ(changes.count(), 0);

    // One joins (the newest, on top), one near the top leaves and another is renamed.
    const std::string left = store->subscribers()[3].subscriptionId;
    const std::string renamed = store->subscribers()[7].subscriptionId;
    const standin::Device newcomer = service.addDevice("ios", "새 학생");
    const standin::Subscription joined = service.subscribe(newcomer.id, school);
    service.withState([&](standin::State& state) {
        state.subscriptions[joined.id].createdAt = standin::now() + std::chrono::seconds(5);
        state.subscriptions.erase(left);
        state.subscriptions[renamed].ownerDisplayName = "이름 바뀜";
    });
    service.clearRequests();
    wait(store->refresh(AutoRefresh::RefreshScope::focus));
    EXPECT_LE(service.requests().size(), 3u);
    const std::vector<ConsoleSubscriber> expected = serviceList();
    // One joined and one left, so the count stays 2000, and the held list equals the service's
    // full listing.
    ASSERT_EQ(store->subscribers().size(), std::size_t(members));
    EXPECT_EQ(store->subscribers(), expected);
    EXPECT_EQ(store->subscribers().front().subscriptionId, joined.id);
    EXPECT_TRUE(std::none_of(store->subscribers().begin(), store->subscribers().end(),
                             [&](const ConsoleSubscriber& m) { return m.subscriptionId == left; }));
    EXPECT_FALSE(store->subscribersTruncated());
}

// What the catch-up does not reach (a change below the pages it reads) shows with the next whole
// reading: choosing the channel again, or another channel and back.
TEST_F(LargeMembersTest, AReloadOrAChannelSwitchReadsTheWholeList)
{
    // The oldest member sits on the last page, out of a catch-up's reach; a load reads all ten
    // pages.
    const std::string oldest = store->subscribers().back().subscriptionId;
    service.withState([&](standin::State& state) { state.subscriptions.erase(oldest); });
    service.clearRequests();
    wait(store->load(school));
    EXPECT_EQ(memberPagesRead(), 10u);
    EXPECT_EQ(store->subscribers(), serviceList());

    // Switching to the other channel and back reads the whole list again: ten pages and 1999
    // members.
    wait(store->load(otherChannel));
    service.clearRequests();
    wait(store->load(school));
    EXPECT_EQ(memberPagesRead(), 10u);
    EXPECT_EQ(store->subscribers().size(), std::size_t(members - 1));
}

// The operator's own edit of a member far down the list shows at once; the reload behind it only
// catches the list up.
TEST_F(LargeMembersTest, AnEditedMemberShowsWithoutReadingTheListAgain)
{
    // The member is five from the end, on the last page; the update reads at most two pages, yet
    // the list matches the service and the edited fields show at the same index.
    const ConsoleSubscriber member = store->subscribers()[members - 5];
    service.clearRequests();
    wait(store->updateMember(member, std::string("반장"), std::string("연락 담당")));
    EXPECT_LE(memberPagesRead(), 2u);
    EXPECT_EQ(store->subscribers(), serviceList());
    EXPECT_EQ(store->subscribers()[members - 5].ownerDisplayName, "반장");
    EXPECT_EQ(store->subscribers()[members - 5].ownerNote, "연락 담당");
}

} // namespace
} // namespace pelimo
