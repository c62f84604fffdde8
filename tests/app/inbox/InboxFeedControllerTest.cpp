/*
 * Drives InboxFeedController and InboxOverview over the in-memory fixture. Choosing a channel
 * starts its feed and marks it read, and the feed window grows in steps of 100. Search applies
 * after a pause. Deletes and unsubscribes succeed or fail through the counting access and the
 * unsubscribe hook, and opening a message highlights it for a limited time. Store changes reach
 * the controller as posted GUI-thread deliveries, so most checks use waitFor instead of asserting
 * right after a call.
 */
#include "InboxFixture.h"

namespace pelimo::test {
namespace {

using Kind = SidebarItem::Kind;

// An empty subclass that only gives these tests their own suite name; all setup lives in
// InboxFixture.
class FeedController : public InboxFixture {};

TEST_F(FeedController, SelectingAChannelShowsItsNewestMessagesAndMarksThemRead)
{
    // Three unread messages: s1 and s2 in school, with s2 newer, and c1 in science. The school
    // feed therefore lists s2 before s1.
    seed({message("school", "s1", minutesAgo(5), "운동회", "내일 운동회"), message("school", "s2", minutesAgo(1), "급식", "메뉴"),
          message("science", "c1", minutesAgo(2), "실험", "과학실")});
    ASSERT_TRUE(waitFor([&] { return overview->unreadTotal() == 3; }));

    controller->setSelection(SidebarItem::app("school"));
    ASSERT_TRUE(waitFor([&] { return feedIds() == std::vector<std::string>{"s2", "s1"}; }));
    EXPECT_TRUE(waitFor([&] { return overview->unreadCount("school") == 0 && overview->unreadTotal() == 1; }));
    // refreshes counts refreshLatest calls on CountingAccess; selecting a channel must ask for at
    // least one.
    EXPECT_GE(access->refreshes.load(), 1);

    // Another selection stops the channel's feed.
    controller->setSelection(SidebarItem::dday());
    // A selection that is not a channel leaves the controller with no feed items.
    EXPECT_TRUE(waitFor([&] { return controller->feedItems().empty(); }));
}

TEST_F(FeedController, SaysOncePerObservationWhenTheChannelsFirstListIsShown)
{
    seed(many("school", "m", 150));
    std::vector<std::pair<std::string, std::size_t>> shown; // channel, messages on screen then
    QObject::connect(controller.get(), &InboxFeedController::feedShown,
                     [&](const std::string& channel) { shown.emplace_back(channel, controller->feedItems().size()); });

    controller->setSelection(SidebarItem::app("school"));
    ASSERT_TRUE(waitFor([&] { return !shown.empty(); }));
    // The first list after selecting the channel carries 100 of the 150 messages, because the
    // window starts at 100.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::size_t>>{{"school", 100}}));

    // Later lists of the same observation say nothing; a restarted one (a larger window) says it again.
    seed({message("school", "late", minutesAgo(0), "새 알림", "")});
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().front().messageId == "late"; }));
    EXPECT_EQ(shown.size(), 1u);
    // Loading more restarts the observation with a window of 200. Its first list then holds all
    // 151 messages (150 plus "late"), so feedShown fires a second time.
    controller->loadMoreFeed();
    ASSERT_TRUE(waitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back(), (std::pair<std::string, std::size_t>{"school", 151}));
}

TEST_F(FeedController, UnreadOfChannelsNotSubscribedDoesNotCount)
{
    // The fixture subscribes only school and science, so left's two unread messages show in its
    // own unreadCount but not in unreadTotal.
    seed({message("school", "s1", minutesAgo(5), "운동회", "내일 운동회"),
          message("left", "l1", minutesAgo(3), "지난 채널", "구독을 끊은 채널"),
          message("left", "l2", minutesAgo(2), "지난 채널", "구독을 끊은 채널")});
    ASSERT_TRUE(waitFor([&] { return overview->unreadCount("left") == 2; }));
    EXPECT_EQ(overview->unreadTotal(), 1);

    // Subscribed again: its messages count; unsubscribed: they stop counting.
    overview->setSubscriptions({subscription("school", "한빛초등학교", std::string()), subscription("left", "다시", std::string())});
    // setSubscriptions recounts without waiting for a new snapshot: school 1 plus left 2 gives 3.
    EXPECT_EQ(overview->unreadTotal(), 3);
    overview->setSubscriptions({subscription("left", "다시", std::string())});
    EXPECT_EQ(overview->unreadTotal(), 2);
}

TEST_F(FeedController, TheWindowStartsAt100AndGrowsBy100)
{
    seed(many("school", "m", 150));
    controller->setSelection(SidebarItem::app("school"));
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 100; }));
    EXPECT_TRUE(controller->canLoadMore());
    // lastLimit records the limit of the latest channel observation, here the starting window.
    EXPECT_EQ(access->lastLimit.load(), 100);

    controller->loadMoreFeed();
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 150; }));
    // The window goes from 100 to 200 even though only 150 messages exist. With 150 items under a
    // window of 200 there is nothing more to load.
    EXPECT_EQ(controller->feedWindow(), 200);
    EXPECT_FALSE(controller->canLoadMore());

    // Never lowered, also not for another channel; loading more with no channel selected does nothing.
    controller->setSelection(SidebarItem::todo());
    controller->loadMoreFeed();
    EXPECT_EQ(controller->feedWindow(), 200);
}

TEST_F(FeedController, SearchNarrowsTheFeedAfterAPause)
{
    seed({message("school", "a", minutesAgo(3), "현장 체험 학습", "준비물 안내"), message("school", "b", minutesAgo(2), "급식", "체육복 지참"),
          message("school", "c", minutesAgo(1), "상담 주간", "신청 방법")});
    controller->setSelection(SidebarItem::app("school"));
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 3; }));

    // "체" matches a by its title and b by its body, but not c. Newest first, that gives b then a.
    controller->setQuery("체");
    EXPECT_EQ(controller->feedItems().size(), 3u); // nothing before the pause
    ASSERT_TRUE(waitFor([&] { return feedIds() == std::vector<std::string>{"b", "a"}; }));
    // An edit while a reload waits applies the waiting one at once and waits again for its own.
    controller->setQuery("체육");
    controller->setQuery("체육복");
    // No wait is needed here. The edit to "체육복" applied the waiting "체육" reload at once, and that
    // search already narrows the feed to b.
    EXPECT_EQ(feedIds(), std::vector<std::string>{"b"});
    // A query of only spaces brings back all three messages, as with no search at all.
    controller->setQuery("   ");
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 3; }));
}

TEST_F(FeedController, DeletingRemovesTheMessageAndAFailedDeleteChangesNothing)
{
    seed({message("school", "a", minutesAgo(2), "하나", ""), message("school", "b", minutesAgo(1), "둘", "")});
    controller->setSelection(SidebarItem::app("school"));
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 2; }));

    // failDeletes makes CountingAccess throw DatabaseError before the store is touched.
    access->failDeletes = true;
    controller->deleteMessage("b");
    // A fixed wait, since the check is that nothing changes.
    QTest::qWait(100);
    EXPECT_EQ(controller->feedItems().size(), 2u);

    access->failDeletes = false;
    controller->deleteMessage("b");
    EXPECT_TRUE(waitFor([&] { return feedIds() == std::vector<std::string>{"a"}; }));
}

TEST_F(FeedController, OpeningAMessageSelectsItsChannelAndOutlinesItForAWhile)
{
    seed({message("school", "s1", minutesAgo(1), "운동회", ""), message("science", "c1", minutesAgo(2), "실험", "")});
    controller->setSelection(SidebarItem::app("school"));
    int opened = 0;
    std::vector<std::optional<std::string>> viewing;
    QObject::connect(controller.get(), &InboxFeedController::openInboxRequested, [&] { ++opened; });
    QObject::connect(controller.get(), &InboxFeedController::viewingChannelChanged,
                     [&](std::optional<std::string> id) { viewing.push_back(id); });

    // Opening a message from another channel emits openInboxRequested once. It also switches the
    // selection, sets both the highlight and the pending scroll to the message, and reports the
    // channel now viewed.
    controller->openMessage("science", "c1");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(controller->selection(), SidebarItem::app("science"));
    EXPECT_EQ(controller->highlightId(), "c1");
    EXPECT_EQ(controller->pendingScroll(), "c1");
    ASSERT_FALSE(viewing.empty());
    EXPECT_EQ(viewing.back(), "science");
    ASSERT_TRUE(waitFor([&] { return feedIds() == std::vector<std::string>{"c1"}; }));
    EXPECT_TRUE(waitFor([&] { return !controller->highlightId(); }, 4000));
    // The scroll mark is the feed's to clear.
    EXPECT_EQ(controller->pendingScroll(), "c1");
}

TEST_F(FeedController, ALaterHighlightIsNotClearedByAnEarlierOpening)
{
    seed({message("school", "s1", minutesAgo(1), "a", ""), message("school", "s2", minutesAgo(2), "b", "")});
    controller->openMessage("school", "s1");
    // The openings are 1.5 s apart. At 3 s the first opening's time is over while the second's
    // still runs, so a leftover timer from the first must not clear s2.
    QTest::qWait(1500);
    controller->openMessage("school", "s2");
    QTest::qWait(1500); // the first opening's 2.5 s are over
    EXPECT_EQ(controller->highlightId(), "s2");
}

TEST_F(FeedController, ANewSelectionClearsTheNotice)
{
    controller->setDetailNotice(DetailNoticeKind::loggedOut());
    controller->setSelection(std::nullopt);
    // Clearing the selection keeps the notice; only selecting something clears it.
    EXPECT_EQ(controller->detailNotice(), DetailNoticeKind::loggedOut());
    controller->setSelection(SidebarItem::todo());
    EXPECT_EQ(controller->detailNotice(), std::nullopt);
}

TEST_F(FeedController, UnsubscribeSetsTheNoticeOnlyForTheChannelStillShown)
{
    bool accept = true;
    std::function<void()> duringRequest;
    // The hook runs duringRequest, if one is set, in the middle of the request and returns accept
    // as the request's result.
    controller->setUnsubscribeHook([&](const SubscriptionSummary&) -> QCoro::Task<bool> {
        if (duringRequest)
            duringRequest();
        co_return accept;
    });
    const auto school = subscription("school", "한빛초등학교");

    // The shown channel: the selection goes and the notice says so.
    controller->setSelection(SidebarItem::app("school"));
    controller->unsubscribe(school);
    EXPECT_EQ(controller->selection(), std::nullopt);
    EXPECT_EQ(controller->detailNotice(), DetailNoticeKind::unsubscribed());

    // The user moved on while the request ran: nothing changes.
    controller->setDetailNotice(std::nullopt);
    controller->setSelection(SidebarItem::app("school"));
    duringRequest = [&] { controller->setSelection(SidebarItem::todo()); };
    controller->unsubscribe(school);
    EXPECT_EQ(controller->selection(), SidebarItem::todo());
    EXPECT_EQ(controller->detailNotice(), std::nullopt);

    // A failure keeps the selection and leaves the failure notice for when nothing is selected.
    duringRequest = nullptr;
    accept = false;
    controller->unsubscribe(school);
    EXPECT_EQ(controller->selection(), SidebarItem::todo());
    // On failure the notice is set even though school is not shown, together with a readable error
    // text.
    EXPECT_EQ(controller->detailNotice(), DetailNoticeKind::unsubscribeFailed());
    EXPECT_EQ(controller->unsubscribeError(), "연결을 확인한 뒤 다시 시도해 주십시오.");
}

TEST_F(FeedController, FeedItemsNotifyOnlyWhenTheListChanges)
{
    seed({message("school", "a", minutesAgo(1), "하나", "")});
    controller->setSelection(SidebarItem::app("school"));
    // Wait until the selection has also marked the channel read (which changes the items).
    ASSERT_TRUE(waitFor([&] { return controller->feedItems().size() == 1 && controller->feedItems()[0].readAt; }));
    int changes = 0;
    QObject::connect(controller.get(), &InboxFeedController::feedItemsChanged, [&] { ++changes; });
    // A write to another channel delivers this channel's unchanged list again.
    seed({message("science", "x", minutesAgo(1), "다른", "")});
    QTest::qWait(100);
    // The science write delivers school's list again with equal content, so feedItemsChanged must
    // not fire.
    EXPECT_EQ(changes, 0);
    seed({message("school", "b", minutesAgo(0), "둘", "")});
    // A new school message does change the list, and exactly one notification follows.
    EXPECT_TRUE(waitFor([&] { return changes == 1; }));
}

} // namespace
} // namespace pelimo::test
