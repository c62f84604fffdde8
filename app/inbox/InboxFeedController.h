#pragma once

#include "app/common/Observed.h"
#include "core/inbox/DetailNotice.h"
#include "core/inbox/InboxSearch.h"
#include "core/inbox/SidebarItem.h"
#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/store/Observation.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class InboxAccess;

// The main window's selection and the selected channel's live feed: what the sidebar selected,
// the notice the empty detail area shows, the channel's newest messages within a window that grows
// by 100 per "더 보기", the search over them, and opening one message from a notification or the
// menu bar (select its channel, scroll to it, outline it for 2.5 seconds).
//
// Every field a view shows is an observed field (it notifies only on a change; lists are compared
// item by item). The blocking inbox actions run on a thread pool and are awaited on the GUI thread;
// an answer for a channel that is no longer selected is dropped.
class InboxFeedController : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t feedWindowStep = 100;
    static constexpr int latestPageSize = 50;
    static constexpr std::chrono::milliseconds searchDelay{250};
    static constexpr std::chrono::milliseconds highlightTime{2500};

    // `pool`: where the blocking actions run; none means the global pool.
    explicit InboxFeedController(std::shared_ptr<InboxAccess> access, QThreadPool* pool = nullptr,
                                 QObject* parent = nullptr);
    ~InboxFeedController() override;

    // ---- Observed fields ----------------------------------------------------------------------
    const std::optional<SidebarItem>& selection() const { return selection_.get(); }
    const std::optional<DetailNoticeKind>& detailNotice() const { return detailNotice_.get(); }
    const std::string& query() const { return query_.get(); }
    const std::vector<InboxItem>& feedItems() const { return feedItems_.get(); }
    bool loading() const { return loading_.get(); }
    const std::optional<std::string>& pendingScroll() const { return pendingScroll_.get(); }
    const std::optional<std::string>& highlightId() const { return highlightId_.get(); }
    const std::optional<std::string>& unsubscribeError() const { return unsubscribeError_.get(); }
    // The message whose answer is being sent (the message cards set it through their reply
    // operations, which arrive with the cards).
    const std::optional<std::string>& replyBusy() const { return replyBusy_.get(); }

    // ---- Plain fields -------------------------------------------------------------------------
    // The channel's last delivered list before the search filter; its length decides "더 보기".
    const std::vector<InboxItem>& rawFeedItems() const { return rawFeedItems_; }
    std::int64_t feedWindow() const { return feedWindow_; }
    // The window is full: older messages may exist.
    bool canLoadMore() const { return std::int64_t(rawFeedItems_.size()) >= feedWindow_; }
    std::optional<std::string> selectedChannelId() const;

    // ---- Writers ------------------------------------------------------------------------------
    // Only stores the selection; the main window reacts through selectionChanged().
    void setSelection(std::optional<SidebarItem> item);
    void setDetailNotice(std::optional<DetailNoticeKind> notice) { detailNotice_.set(std::move(notice)); }
    // Stores the search text and schedules the reload that applies it (searchDelay later; a
    // reload still pending for the previous text runs at once).
    void setQuery(std::string query);
    void clearPendingScroll() { pendingScroll_.set(std::nullopt); }
    // The failure has been shown (or is not to be shown again).
    void clearUnsubscribeError() { unsubscribeError_.set(std::nullopt); }

    // ---- Operations ---------------------------------------------------------------------------
    // The reaction to a new selection: clears a notice, tells who cares which channel is on
    // screen, and for a channel reloads its feed and then marks it read.
    void handleSelectionChange();
    // Re-filters what is loaded with the current search text, restarts the channel's observation
    // and fetches its newest messages; for any other selection stops the feed.
    QCoro::Task<> reloadFeed();
    // Restarts the selected channel's observation over the current window.
    void loadFeed(const std::string& channelId);
    // Grows the window by 100 and restarts the observation.
    void loadMoreFeed();
    // The same debounced reload a search edit schedules; the feed asks for it when it comes on screen.
    void scheduleReload();
    // Shows a message: brings the window forward (openInboxRequested), outlines the message and
    // marks it for scrolling, selects its channel or reloads it when already selected, and clears
    // the outline 2.5 seconds later unless another message took it.
    void openMessage(const std::string& channelId, const std::string& messageId);
    // Shows a channel: brings the window forward (openInboxRequested) and selects the channel.
    void openChannel(const std::string& channelId);
    // Deletes one message (a card's newest turn); a failure is ignored and the card stays.
    QCoro::Task<> deleteMessage(const std::string& messageId);

    // Unsubscribing: the application's hook sends the request and refreshes the subscriptions,
    // returning whether the service accepted it. The notice and selection rules are applied here.
    using UnsubscribeHook = std::function<QCoro::Task<bool>(const SubscriptionSummary&)>;
    void setUnsubscribeHook(UnsubscribeHook hook) { unsubscribeHook_ = std::move(hook); }
    QCoro::Task<> unsubscribe(SubscriptionSummary subscription);

    // Replies to ask messages (choice and free text) come with the message cards: they set
    // replyBusy, send the answer, record its outcome locally, await reloadFeed and clear
    // replyBusy. This is the place they go.

Q_SIGNALS:
    void selectionChanged();
    void detailNoticeChanged();
    void queryChanged();
    void feedItemsChanged();
    void loadingChanged();
    void pendingScrollChanged();
    void highlightIdChanged();
    void unsubscribeErrorChanged();
    void replyBusyChanged();

    // Hooks for the rest of the application: the window should come forward; which subscribed
    // channel is on screen (the inbox poller marks its new messages read instead of notifying);
    // an operated channel was selected (its console state should load).
    void openInboxRequested();
    void viewingChannelChanged(std::optional<std::string> channelId);
    void operatedChannelSelected(const std::string& channelId);
    // The channel's first list of a (re)started observation has been handed to the feed: what
    // waits for the channel to be on screen (its read mark) may use the database now.
    void feedShown(const std::string& channelId);

private:
    void deliverFeed(const std::string& channelId, std::vector<InboxItem> items);
    void stopFeed();
    QCoro::Task<> startFeed(std::string channelId, quint64 generation);
    QCoro::Task<> reloadThenMarkRead(std::string channelId);
    QCoro::Task<> showMessage(std::string channelId, std::string messageId);
    QCoro::Task<> runBlocking(std::function<void()> work);

    std::shared_ptr<InboxAccess> access_;
    QThreadPool* pool_;
    UnsubscribeHook unsubscribeHook_;
    QTimer searchTimer_;
    Observation feedObservation_;
    quint64 feedGeneration_ = 0; // the running observation's; older deliveries are dropped
    quint64 shownGeneration_ = 0; // the observation whose first list has been handed over
    std::vector<InboxItem> rawFeedItems_;
    std::string rawChannelId_; // the channel rawFeedItems_ came from
    std::int64_t feedWindow_ = feedWindowStep;
    // The raw list's texts folded once for the search: an edit folds only the query.
    InboxSearch::SearchIndex search_;

    Observed<std::optional<SidebarItem>> selection_{this, &InboxFeedController::selectionChanged};
    Observed<std::optional<DetailNoticeKind>> detailNotice_{this, &InboxFeedController::detailNoticeChanged};
    Observed<std::string> query_{this, &InboxFeedController::queryChanged};
    Observed<std::vector<InboxItem>> feedItems_{this, &InboxFeedController::feedItemsChanged};
    Observed<bool> loading_{this, &InboxFeedController::loadingChanged};
    Observed<std::optional<std::string>> pendingScroll_{this, &InboxFeedController::pendingScrollChanged};
    Observed<std::optional<std::string>> highlightId_{this, &InboxFeedController::highlightIdChanged};
    Observed<std::optional<std::string>> unsubscribeError_{this, &InboxFeedController::unsubscribeErrorChanged};
    Observed<std::optional<std::string>> replyBusy_{this, &InboxFeedController::replyBusyChanged};
};

} // namespace pelimo
