/*
 * Connects one channel's MyChannelStore to a ConsolePane. makeConsoleScreens makes the pane with
 * its own actions and a ConsoleScreensBinding owned by it; the binding fills those actions with
 * store calls, gives the pane factories for the response and thread views, and turns every store
 * and pager change signal into one zero-delay redraw that copies the store into a
 * ConsoleViewState. It also completes an operator-alert request left in ConsoleHub once the store
 * holds that channel, and keeps the composer and re-notify sheets open exactly while the store's
 * flags are set.
 */
#include "app/consolescreens/ConsoleScreens.h"

#include "app/console/ConsoleHub.h"
#include "app/console/HistoryPager.h"
#include "app/console/MyChannelStore.h"
#include "app/cards/ImageLoader.h"
#include "app/cards/ImageViewerWindow.h"
#include "app/composer/ComposerSheet.h"
#include "app/composer/RemindSheet.h"
#include "app/consolescreens/ConsolePane.h"
#include "app/consolescreens/StoreBackends.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "app/responses/ResponseDetailView.h"
#include "app/responses/ThreadView.h"
#include "core/console/ComposerValidation.h"
#include "core/console/ConsoleTexts.h"
#include "core/console/MyChannelLogic.h"
#include "core/console/OperatorAlert.h"
#include "platform/images/QtImageCodec.h"

#include <QPointer>
#include <QTimer>

namespace pelimo {

namespace {

// Draws the store into the pane (one redraw per burst of changes), runs the pane's requests as
// store operations, and completes a pending request to open one message's responses.
Timestamp currentTime()
{
    // Passed as the now function to each response, thread and composer view the binding makes.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Parented to the pane, so it is deleted with it; the lambdas that capture this rely on that
// shared lifetime.
class ConsoleScreensBinding : public QObject {
public:
    // Each service may be null; pool and defaults stay null when there is no model.
    struct Services {
        QThreadPool* pool = nullptr;
        KeyValueStore* defaults = nullptr;
        ImageLoader* images = nullptr;
    };

    ConsoleScreensBinding(ConsolePane* pane, MyChannelStore* store, ConsoleHub* hub, InboxOverview* overview,
                          Services services)
        : QObject(pane)
        , pane_(pane)
        , store_(store)
        , hub_(hub)
        , overview_(overview)
        , services_(services)
        , codec_(std::make_shared<const QtImageCodec>())
        , composerBackend_(new StoreComposerBackend(store, this))
        , remindBackend_(new StoreRemindBackend(store, this))
        , responseBackend_(new StoreResponseBackend(store, this))
    {
        // A single-shot timer at zero delay: start() on a running timer restarts it, so a burst of
        // signals in one event-loop turn gives a single draw after it.
        redraw_.setSingleShot(true);
        redraw_.setInterval(0);
        connect(&redraw_, &QTimer::timeout, this, &ConsoleScreensBinding::draw);
        auto later = [this] { redraw_.start(); };
        for (auto signal : {&MyChannelStore::appIdChanged, &MyChannelStore::screenChanged, &MyChannelStore::loadingChanged,
                            &MyChannelStore::errorMessageChanged, &MyChannelStore::channelChanged,
                            &MyChannelStore::subscribersTruncatedChanged, &MyChannelStore::releaseRequestsChanged,
                            &MyChannelStore::weeklySentChanged, &MyChannelStore::avgReadRateChanged,
                            &MyChannelStore::activeAskIdChanged, &MyChannelStore::askDetailsChanged,
                            &MyChannelStore::askStatsChanged, &MyChannelStore::newMemberCountChanged,
                            &MyChannelStore::responseDetailChanged, &MyChannelStore::selectingChanged,
                            &MyChannelStore::selectedSubsChanged, &MyChannelStore::toastChanged,
                            &MyChannelStore::scheduledChanged, &MyChannelStore::threadTurnsChanged,
                            &MyChannelStore::threadSummariesChanged})
            connect(store_, signal, this, later);
        // The revision lets the pane refill the members list only after the subscribers really
        // changed, not on every redraw.
        connect(store_, &MyChannelStore::subscribersChanged, this, [this] {
            ++membersRevision_;
            redraw_.start();
        });
        // Both pagers' changes redraw, the dashboard's and the history screen's.
        for (HistoryPager* pager : {store_->dashboardPager(), store_->historyPager()}) {
            for (auto signal : {&HistoryPager::itemsChanged, &HistoryPager::totalChanged, &HistoryPager::pageIndexChanged,
                                &HistoryPager::loadingChanged, &HistoryPager::nextCursorChanged})
                connect(pager, signal, this, later);
        }
        // The overview supplies the unseen counts drawn per message.
        if (overview_)
            connect(overview_, &InboxOverview::operatorChannelsChanged, this, later);

        // The request left by a click on an operator alert: completed once the store holds that
        // channel, whether it arrives before or after the channel's record.
        if (hub_)
            connect(hub_, &ConsoleHub::pendingOperatorResponseChanged, this, &ConsoleScreensBinding::openPendingResponse);
        // Retried on each of these changes because the request can only be completed once both the
        // app id and the channel record match it.
        connect(store_, &MyChannelStore::channelChanged, this, &ConsoleScreensBinding::openPendingResponse);
        connect(store_, &MyChannelStore::appIdChanged, this, &ConsoleScreensBinding::openPendingResponse);
        // Retried when a load ends, because the record is complete only then.
        connect(store_, &MyChannelStore::loadingChanged, this, [this] {
            if (!store_->loading())
                openPendingResponse();
        });

        makeActions();
        pane_->setScreenFactories([this](const ConsoleScreen& screen, QWidget* parent) { return makeResponse(screen, parent); },
                                  [this](const ConsoleScreen& screen, QWidget* parent) { return makeThread(screen, parent); });

        // The composer and the re-notify sheet are on screen exactly while their store flag is
        // set: the flag opens them, closing them clears it, and a cleared flag (another channel)
        // closes them.
        connect(store_, &MyChannelStore::composerOpenChanged, this, &ConsoleScreensBinding::presentComposer);
        connect(store_, &MyChannelStore::remindOpenChanged, this, &ConsoleScreensBinding::presentRemind);

        // The first draw, then any request left before the binding existed, then the sheets for
        // flags already set.
        draw();
        openPendingResponse();
        presentComposer();
        presentRemind();
    }

    ~ConsoleScreensBinding() override
    {
        // The sheets go with the pane (another sidebar selection); their flags follow.
        if (composer_)
            composer_->reject();
        if (remind_)
            remind_->reject();
    }

private:
    void draw()
    {
        // A full state is built on every draw; the pane decides what changed.
        ConsoleViewState state;
        state.screen = store_->screen();
        state.appId = store_->appId();
        state.channel = store_->channel();
        state.loading = store_->loading();
        state.errorMessage = store_->errorMessage();
        state.subscribers = store_->subscribers();
        state.membersRevision = membersRevision_;
        state.membersTruncated = store_->subscribersTruncated();
        state.releaseRequests = store_->releaseRequests();
        state.selecting = store_->selecting();
        state.selectedSubs = store_->selectedSubs();
        state.weeklySent = store_->weeklySent();
        state.avgReadRate = store_->avgReadRate();
        state.activeAskId = store_->activeAskId();
        state.askDetails = store_->askDetails();
        state.askStats = store_->askStats();
        state.newMemberCount = store_->newMemberCount();
        state.dashboardPager = pagerState(store_->dashboardPager());
        state.historyPager = pagerState(store_->historyPager());
        state.scheduled = store_->scheduled();
        state.responseDetail = store_->responseDetail();
        // A thread screen's turn count comes from its summary when the store has one; otherwise it
        // is the number of turns loaded, e.g. 4 loaded turns give 4.
        if (state.screen.kind == ConsoleScreen::Kind::thread) {
            const auto summary = store_->findThreadSummary(state.screen.subscriptionId);
            state.threadTurns = summary ? summary->turns : std::int64_t(store_->threadTurns().size());
        }
        state.mineThreadIds = store_->mineThreadIds();
        if (overview_)
            state.unseenByMessage = OperatorAlert::unseenCountsByMessage(overview_->operatorChannels());
        state.toast = store_->toast();
        pane_->setState(state);
    }

    static PagerState pagerState(const HistoryPager* pager)
    {
        PagerState state;
        state.items = pager->items();
        state.total = pager->total();
        state.pageIndex = pager->pageIndex();
        state.pageCount = pager->pageCount();
        state.canGoBack = pager->canGoBack();
        state.canGoForward = pager->canGoForward();
        state.loading = pager->loading();
        return state;
    }

    // request->first is a channel id and request->second a message id.
    void openPendingResponse()
    {
        if (!hub_ || !store_)
            return;
        const auto request = hub_->pendingOperatorResponse();
        // The record must be that channel's: a change of channel sets the new id while the old
        // record is still held, and the reset that follows would leave the response screen.
        if (!request || !store_->appId() || *store_->appId() != request->first || !store_->channel()
            || store_->channel()->id != request->first)
            return;
        // Cleared before opening, so signals the store raises while switching find no request to
        // act on again.
        hub_->setPendingOperatorResponse(std::nullopt); // consumed once
        openResponse(request->second);
    }

    // The response screen that comes up loads the message (it is the one owner of that load).
    void openResponse(const std::string& messageId)
    {
        // The screen is set first, so the view made for it exists before the refresh starts.
        store_->setScreen(ConsoleScreen::response(messageId));
        store_->startAutoRefresh();
    }

    // A new view for each entry to a response screen, bound to that screen's message id.
    QWidget* makeResponse(const ConsoleScreen& screen, QWidget* parent)
    {
        ResponseDetailView::Deps deps;
        deps.backend = responseBackend_;
        deps.loader = services_.images;
        deps.pool = services_.pool;
        deps.now = currentTime;
        deps.openImage = [this](const std::string& url) { openImage(url); };
        auto* view = new ResponseDetailView(std::move(deps), parent);
        view->setObjectName(QStringLiteral("responseDetail"));
        view->setMessageId(screen.messageId);
        return view;
    }

    QWidget* makeThread(const ConsoleScreen& screen, QWidget* parent)
    {
        ThreadView::Deps deps;
        deps.backend = responseBackend_;
        deps.defaults = services_.defaults;
        deps.loader = services_.images;
        deps.now = currentTime;
        deps.openImage = [this](const std::string& url) { openImage(url); };
        auto* view = new ThreadView(std::move(deps), parent);
        view->setObjectName(QStringLiteral("threadView"));
        // The thread is named by both the message and the subscription.
        view->setThread(screen.messageId, screen.subscriptionId);
        return view;
    }

    void openImage(const std::string& url)
    {
        if (!services_.images || !store_)
            return;
        // The viewer gets the message's id, title and date only while a response detail is held;
        // otherwise just the address and channel name.
        MessageImageRequest request;
        request.url = url;
        if (store_->channel())
            request.channel = store_->channel()->name;
        if (const auto& detail = store_->responseDetail()) {
            request.messageId = detail->id;
            request.title = detail->title;
            request.date = detail->createdAt;
        }
        // A top-level window with no parent that deletes itself on close.
        auto* viewer = new ImageViewerWindow(request, services_.images);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->resize(900, 620);
        viewer->show();
        viewer->raise();
        viewer->activateWindow();
    }

    // Sheets belong to the pane's top-level window, so window modality blocks that window only.
    QWidget* sheetParent() const { return pane_->window(); }

    template <class Sheet>
    void present(QPointer<Sheet>& slot, bool open, Sheet* (ConsoleScreensBinding::*make)(),
                 void (MyChannelStore::*setOpen)(bool))
    {
        // Open with no sheet makes one; open with a sheet does nothing, so there is never a
        // second; closed rejects a sheet on show. The QPointer slot becomes null when the sheet
        // deletes itself on close.
        if (!open) {
            if (slot)
                slot->reject();
            return;
        }
        if (slot)
            return;
        Sheet* sheet = (this->*make)();
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        // The store is the connection's context, so the handler is dropped if the store goes
        // first; finishing the sheet by any route clears the flag.
        connect(sheet, &QDialog::finished, store_, [store = store_, setOpen] {
            if (store)
                (store.data()->*setOpen)(false);
        });
        slot = sheet;
        sheet->show();
        sheet->raise();
        sheet->activateWindow();
    }

    void presentComposer() { present(composer_, store_->composerOpen(), &ConsoleScreensBinding::makeComposer, &MyChannelStore::setComposerOpen); }
    void presentRemind() { present(remind_, store_->remindOpen(), &ConsoleScreensBinding::makeRemind, &MyChannelStore::setRemindOpen); }

    ComposerSheet* makeComposer()
    {
        ComposerSheet::Deps deps;
        deps.backend = composerBackend_;
        deps.defaults = services_.defaults;
        deps.codec = codec_;
        deps.pool = services_.pool;
        deps.loader = services_.images;
        // The content and schedule checks are passed in as functions.
        deps.checks.content = &ComposerValidation::validateContent;
        deps.checks.schedule = &ComposerValidation::validateSchedule;
        deps.now = currentTime;
        auto* sheet = new ComposerSheet(std::move(deps), sheetParent());
        sheet->setObjectName(QStringLiteral("composerSheet"));
        return sheet;
    }

    RemindSheet* makeRemind()
    {
        // The sheet gets the reminder text function along with the store backend.
        auto* sheet = new RemindSheet(remindBackend_, &MyChannelLogic::reminderText, sheetParent());
        sheet->setObjectName(QStringLiteral("remindSheet"));
        return sheet;
    }

    // An operation's failure as the store reports it: a new error text while it ran.
    template <class Run>
    QCoro::Task<ActionResult> watched(Run run)
    {
        // Checked after the await, because the store can be destroyed while the operation runs.
        QPointer<MyChannelStore> store = store_;
        int changes = 0;
        // Connected before run() is called, so an error set as soon as the operation starts is
        // counted too. Example: a removal that fails and sets "x" gives one change and answers
        // "x"; an error text left unchanged from before gives no change and counts as success.
        auto connection = connect(store_, &MyChannelStore::errorMessageChanged, this, [&changes] { ++changes; });
        auto running = run();
        co_await running;
        disconnect(connection);
        // An error that was cleared, or set to empty text, counts as success.
        if (store && changes > 0 && store->errorMessage() && !store->errorMessage()->empty())
            co_return *store->errorMessage();
        co_return std::nullopt;
    }

    void makeActions()
    {
        ConsoleActions& actions = *pane_->actions();
        // Actions that only forward to the store capture a QPointer, so they do nothing once the
        // store is gone.
        QPointer<MyChannelStore> store = store_;
        actions.setScreen = [store](ConsoleScreen screen) {
            if (store)
                store->setScreen(std::move(screen));
        };
        actions.markDashboardSeen = [store] {
            if (store)
                store->markDashboardSeen();
        };
        actions.openResponse = [this](std::string messageId) { openResponse(messageId); };
        actions.openRemind = [store](std::string messageId) {
            if (store)
                store->openRemind(std::move(messageId));
        };
        // The prefill is set before the flag that opens the sheet, and the attachment is reset
        // after it.
        actions.compose = [store](std::optional<std::vector<ConsoleSubscriber>> to) {
            if (!store)
                return;
            store->setComposerPrefill(std::move(to));
            store->setComposerOpen(true);
            store->setAttachment(AttachmentState{});
        };
        actions.stepMineThread = [store](int step) {
            if (store)
                store->stepMineThread(step);
        };
        actions.setSelecting = [store](bool on) {
            if (store)
                store->setSelecting(on);
        };
        actions.setSelected = [store](std::set<std::string> ids) {
            if (store)
                store->setSelectedSubs(std::move(ids));
        };
        actions.updateMember = [this](ConsoleSubscriber member, std::string name, std::string note) {
            return watched([this, member, name, note] { return store_->updateMember(member, name, note); });
        };
        actions.removeMember = [this](ConsoleSubscriber member) {
            return watched([this, member] { return store_->removeMember(member); });
        };
        actions.approveRelease = [this](ReleaseRequest request) {
            return watched([this, request] { return store_->approveReleaseRequest(request); });
        };
        actions.dismissRelease = [this](ReleaseRequest request) {
            return watched([this, request] { return store_->dismissReleaseRequest(request); });
        };
        // Answers the store's scheduled-list error rather than the general error text.
        actions.loadScheduled = [this]() -> QCoro::Task<ActionResult> {
            QPointer<MyChannelStore> store = store_;
            auto loading = store_->loadScheduled();
            co_await loading;
            co_return store ? store->scheduledError() : std::nullopt;
        };
        actions.loadHistoryPage = [this](bool dashboard, int direction) -> QCoro::Task<> {
            HistoryPager* pager = dashboard ? store_->dashboardPager() : store_->historyPager();
            // Only the sign counts: -3 steps back like -1, and 0 goes to the first page.
            const auto move = direction < 0   ? HistoryPager::Direction::prev
                              : direction > 0 ? HistoryPager::Direction::next
                                              : HistoryPager::Direction::first;
            auto loading = store_->loadHistoryPage(pager, move);
            co_await loading;
        };
        actions.cancelScheduled = [this](std::string id) { return store_->cancelScheduled(std::move(id)); };
        actions.showToast = [store](std::string text) {
            if (store)
                store->showToast(std::move(text));
        };
        actions.saveSettings = [this](std::vector<std::pair<std::string, std::string>> fields) -> QCoro::Task<ActionResult> {
            QPointer<MyChannelStore> store = store_;
            // Later pairs with the same key replace earlier ones.
            std::map<std::string, std::optional<std::string>> changed;
            for (auto& [key, value] : fields)
                changed[key] = value;
            int changes = 0;
            auto connection = connect(store_, &MyChannelStore::errorMessageChanged, this, [&changes] { ++changes; });
            auto saving = store_->saveSettings(std::move(changed));
            const bool saved = co_await saving;
            disconnect(connection);
            // A save that the store reports as done answers success even if the error text changed
            // meanwhile.
            if (saved)
                co_return std::nullopt;
            if (store && changes > 0 && store->errorMessage())
                co_return *store->errorMessage();
            // A failed save that set no error text answers the login-required text.
            co_return std::string(ConsoleTexts::loginRequired);
        };
    }

    ConsolePane* pane_;
    QPointer<MyChannelStore> store_;
    QPointer<ConsoleHub> hub_;
    QPointer<InboxOverview> overview_;
    Services services_;
    std::shared_ptr<const ImageCodec> codec_;
    StoreComposerBackend* composerBackend_;
    StoreRemindBackend* remindBackend_;
    StoreResponseBackend* responseBackend_;
    QPointer<ComposerSheet> composer_;
    QPointer<RemindSheet> remind_;
    QTimer redraw_;
    // Incremented on each subscribersChanged and drawn into every state; the pane refills the
    // members list when it differs.
    std::uint64_t membersRevision_ = 1;
};

} // namespace

QWidget* makeConsoleScreens(AppModel* model, ConsoleHub* hub, AvatarImages* avatars, ImageLoader* images,
                            QWidget* parent)
{
    // No pane without a hub holding a channel store.
    if (!hub || !hub->channel())
        return nullptr;
    // Made without actions, so the pane uses its own, which the binding fills in makeActions.
    auto* pane = new ConsolePane(nullptr, avatars, images, parent);
    ConsoleScreensBinding::Services services;
    if (model) {
        services.pool = model->pool();
        services.defaults = &model->defaults();
    }
    services.images = images;
    // Not kept here: the pane owns the binding as its QObject child.
    new ConsoleScreensBinding(pane, hub->channel(), hub, model ? model->overview() : nullptr, services);
    return pane;
}

} // namespace pelimo
