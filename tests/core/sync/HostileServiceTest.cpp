// Syncs against a service that answers with broken or hostile data. In every case the sync ends
// within bounds, and once the fault is over the inbox receives again with nothing stored or queued
// lost.

#include "tests/core/sync/SyncFixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <set>

#include <unistd.h>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;
using standin::RecordedRequest;
using standin::Response;

// Fixture that adds helpers over SyncFixture: reading and setting the saved cursor, listing stored
// ids, building items in the service's format, counting log lines, and priming a baseline before a
// fault.
class HostileServiceTest : public SyncFixture {
public:
    // The table of faults below works through these.
    using SyncFixture::channelA;
    using SyncFixture::engine;
    using SyncFixture::inboxReads;
    using SyncFixture::service;

    void SetUp() override
    {
        SyncFixture::SetUp();
        // Short bounds, so a trickling or stalled answer fails within the test's time.
        api->setLimits({.totalTimeout = 2s, .maxAnswerBytes = APIClient::Limits{}.maxAnswerBytes});
    }

    // The cursor lives in the sync meta row, and no row means no cursor.
    std::optional<std::string> savedCursor() const
    {
        const auto meta = store->readSyncMeta();
        return meta ? meta->last_cursor : std::nullopt;
    }

    // Rewrites only the cursor of the existing meta row, so a case can start from an old or
    // missing position; the assertion needs the row to exist, which prime's first sync provides.
    void setSavedCursor(std::optional<std::string> cursor)
    {
        auto meta = store->readSyncMeta();
        ASSERT_TRUE(meta);
        meta->last_cursor = std::move(cursor);
        store->writeSyncMeta(*meta);
    }

    std::set<std::string> localIds() const
    {
        std::set<std::string> ids;
        for (const auto& item : store->items(std::nullopt, std::nullopt))
            ids.insert(item.messageId);
        return ids;
    }

    // Cases build a sync cursor as "s" plus this number, pointing past every message the service
    // holds.
    std::int64_t newestSequence()
    {
        std::int64_t newest = 0;
        service.withState([&](standin::State& state) {
            for (const auto& message : state.messages)
                newest = std::max(newest, message.sequence);
        });
        return newest;
    }

    // An inbox item as the service sends it.
    nlohmann::json itemJson(const std::string& id, const std::string& kind = "notify") const
    {
        // thread_id equals the message id, and created_at takes the service's current time.
        return {{"message_id", id},
                {"kind", kind},
                {"body", "본문 " + id},
                {"priority", "normal"},
                {"created_at", standin::formatInstant(standin::now())},
                {"application", {{"id", channelA.id}, {"name", channelA.name}}},
                {"thread_id", id}};
    }

    // Used to require that a skipped item or a refusal is logged exactly once.
    std::size_t countLinesWith(std::string_view text)
    {
        const auto lines = logged();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // The baseline every case starts from: messages stored, a cursor saved, an action queued.
    void prime()
    {
        // Three stored messages and a saved cursor give every case a position that a fault could
        // lose.
        baseline = sendMessages(channelA.id, 3, "base");
        ASSERT_EQ(engine->syncAll().size(), 3u);
        ASSERT_TRUE(savedCursor());
        // The queued markAppRead for channel B is held back by 1000 scripted 503s on
        // /v1/inbox/read, so it stays in the outbox through the fault and must still go out
        // afterwards.
        outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelB.id}}, "queued");
        service.failNext("POST", "/v1/inbox/read", 1000, Response::error(503, "unavailable", "점검 중"));
    }

    // After the fault: the service behaves, new messages arrive and are announced once, and
    // nothing stored or queued was lost.
    void expectReceivingAgain()
    {
        // Clearing scripts and routes ends the fault, and with it the 503s holding back the queued
        // action.
        service.clearScripts();
        service.clearRoutes();
        const auto later = sendMessages(channelB.id, 2, "after");
        // Moving the clock on by the longest outbox retry delay makes the held action due again in
        // this sync.
        advanceClock(SyncEngine::outboxLongestRetryDelay);
        std::vector<InboxItem> fresh = engine->syncAll();
        const auto freshIds = idsOf(fresh);
        // Each new id must appear exactly once, so a fault that left something half stored cannot
        // cause a repeated announcement.
        for (const auto& id : later)
            EXPECT_EQ(std::count(freshIds.begin(), freshIds.end(), id), 1) << id;
        const auto ids = localIds();
        for (const auto& id : baseline)
            EXPECT_TRUE(ids.contains(id)) << id;
        for (const auto& id : later)
            EXPECT_TRUE(ids.contains(id)) << id;
        EXPECT_TRUE(outbox->pending().empty()); // the queued action went out once the service took it
        // The last read request names channel B, showing it was the queued action that was sent.
        EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").back().json().value("application_id", ""),
                  channelB.id);
    }

    std::vector<std::string> baseline;
};

// One row of the fault table: the script that installs the fault, the most inbox requests and the
// longest time the faulty sync may take, and an optional check run before receiving is tested
// again.
struct PageFault {
    const char* name;
    std::function<void(HostileServiceTest&)> script;
    // Inbox requests the faulty sync may make at most.
    std::size_t maxRequests;
    std::function<void(HostileServiceTest&)> check;
    // How long the faulty sync may take at most.
    std::chrono::seconds within = std::chrono::seconds(8);
};

const PageFault pageFaults[] = {
        {"503 storm",
         [](HostileServiceTest& self) {
             // 1000 failures outlast any retry, so the case requires the sync to give up after a
             // single request.
             self.service.failNext("GET", "/v1/inbox", 1000, Response::error(503, "unavailable", "점검 중"));
         },
         1, {}},
        {"trickling answer",
         [](HostileServiceTest& self) {
             Response slow = Response::json({{"messages", nlohmann::json::array()}, {"sync_cursor", "s1"}});
             // Two bytes every half second cannot finish within the two-second total timeout set
             // in SetUp.
             slow.pieceBytes = 2;
             slow.pause = 500ms;
             self.service.failNext("GET", "/v1/inbox", 1000, slow);
         },
         1, {}},
        {"stalled answer",
         [](HostileServiceTest& self) { self.service.delayNext("GET", "/v1/inbox", 1, 4s); }, 1, {}},
        {"huge answer",
         [](HostileServiceTest& self) {
             // 17 MiB of padding is more than the default maxAnswerBytes kept in SetUp, so each
             // answer is cut off rather than read to the end.
             Response huge = Response::json({{"messages", nlohmann::json::array()},
                                             {"pad", std::string(17u * 1024 * 1024, 'x')}});
             self.service.failNext("GET", "/v1/inbox", 1000, huge);
         },
         // Asked for with smaller limits down to one, by the catch-up and then from the newest
         // item; then the inbox waits before it asks again.
         14,
         [](HostileServiceTest& self) {
             // A second sync right after makes no inbox request at all, because the inbox waits
             // before asking again.
             self.service.clearRequests();
             self.engine->syncAll();
             EXPECT_TRUE(self.inboxReads().empty());
         },
         30s}, // 14 answers of 16 MiB each
        {"endless answer",
         [](HostileServiceTest& self) {
             // A body that repeats without end, sent in 64 KiB pieces, can be stopped only by the
             // size or time limit.
             Response endless{200, "[1,2,3,4,5,6,7,8],", "application/json"};
             endless.pieceBytes = 64 * 1024;
             endless.endless = true;
             self.service.failNext("GET", "/v1/inbox", 1000, endless);
         },
         14, {}, 30s},
        {"more items than asked for",
         [](HostileServiceTest& self) {
             nlohmann::json items = nlohmann::json::array();
             // 101 items is one more than asked for; since the answer stays within the byte cap,
             // all are stored, as the first and last ids show.
             for (int i = 0; i < 101; ++i)
                 items.push_back(self.itemJson("flood" + std::to_string(i)));
             self.service.failNext("GET", "/v1/inbox", 1000, Response::json({{"messages", items}, {"sync_cursor", "s1"}}));
         },
         // Taken (the answer is within the byte cap); the second page repeats the cursor.
         2,
         [](HostileServiceTest& self) {
             EXPECT_TRUE(self.localIds().contains("flood0"));
             EXPECT_TRUE(self.localIds().contains("flood100"));
         }},
        {"refused cursor",
         [](HostileServiceTest& self) { self.setSavedCursor("s-expired"); },
         3,
         [](HostileServiceTest& self) {
             // Dropped for a backfill at once: a listing without "since" followed the refusal.
             const auto reads = self.inboxReads();
             // The last two reads are the refused request with the old cursor and then the listing
             // without one.
             ASSERT_GE(reads.size(), 2u);
             EXPECT_EQ(reads[reads.size() - 2].queryValue("since"), "s-expired");
             EXPECT_FALSE(reads.back().queryValue("since"));
             EXPECT_NE(self.savedCursor(), "s-expired");
             // Exactly one "refused" line shows the refusal was not retried in a loop.
             EXPECT_EQ(self.countLinesWith("refused"), 1u);
         }},
        {"empty pages that keep naming a next page",
         [](HostileServiceTest& self) {
             // With no saved cursor the sync lists pages; each answer names a new next cursor but
             // holds nothing, and the sync must stop after the first empty page.
             self.setSavedCursor(std::nullopt);
             int next = 0;
             self.service.addRoute("GET", "/v1/inbox", [next](const RecordedRequest&) mutable {
                 return Response::json({{"messages", nlohmann::json::array()},
                                        {"next_cursor", "c" + std::to_string(++next)},
                                        {"sync_cursor", "s1"}});
             });
         },
         1, {}},
        {"a page that repeats its next cursor",
         [](HostileServiceTest& self) {
             self.setSavedCursor(std::nullopt);
             // Every page is the same item with the same next cursor, so following it would loop;
             // at most two requests are allowed.
             const nlohmann::json page = {{"messages", {self.itemJson("base1")}},
                                          {"next_cursor", "c-same"},
                                          {"sync_cursor", "s" + std::to_string(self.newestSequence())}};
             self.service.addRoute("GET", "/v1/inbox", [page](const RecordedRequest&) { return Response::json(page); });
         },
         2, {}},
        {"pages that never end",
         [](HostileServiceTest& self) {
             // Each page names a new next cursor forever, so only the backfill limit ends the
             // listing; with one item per page the bound is twice appBackfillLimit over pageLimit
             // requests.
             self.setSavedCursor(std::nullopt);
             int next = 0;
             const nlohmann::json item = self.itemJson("base1");
             const std::string sync = "s" + std::to_string(self.newestSequence());
             self.service.addRoute("GET", "/v1/inbox", [next, item, sync](const RecordedRequest&) mutable {
                 return Response::json({{"messages", {item}},
                                        {"next_cursor", "c" + std::to_string(++next)},
                                        {"sync_cursor", sync}});
             });
         },
         static_cast<std::size_t>(2 * SyncEngine::appBackfillLimit / SyncEngine::pageLimit), {}},
        {"a full page that repeats its sync cursor",
         [](HostileServiceTest& self) {
             // A page of 100 items whose sync cursor equals the saved one cannot move the
             // position, so the sync must stop after one request instead of asking again.
             nlohmann::json items = nlohmann::json::array();
             for (int i = 0; i < 100; ++i)
                 items.push_back(self.itemJson("same" + std::to_string(i)));
             const std::string cursor = *self.savedCursor();
             self.service.addRoute("GET", "/v1/inbox", [items, cursor](const RecordedRequest&) {
                 return Response::json({{"messages", items}, {"sync_cursor", cursor}});
             });
         },
         1, {}},
};

// Runs each row of pageFaults as its own test.
class HostileAnswerTest : public HostileServiceTest, public ::testing::WithParamInterface<PageFault> {};

TEST_P(HostileAnswerTest, TheSyncEndsAndReceivingGoesOnAfterTheFault)
{
    const PageFault& fault = GetParam();
    // Requests from priming are cleared so that maxRequests counts only the faulty sync.
    prime();
    service.clearRequests();

    fault.script(*this);
    // Timing starts after the script is installed, so only the sync counts toward the time bound.
    const auto began = std::chrono::steady_clock::now();
    engine->syncAll();
    EXPECT_LT(std::chrono::steady_clock::now() - began, fault.within);
    EXPECT_LE(inboxReads().size(), fault.maxRequests);
    if (fault.check)
        fault.check(*this);
    expectReceivingAgain();
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileAnswerTest, ::testing::ValuesIn(pageFaults),
                         [](const ::testing::TestParamInfo<PageFault>& info) {
                             // gtest names allow only letters, digits and underscores, so every
                             // other character becomes '_'; "503 storm" becomes "503_storm".
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(HostileServiceTest, AnUnreadableItemIsSkippedAndTheRestOfThePageStored)
{
    prime();
    // The page's sync cursor is built from this position, so afterwards the saved cursor must
    // equal it.
    const std::int64_t position = newestSequence();
    // A kind from a newer service, an item without its body, and a title that is not UTF-8.
    std::string badTitle = itemJson("bad-utf8").dump();
    // The bad title is inserted into the serialized text directly, in front of "body", rather than
    // set on the JSON value.
    const std::string marker = "\"body\":";
    badTitle.insert(badTitle.find(marker), "\"title\":\"\xff\xfe \xea\xb3\xb5\xec\xa7\x80\",");
    nlohmann::json noBody = itemJson("no-body");
    noBody.erase("body");
    const std::string page = "{\"messages\":[" + itemJson("good1").dump() + "," + itemJson("poll1", "poll").dump() + ","
        + noBody.dump() + "," + badTitle + "," + itemJson("good2").dump() + "],\"sync_cursor\":\"s"
        + std::to_string(position) + "\"}";
    // A single scripted answer: this page goes out once, then the service answers normally.
    service.failNext("GET", "/v1/inbox", 1, Response{200, page, "application/json"});

    const auto fresh = idsOf(engine->syncAll());

    // The poll item and the item without a body are dropped and each logged once; the item with
    // the bad title is kept, and the order follows the page.
    EXPECT_EQ(fresh, (std::vector<std::string>{"good1", "bad-utf8", "good2"}));
    EXPECT_EQ(savedCursor(), "s" + std::to_string(position)); // the cursor moved past the page
    EXPECT_EQ(countLinesWith("poll1"), 1u);
    EXPECT_EQ(countLinesWith("no-body"), 1u);
    const auto stored = store->items(channelA.id, std::nullopt);
    const auto repaired = std::find_if(stored.begin(), stored.end(), [](const auto& item) { return item.messageId == "bad-utf8"; });
    ASSERT_NE(repaired, stored.end());
    // The two bytes that are not UTF-8 each become the same three-byte sequence and the rest of
    // the title is kept, so the item is repaired rather than skipped.
    EXPECT_EQ(repaired->title, "\xEF\xBF\xBD\xEF\xBF\xBD \xea\xb3\xb5\xec\xa7\x80");
    expectReceivingAgain();
}

// Direction controls are taken out where the text is shown; what is stored (and copied) is what
// the service sent.
TEST_F(HostileServiceTest, DirectionControlsInTitlesAndChannelNamesAreStoredAsReceived)
{
    // The same three bytes go into both the channel name and the title, and both must come back
    // byte for byte.
    const std::string rlo = "\xE2\x80\xAE";
    service.withState([&](standin::State& state) { state.channels.at(channelA.id).name = "사진" + rlo + "gnp.exe"; });
    standin::Message message;
    message.channelId = channelA.id;
    message.title = "첨부" + rlo + "fdp.scr";
    message.body = "본문";
    const std::string id = service.addMessage(message).id;

    engine->syncAll();

    const auto stored = store->items(channelA.id, std::nullopt);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].messageId, id);
    EXPECT_EQ(stored[0].title, "첨부" + rlo + "fdp.scr");
    EXPECT_EQ(stored[0].application.name, "사진" + rlo + "gnp.exe");
    bool listed = false;
    // The unchanged name must also reach the subscription list, and the channel must appear there.
    for (const auto& subscription : store->loadSubscriptions()) {
        if (subscription.applicationId == channelA.id) {
            listed = true;
            EXPECT_EQ(subscription.applicationName, "사진" + rlo + "gnp.exe");
        }
    }
    EXPECT_TRUE(listed);
}

TEST_F(HostileServiceTest, AFailedBackfillPageIsFetchedAgainUntilTheBackfillIsComplete)
{
    // 250 messages take three listing pages, with 100 per page as the first sync shows.
    const auto sent = sendMessages(channelA.id, 250);
    // The second listing page fails once.
    service.failNext("GET", "/v1/inbox", 1, Response::error(500, "internal", "잠시 후"), 1);

    // Only the first page's 100 items are stored before the second page fails.
    EXPECT_EQ(engine->syncAll().size(), 100u);
    EXPECT_EQ(savedCursor(), std::nullopt); // incomplete: its position is not saved yet

    // The next sync goes on from the failed page, after catching up with what is new.
    const auto newer = sendMessages(channelB.id, 1, "new");
    service.clearRequests();
    const auto fresh = idsOf(engine->syncAll());
    // 151 is the one new message plus the 150 items of the two remaining pages; the new one comes
    // first because the catch-up with "since" runs before the listing resumes with "cursor".
    EXPECT_EQ(fresh.size(), 151u);
    EXPECT_EQ(fresh.front(), newer[0]);
    const auto reads = inboxReads();
    ASSERT_GE(reads.size(), 2u);
    EXPECT_TRUE(reads[0].queryValue("since"));
    EXPECT_TRUE(reads[1].queryValue("cursor"));
    // 250 sent plus 1 new gives 251 stored.
    EXPECT_EQ(localIds().size(), 251u);
    ASSERT_TRUE(savedCursor());

    // Complete: later syncs follow the cursor.
    service.clearRequests();
    // Once complete, the saved cursor is followed and a single request finds nothing.
    EXPECT_TRUE(engine->syncAll().empty());
    EXPECT_EQ(inboxReads().size(), 1u);
}

TEST_F(HostileServiceTest, ARestartDuringAnIncompleteBackfillBackfillsAgain)
{
    const auto sent = sendMessages(channelA.id, 250);
    service.failNext("GET", "/v1/inbox", 1, Response::error(500, "internal", "잠시 후"), 1);
    EXPECT_EQ(engine->syncAll().size(), 100u);

    // A new engine over the same store starts the backfill from its first page.
    makeEngine(SyncEngine::appBackfillLimit); // a new run over the same database
    // The 100 already stored are not reported again, leaving 150 new ones.
    EXPECT_EQ(engine->syncAll().size(), 150u); // the first 100 are stored already, so not new
    EXPECT_EQ(localIds(), std::set<std::string>(sent.begin(), sent.end()));
    EXPECT_TRUE(savedCursor());
}

TEST_F(HostileServiceTest, AFeedRefreshDoesNotWaitBehindASlowSync)
{
    prime();
    const auto shown = sendMessages(channelB.id, 2, "feed");
    // The first inbox read is held for 1.5 s, so syncAll is still waiting when refreshLatest runs.
    service.delayNext("GET", "/v1/inbox", 1, 1500ms);
    auto sync = std::async(std::launch::async, [this] { return engine->syncAll(); });
    // The 200 ms head start lets the background sync reach its delayed request first.
    std::this_thread::sleep_for(200ms);

    const auto began = std::chrono::steady_clock::now();
    engine->refreshLatest(channelB.id, 50);
    // Under 1000 ms shows that the refresh did not wait for the 1500 ms sync to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1000ms);
    for (const auto& id : shown)
        EXPECT_TRUE(localIds().contains(id)) << id;
    // get waits for the sync and passes on anything it threw.
    sync.get();
}

TEST_F(HostileServiceTest, AReconciliationKeepsWhatAFeedRefreshStoredMeanwhile)
{
    prime();
    // The listing was taken before the message arrived, and comes late.
    nlohmann::json listed = nlohmann::json::array();
    for (const auto& id : baseline)
        listed.push_back(itemJson(id));
    // The listing holds only the baseline and arrives 800 ms late, so it misses the message sent
    // during the wait.
    service.failNext("GET", "/v1/inbox", 1, Response::json({{"messages", listed}, {"retention_days", 30}}));
    service.delayNext("GET", "/v1/inbox", 1, 800ms);
    auto reconciling = std::async(std::launch::async, [this] { engine->reconcile(); });
    std::this_thread::sleep_for(200ms);
    const auto arrived = sendMessages(channelB.id, 1, "mid");
    // The refresh stores the new message while the reconciliation waits; the reconciliation must
    // not remove it for being absent from its older listing.
    engine->refreshLatest(channelB.id, 50);
    reconciling.get();
    EXPECT_TRUE(localIds().contains(arrived[0]));
    for (const auto& id : baseline)
        EXPECT_TRUE(localIds().contains(id)) << id;
}

// One disk fault, named for the test, applied to the database once prime has run.
struct DiskFault {
    const char* name;
    const char* pragma; // run on the database's connection once the baseline is stored
};

class DamagedDiskTest : public HostileServiceTest, public ::testing::WithParamInterface<DiskFault> {
protected:
    void SetUp() override
    {
        HostileServiceTest::SetUp();
        // The process id plus this object's address gives each test instance its own folder.
        folder = std::filesystem::temp_directory_path()
            / ("pelimo-disk-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / "pelimo-inbox.sqlite";
        store = LocalStore::openFile(file, inlineDispatcher());
        // Counts each switch of the queue to its fallback, so the test can require exactly one.
        store->queue()->setFallbackHandler([this](const DatabaseError&) { ++fallbacks; });
        outbox = std::make_shared<Outbox>(store);
        makeEngine(SyncEngine::appBackfillLimit);
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string fileBytes() const
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    std::filesystem::path file;
    std::atomic<int> fallbacks{0};
};

TEST_P(DamagedDiskTest, TheInboxMovesToMemoryOnceAndKeepsReceiving)
{
    prime();
    store->queue()->read([](Connection& connection) {
        connection.database().exec(std::string(GetParam().pragma));
    });
    // max_page_count alone only reads the limit; this step sets the limit to the current page
    // count, so the file cannot grow.
    if (std::string_view(GetParam().pragma).find("max_page_count") != std::string_view::npos) {
        // As full as the file is now.
        store->queue()->read([](Connection& connection) {
            const int pages = connection.database().execAndGet("PRAGMA page_count").getInt();
            connection.database().exec("PRAGMA max_page_count = " + std::to_string(pages));
        });
    }
    // 150 new messages make the sync write to the damaged file.
    const auto burst = sendMessages(channelA.id, 150, "burst");

    const auto fresh = idsOf(engine->syncAll());
    // All 150 are still returned, so the switch to memory loses nothing from the batch.
    EXPECT_EQ(fresh, burst);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_TRUE(store->queue()->inMemory());
    // A snapshot of the file after the switch, to show that nothing writes to it later.
    const std::string onDisk = fileBytes();

    // No loop of identical downloads: the next sync asks once and finds nothing new.
    service.clearRequests();
    EXPECT_TRUE(engine->syncAll().empty());
    // A single request shows that the in-memory store kept the cursor and nothing was downloaded
    // again.
    EXPECT_EQ(inboxReads().size(), 1u);

    expectReceivingAgain();
    for (const auto& id : burst)
        EXPECT_TRUE(localIds().contains(id)) << id;
    // Receiving again caused no second switch.
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(fileBytes(), onDisk); // the file was not touched again
}

// Two faults: a connection that refuses writes, and a file that can grow no further.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedDiskTest,
                         ::testing::Values(DiskFault{"read_only", "PRAGMA query_only = ON"},
                                           DiskFault{"disk_full", "PRAGMA max_page_count"}),
                         [](const ::testing::TestParamInfo<DiskFault>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelimo::test
