#pragma once

#include "app/common/Observed.h"
#include "app/console/ConsoleCall.h"
#include "app/console/HistoryPager.h"
#include "core/console/AutoRefresh.h"
#include "core/console/ConsoleScreen.h"
#include "core/console/ConsoleTexts.h"
#include "core/api/APIError.h"
#include "core/composer/ImageAttachment.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;
struct ConsoleSendBody;
class AccountStore;
class ImageCodec;
class KeyValueStore;

// The console of the one operated channel on screen: which console screen is shown, the channel's
// settings, members, sent messages and dashboard figures, the response and thread screens' data,
// the composer, re-notify and toast state. One instance serves every operated channel; load()
// switches it to another.
//
// For the screens:
// - Read the fields through their getters and connect to their ...Changed signals (each notifies
//   only on a real change; edits in place, such as a removed member, always notify). Write only
//   the view fields (screen, selecting, selectedSubs, composerOpen, composerPrefill, remindOpen,
//   attachment, recipientFilter through loadRecipients) through their setters.
// - Every operation is a QCoro task or a plain call on the GUI thread; none throws. Operations
//   that report a text return it (nil: done); the others end in errorMessage (shown by the
//   dashboard and settings), a toast, or a failed flag of their own.
// - Service texts (names, previews, answers, messages) are plain text: show them with
//   Qt::PlainText.
// - The session comes from the account store; without one an operation does nothing (or returns
//   "로그인이 필요합니다."). The first call answered 401 signs out at once (the session expired).
//
// Every answer is checked against what is on screen when it arrives: a load for a channel that is
// no longer shown, a response or thread page for a screen that was left, an upload for an
// attachment that was replaced, all change nothing.
class MyChannelStore : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    using ChannelCallback = std::function<void(const std::string& channelId)>;
    using Clock = std::function<Timestamp()>;
    // Re-encodes picked image data for upload; none when it is no readable image or too large.
    using ImagePreparer = std::function<std::optional<Prepared>(const std::string& data, const std::string& name)>;

    static constexpr std::int64_t dashboardPageSize = 5;
    static constexpr std::int64_t historyPageSize = 20;
    static constexpr std::int64_t recentHistoryLimit = 20;
    static constexpr std::chrono::milliseconds toastTime{2500};
    static inline const std::string lastSeenPrefix = "pel.mychannel.lastseen.";

    struct Setup {
        std::shared_ptr<APIClient> api;
        AccountStore* account = nullptr;
        QThreadPool* pool = nullptr;
        KeyValueStore* defaults = nullptr;         // the last-seen dates
        std::map<std::string, std::string> environment; // PELIMO_OPEN
        std::shared_ptr<const ImageCodec> codec;         // prepares picked images for upload
    };

    explicit MyChannelStore(Setup setup, QObject* parent = nullptr);
    ~MyChannelStore() override;

    // ---- Channel and dashboard ----------------------------------------------------------------
    const std::optional<std::string>& appId() const { return appId_.get(); }
    const ConsoleScreen& screen() const { return screen_.get(); }
    // Switching back to the dashboard restarts the auto-refresh there.
    void setScreen(ConsoleScreen screen);
    bool loading() const { return loading_.get(); }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    const std::optional<ConsoleAppDetail>& channel() const { return channel_.get(); }
    const std::vector<ConsoleSubscriber>& subscribers() const { return subscribers_.get(); }
    // The member list stopped at the ceiling (or at a service that repeats its cursor).
    bool subscribersTruncated() const { return subscribersTruncated_.get(); }
    const std::vector<ConsoleHistoryItem>& history() const { return history_.get(); }
    const std::vector<ReleaseRequest>& releaseRequests() const { return releaseRequests_.get(); }
    std::int64_t weeklySent() const { return weeklySent_.get(); }
    const std::optional<std::int64_t>& avgReadRate() const { return avgReadRate_.get(); }
    const std::optional<std::string>& activeAskId() const { return activeAskId_.get(); }
    const std::map<std::string, ConsoleMessageDetail>& askDetails() const { return askDetails_.get(); }
    const std::map<std::string, ResponseStats>& askStats() const { return askStats_.get(); }
    std::int64_t newMemberCount() const { return newMemberCount_.get(); }
    HistoryPager* dashboardPager() const { return dashboardPager_; }
    HistoryPager* historyPager() const { return historyPager_; }

    // ---- Response screen ----------------------------------------------------------------------
    const std::optional<ConsoleMessageDetail>& responseDetail() const { return responseDetail_.get(); }
    const std::optional<ResponseStats>& responseStats() const { return responseStats_.get(); }
    // The last loadResponse ended without the whole screen (message, statistics or recipients).
    bool responseLoadFailed() const { return responseLoadFailed_.get(); }
    const std::vector<ConsoleRecipient>& recipients() const { return recipients_.get(); }
    bool recipientsTruncated() const { return recipientsTruncated_.get(); }
    // Why the recipient list could not be loaded (the list keeps what it showed); none when it
    // was loaded.
    const std::optional<std::string>& recipientsError() const { return recipientsError_.get(); }
    // nil: everyone; "none": no answer yet; "choice:<index>": that choice.
    const std::optional<std::string>& recipientFilter() const { return recipientFilter_.get(); }
    // Recipient ids (subscription, else device) whose answers the operator has not opened yet.
    const std::set<std::string>& unseenRecipients() const { return unseenRecipients_.get(); }

    // ---- Members screen selection and composer ------------------------------------------------
    bool selecting() const { return selecting_.get(); }
    void setSelecting(bool value) { selecting_.set(value); }
    const std::set<std::string>& selectedSubs() const { return selectedSubs_.get(); }
    void setSelectedSubs(std::set<std::string> value) { selectedSubs_.set(std::move(value)); }
    bool composerOpen() const { return composerOpen_.get(); }
    void setComposerOpen(bool open) { composerOpen_.set(open); }
    // The members the composer starts with; none: every member (broadcast).
    const std::optional<std::vector<ConsoleSubscriber>>& composerPrefill() const { return composerPrefill_.get(); }
    void setComposerPrefill(std::optional<std::vector<ConsoleSubscriber>> value) { composerPrefill_.set(std::move(value)); }
    const AttachmentState& attachment() const { return attachment_.get(); }
    // The composer sets a link or clears; a running upload's answer is then dropped.
    void setAttachment(AttachmentState value);
    void setImagePreparer(ImagePreparer preparer) { preparer_ = std::move(preparer); }

    // ---- Toast, schedule, re-notify -----------------------------------------------------------
    const std::optional<std::string>& toast() const { return toast_.get(); }
    std::int64_t toastGen() const { return toastGen_.get(); }
    const std::vector<ScheduledMessage>& scheduled() const { return scheduled_.get(); }
    const std::optional<std::string>& scheduledError() const { return scheduledError_.get(); }
    bool remindOpen() const { return remindOpen_.get(); }
    void setRemindOpen(bool open) { remindOpen_.set(open); }
    const std::optional<std::string>& remindMessageId() const { return remindMessageId_.get(); }
    const std::optional<ConsoleMessageDetail>& remindDetail() const { return remindDetail_.get(); }
    // The members the reminder goes to (and whose number the sheet shows): those who have not
    // answered and can still be reached.
    const std::vector<std::string>& remindTargets() const { return remindTargets_.get(); }
    bool remindLoading() const { return remindLoading_.get(); }
    bool remindLoadFailed() const { return remindLoadFailed_.get(); }

    // ---- Threads ------------------------------------------------------------------------------
    const std::vector<ConsoleThreadTurn>& threadTurns() const { return threadTurns_.get(); }
    const std::vector<ConsoleThreadSummary>& threadSummaries() const { return threadSummaries_.get(); }
    const std::optional<std::string>& threadSummariesError() const { return threadSummariesError_.get(); }
    bool threadLoading() const { return threadLoading_.get(); }
    bool threadLoadFailed() const { return threadLoadFailed_.get(); }

    // ---- Owner's hooks (the central model sets them) ------------------------------------------
    void setWindowActive(bool active) { windowActive_ = active; }
    bool windowActive() const { return windowActive_; }
    // After the settings were saved.
    void setOnChannelUpdated(Callback callback);
    // A load or refresh of the channel answered 404.
    void setOnChannelGone(ChannelCallback callback);
    // Answers were acknowledged or a thread marked seen (the unseen counts should be polled).
    void setOnAckChanged(Callback callback);
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // ---- Loading ------------------------------------------------------------------------------
    // Loads the channel (a change of channel first resets the channel's screens and state), its
    // members read whole. Without a session it stops after that reset. 401 signs out, 404 resets
    // and reports the channel gone, other failures set errorMessage. The members screen's refresh
    // and the reloads behind the store's own operations only catch the members up from the top.
    QCoro::Task<> load(std::string appId);
    // The operator looked at the members: new members count from now.
    void markDashboardSeen();
    std::optional<Timestamp> lastSeenDate() const;
    std::string lastSeenKey() const;

    // ---- Operations ---------------------------------------------------------------------------
    QCoro::Task<> approveReleaseRequest(ReleaseRequest request);
    QCoro::Task<> dismissReleaseRequest(ReleaseRequest request);
    std::optional<ReleaseRequest> findReleaseRequest(const ConsoleSubscriber& member) const;
    // Only the given fields are sent.
    QCoro::Task<> updateMember(ConsoleSubscriber member, std::optional<std::string> displayName,
                               std::optional<std::string> note);
    QCoro::Task<> removeMember(ConsoleSubscriber member);
    // Keys: "name", "description", "default_icon", "welcome_title", "welcome_message",
    // "external_id_mode", "external_id_prompt"; a nil value clears the setting.
    QCoro::Task<bool> saveSettings(std::map<std::string, std::optional<std::string>> fields);
    QCoro::Task<> loadScheduled();
    QCoro::Task<std::optional<std::string>> cancelScheduled(std::string scheduledId);
    QCoro::Task<> loadHistoryPage(HistoryPager* pager, HistoryPager::Direction direction);
    // Shown for 2.5 s (a newer toast takes over).
    void showToast(std::string text);
    QCoro::Task<> uploadImage(std::string data, std::string displayName);
    // Sends now to composerPrefill (none: broadcast) with the attachment's image. Returns once
    // the service accepted it; the channel reloads behind it.
    QCoro::Task<std::optional<std::string>> send(std::string kind, std::optional<std::string> title, std::string body,
                                                 std::optional<std::vector<std::string>> choices,
                                                 std::optional<Timestamp> deadline);
    // Schedules for `at` to composerPrefill (none: broadcast) with the attachment's image. On
    // success the selection ends, the attachment empties, the "<time>에 보냅니다" toast shows and
    // the scheduled list is reloaded before it answers.
    QCoro::Task<std::optional<std::string>> schedule(std::string kind, std::optional<std::string> title,
                                                     std::string body, std::optional<std::vector<std::string>> choices,
                                                     std::optional<Timestamp> deadline, Timestamp at);
    // Uploads an already prepared JPEG for the channel and answers its address, or the text to
    // show. Leaves `attachment` to the caller (the composer's image intake writes it).
    struct Uploaded {
        std::optional<std::string> url;
        std::optional<std::string> error;
    };
    QCoro::Task<Uploaded> upload(std::string jpeg);
    static std::vector<std::string> subscriptionIds(const std::vector<ConsoleSubscriber>& members);
    void clearSelection();
    // Opens the re-notify sheet for a question and loads who has not answered.
    void openRemind(std::string messageId);
    // Refuses an empty target list.
    QCoro::Task<std::optional<std::string>> sendReminder(std::string title, std::string body);
    std::optional<ConsoleThreadSummary> findThreadSummary(const std::optional<std::string>& subscriptionId) const;
    std::vector<std::string> mineThreadIds() const;
    void stepMineThread(int offset);

    // ---- Responses and threads ----------------------------------------------------------------
    // Loads the response screen of a message (detail, statistics, recipients), marks which
    // answers are new, then acknowledges them.
    QCoro::Task<> loadResponse(std::string messageId);
    // Sets the filter at once and lists its recipients; a failure empties the list and sets
    // recipientsError.
    QCoro::Task<> loadRecipients(std::optional<std::string> filter);
    std::optional<std::string> responseReadSummary() const;
    QCoro::Task<std::optional<std::string>> fetchRecipientsCSV(std::string messageId);
    QCoro::Task<> loadThreadSummaries(std::string messageId);
    // Shows the thread and loads it (a thread view on screen loads what it shows: it calls
    // showThread, which only switches the screen, marks the answer opened and restarts the
    // auto-refresh).
    void openThread(std::string messageId, std::string subscriptionId);
    void showThread(const std::string& messageId, const std::string& subscriptionId);
    QCoro::Task<> loadThread(std::string messageId, std::string subscriptionId);
    QCoro::Task<std::optional<std::string>> sendFollowUp(std::string kind, std::string body,
                                                         std::optional<std::vector<std::string>> choices);
    QCoro::Task<> runOpenHook();

    // ---- Auto-refresh -------------------------------------------------------------------------
    // Every 15 s while the window is active, the screen on show at the start is refreshed; the
    // loop ends at its first wake after the screen or channel changed.
    void startAutoRefresh();
    // Whether a loop was started for this channel (a focus refresh is then wanted on activation).
    bool autoRefreshStarted() const { return autoRefreshStarted_; }
    bool autoRefreshRunning() const { return autoRefreshTimer_.isActive(); }
    void setAutoRefreshInterval(std::chrono::milliseconds interval) { autoRefreshTimer_.setInterval(interval); }
    QCoro::Task<> refresh(AutoRefresh::RefreshScope scope);

Q_SIGNALS:
    void appIdChanged();
    void screenChanged();
    void loadingChanged();
    void errorMessageChanged();
    void channelChanged();
    void subscribersChanged();
    void subscribersTruncatedChanged();
    void historyChanged();
    void releaseRequestsChanged();
    void weeklySentChanged();
    void avgReadRateChanged();
    void activeAskIdChanged();
    void askDetailsChanged();
    void askStatsChanged();
    void newMemberCountChanged();
    void responseDetailChanged();
    void responseStatsChanged();
    void responseLoadFailedChanged();
    void recipientsChanged();
    void recipientsTruncatedChanged();
    void recipientsErrorChanged();
    void recipientFilterChanged();
    void unseenRecipientsChanged();
    void selectingChanged();
    void selectedSubsChanged();
    void composerOpenChanged();
    void composerPrefillChanged();
    void attachmentChanged();
    void toastChanged();
    void toastGenChanged();
    void scheduledChanged();
    void scheduledErrorChanged();
    void remindOpenChanged();
    void remindMessageIdChanged();
    void remindDetailChanged();
    void remindTargetsChanged();
    void remindLoadingChanged();
    void remindLoadFailedChanged();
    void threadTurnsChanged();
    void threadSummariesChanged();
    void threadSummariesErrorChanged();
    void threadLoadingChanged();
    void threadLoadFailedChanged();
    void onChannelUpdatedChanged();
    void onChannelGoneChanged();
    void onAckChangedChanged();

private:
    // ---- The store's own state (MyChannelStore.cpp) -------------------------------------------
    std::optional<std::string> session() const;
    // The session and the channel on show that an operation runs for; none when signed out or
    // when no channel is shown.
    struct Signed {
        std::string session;
        std::string appId;
    };
    std::optional<Signed> signedIn() const;
    Timestamp now() const { return clock_(); }
    void switchChannel(const std::string& appId);
    void channelGoneReset(const std::string& appId);
    void ackChanged();
    void sessionGone();
    // Runs one console call on the pool (runConsoleCall). An answer that finds the session gone
    // (401) signs out at once, before the caller goes on.
    template <class F>
    QCoro::Task<ConsoleOutcomeOf<F>> call(F work);
    // What came of one operation: the service's answer, or why not in the operator's words.
    template <class T>
    struct Answer {
        std::optional<T> value;
        std::optional<std::string> refusal;
        explicit operator bool() const { return value.has_value(); }
    };
    // Runs one console call (call) and words a refusal or a failed exchange for the operator
    // (ConsoleTexts::errorText).
    template <class F>
    QCoro::Task<Answer<typename ConsoleOutcomeOf<F>::Value>> attempt(F work);
    // How a paged list's walk ended.
    struct MembersWalk {
        bool ok = false;
        std::optional<APIError> error;
        bool unreadable = false;
    };

    // ---- Channel load and dashboard (MyChannelLoad.cpp) ---------------------------------------
    // How a load reads the members: whole (a channel chosen, or chosen again), or caught up from
    // the start of a list read whole before (the reloads behind the store's own operations).
    enum class MemberReading { whole, catchUp };
    QCoro::Task<> loadChannel(std::string appId, MemberReading reading);
    QCoro::Task<> endFailedLoad(std::optional<APIError> failure, bool unreadable, std::string appId,
                                std::uint64_t generation);
    QCoro::Task<> reloadInBackground(std::string appId);
    // Fetches the details of the questions among `items` not cached yet, one at a time (follow-up
    // questions only `withFollowUps`); false once `current` says the caller was overtaken, after
    // which nothing more may be written.
    QCoro::Task<bool> fetchAskDetails(std::string session, std::vector<ConsoleHistoryItem> items, bool withFollowUps,
                                      std::function<bool()> current);
    QCoro::Task<> refreshDashboard(std::string session);

    // ---- Members and release requests (MyChannelMembers.cpp) ----------------------------------
    QCoro::Task<MembersWalk> streamMembers(std::string session, std::string appId, std::uint64_t generation,
                                           bool progressive, std::shared_ptr<bool> abandoned);
    // Reads the members from the start until a page meets the list held (ListCatchUp) and keeps
    // the rest; `current` false ends it without a change.
    QCoro::Task<MembersWalk> catchUpMembers(std::string session, std::string appId, std::function<bool()> current);
    QCoro::Task<MembersWalk> readMembersWhole(std::string session, std::string appId, std::function<bool()> current);
    // The members screen's refresh: a catch-up of a list read whole, else a whole reading.
    QCoro::Task<> refreshMembers(std::string session);
    // One operation on the shown channel's members or release requests: runs `operation` with the
    // session on the pool and shows the service's refusal. True when it went through and the store
    // is still there; with `sameChannel`, also only while the channel is the one it started on (no
    // refusal is shown for a channel left meanwhile).
    QCoro::Task<bool> operate(std::function<void(APIClient&, const std::string& session)> operation, bool sameChannel);

    // ---- Settings, schedule, history (MyChannelOperations.cpp) --------------------------------
    QCoro::Task<> refreshHistory(std::string session);

    // ---- Sending and re-notifying (MyChannelSending.cpp) --------------------------------------
    // Sends the JPEG to the channel `appId` on the pool: its address, or the text to show. Touches
    // nothing of the store once the answer is in (but signs out when the session is gone).
    QCoro::Task<Uploaded> uploadTo(std::string session, std::string appId, std::string jpeg);
    ConsoleSendBody composedBody(std::string kind, std::optional<std::string> title, std::string body,
                                 std::optional<std::vector<std::string>> choices, std::optional<Timestamp> deadline) const;
    QCoro::Task<> remindLoad(std::string messageId, std::uint64_t generation);

    // ---- Response screen (MyChannelResponses.cpp) ---------------------------------------------
    // The recipients of a response load: held back until the message and its statistics are on
    // screen (`open`), then shown page by page.
    struct RecipientGate {
        bool open = false;
        bool abandoned = false;
        std::vector<ConsoleRecipient> held;
    };
    QCoro::Task<MembersWalk> streamRecipients(std::string session, std::string messageId,
                                              std::optional<std::string> filter, std::uint64_t generation,
                                              std::shared_ptr<RecipientGate> gate);
    QCoro::Task<> refreshResponse(std::string session, std::string messageId);

    // ---- Thread screen (MyChannelThreads.cpp) -------------------------------------------------
    QCoro::Task<> refreshThread(std::string session, std::string messageId, std::string subscriptionId);

    // ---- Refresh loop (MyChannelRefresh.cpp) --------------------------------------------------
    void autoRefreshTick();

    std::shared_ptr<APIClient> api_;
    AccountStore* account_;
    QThreadPool* pool_;
    KeyValueStore* defaults_;
    std::map<std::string, std::string> environment_;
    Clock clock_;
    ImagePreparer preparer_;
    Callback onChannelUpdated_;
    ChannelCallback onChannelGone_;
    Callback onAckChanged_;
    bool windowActive_ = true;

    // The member list was read to its end (or ceiling) since the channel was chosen: a catch-up
    // may keep its rest.
    bool membersWhole_ = false;
    // Moved on by every change of the member list, so a catch-up knows the list it started from
    // still stands.
    std::uint64_t membersVersion_ = 0;

    // Generations: an answer is applied only while its own is current.
    std::uint64_t loadGeneration_ = 0;     // channel loads, moved on by every load and channel change
    std::uint64_t channelGeneration_ = 0;  // moved on by every change of channel
    std::uint64_t responseGeneration_ = 0; // response loads
    std::uint64_t remindGeneration_ = 0;   // re-notify loads
    std::uint64_t threadGeneration_ = 0;   // thread loads
    std::uint64_t uploadGeneration_ = 0;   // attachment intakes
    std::uint64_t toastTimerGeneration_ = 0;
    bool refreshing_ = false;              // one automatic refresh at a time
    // The message the thread summaries belong to; a failed listing keeps them only for it.
    std::optional<std::string> threadSummariesMessageId_;
    // A response refresh saw answers move but could not list the recipients: the next one lists
    // them whatever the statistics say.
    bool responseListPending_ = false;

    QTimer autoRefreshTimer_;
    bool autoRefreshStarted_ = false;
    ConsoleScreen autoRefreshScreen_;
    std::optional<std::string> autoRefreshAppId_;

    HistoryPager* dashboardPager_;
    HistoryPager* historyPager_;

    Observed<std::optional<std::string>> appId_{this, &MyChannelStore::appIdChanged};
    Observed<ConsoleScreen> screen_{this, &MyChannelStore::screenChanged};
    Observed<bool> loading_{this, &MyChannelStore::loadingChanged};
    Observed<std::optional<std::string>> errorMessage_{this, &MyChannelStore::errorMessageChanged};
    Observed<std::optional<ConsoleAppDetail>> channel_{this, &MyChannelStore::channelChanged};
    Observed<std::vector<ConsoleSubscriber>> subscribers_{this, &MyChannelStore::subscribersChanged};
    Observed<bool> subscribersTruncated_{this, &MyChannelStore::subscribersTruncatedChanged};
    Observed<std::vector<ConsoleHistoryItem>> history_{this, &MyChannelStore::historyChanged};
    Observed<std::vector<ReleaseRequest>> releaseRequests_{this, &MyChannelStore::releaseRequestsChanged};
    Observed<std::int64_t> weeklySent_{this, &MyChannelStore::weeklySentChanged};
    Observed<std::optional<std::int64_t>> avgReadRate_{this, &MyChannelStore::avgReadRateChanged};
    Observed<std::optional<std::string>> activeAskId_{this, &MyChannelStore::activeAskIdChanged};
    Observed<std::map<std::string, ConsoleMessageDetail>> askDetails_{this, &MyChannelStore::askDetailsChanged};
    Observed<std::map<std::string, ResponseStats>> askStats_{this, &MyChannelStore::askStatsChanged};
    Observed<std::int64_t> newMemberCount_{this, &MyChannelStore::newMemberCountChanged};
    Observed<std::optional<ConsoleMessageDetail>> responseDetail_{this, &MyChannelStore::responseDetailChanged};
    Observed<std::optional<ResponseStats>> responseStats_{this, &MyChannelStore::responseStatsChanged};
    Observed<bool> responseLoadFailed_{this, &MyChannelStore::responseLoadFailedChanged};
    Observed<std::vector<ConsoleRecipient>> recipients_{this, &MyChannelStore::recipientsChanged};
    Observed<bool> recipientsTruncated_{this, &MyChannelStore::recipientsTruncatedChanged};
    Observed<std::optional<std::string>> recipientsError_{this, &MyChannelStore::recipientsErrorChanged};
    Observed<std::optional<std::string>> recipientFilter_{this, &MyChannelStore::recipientFilterChanged};
    Observed<std::set<std::string>> unseenRecipients_{this, &MyChannelStore::unseenRecipientsChanged};
    Observed<bool> selecting_{this, &MyChannelStore::selectingChanged};
    Observed<std::set<std::string>> selectedSubs_{this, &MyChannelStore::selectedSubsChanged};
    Observed<bool> composerOpen_{this, &MyChannelStore::composerOpenChanged};
    Observed<std::optional<std::vector<ConsoleSubscriber>>> composerPrefill_{this, &MyChannelStore::composerPrefillChanged};
    Observed<AttachmentState> attachment_{this, &MyChannelStore::attachmentChanged};
    Observed<std::optional<std::string>> toast_{this, &MyChannelStore::toastChanged};
    Observed<std::int64_t> toastGen_{this, &MyChannelStore::toastGenChanged};
    Observed<std::vector<ScheduledMessage>> scheduled_{this, &MyChannelStore::scheduledChanged};
    Observed<std::optional<std::string>> scheduledError_{this, &MyChannelStore::scheduledErrorChanged};
    Observed<bool> remindOpen_{this, &MyChannelStore::remindOpenChanged};
    Observed<std::optional<std::string>> remindMessageId_{this, &MyChannelStore::remindMessageIdChanged};
    Observed<std::optional<ConsoleMessageDetail>> remindDetail_{this, &MyChannelStore::remindDetailChanged};
    Observed<std::vector<std::string>> remindTargets_{this, &MyChannelStore::remindTargetsChanged};
    Observed<bool> remindLoading_{this, &MyChannelStore::remindLoadingChanged};
    Observed<bool> remindLoadFailed_{this, &MyChannelStore::remindLoadFailedChanged};
    Observed<std::vector<ConsoleThreadTurn>> threadTurns_{this, &MyChannelStore::threadTurnsChanged};
    Observed<std::vector<ConsoleThreadSummary>> threadSummaries_{this, &MyChannelStore::threadSummariesChanged};
    Observed<std::optional<std::string>> threadSummariesError_{this, &MyChannelStore::threadSummariesErrorChanged};
    Observed<bool> threadLoading_{this, &MyChannelStore::threadLoadingChanged};
    Observed<bool> threadLoadFailed_{this, &MyChannelStore::threadLoadFailedChanged};
};

template <class F>
QCoro::Task<ConsoleOutcomeOf<F>> MyChannelStore::call(F work)
{
    QPointer<MyChannelStore> self(this);
    auto running = runConsoleCall(pool_, std::move(work));
    ConsoleOutcomeOf<F> outcome = co_await running;
    if (self && outcome.hasStatus(401))
        self->sessionGone();
    co_return outcome;
}

template <class F>
QCoro::Task<MyChannelStore::Answer<typename ConsoleOutcomeOf<F>::Value>> MyChannelStore::attempt(F work)
{
    auto calling = call(std::move(work));
    ConsoleOutcomeOf<F> outcome = co_await calling;
    Answer<typename ConsoleOutcomeOf<F>::Value> answer;
    if (outcome.ok())
        answer.value = std::move(outcome.value);
    else
        answer.refusal = ConsoleTexts::errorText(outcome.error, outcome.unreadable);
    co_return answer;
}

} // namespace pelimo
