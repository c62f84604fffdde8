#include "app/console/ConsoleModule.h"

#include "app/console/AccountSheets.h"
#include "app/console/AccountStore.h"
#include "app/console/ChannelConsolePane.h"
#include "app/console/ConsoleHub.h"
#include "app/console/MyChannelStore.h"
#include "app/console/OperatorPoller.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "app/services/AppServices.h"
#include "app/shell/MainWindow.h"
#include "app/subscriptions/AddCodeController.h"
#include "core/console/OperatorAlert.h"
#include "core/notify/NotificationCenter.h"
#include "platform/images/QtImageCodec.h"

#include <QLoggingCategory>
#include <QPointer>

namespace pelimo {

namespace {

Q_LOGGING_CATEGORY(lcConsole, "com.pelimo.mac.console")

// The console on show, when an operated channel is selected, catches up as on a return to the
// window.
QCoro::Task<> refreshOperatedChannelOnShow(QPointer<AppModel> model, QPointer<MyChannelStore> channel)
{
    if (!model || !channel)
        co_return;
    const auto& selection = model->feed()->selection();
    if (!selection || selection->kind != SidebarItem::Kind::myChannel)
        co_return;
    auto refreshing = channel->refresh(AutoRefresh::RefreshScope::focus);
    co_await refreshing;
}

class ConsoleModule final : public FeatureModule {
public:
    explicit ConsoleModule(std::shared_ptr<TokenStore> tokens)
        : tokens_(std::move(tokens))
    {
    }

    void attach(FeatureContext& context) override;
    void attachWindow(FeatureWindow& window) override { window_ = window.window; }
    QCoro::Task<> bootstrap() override;
    void windowActiveChanged(bool active) override;

private:
    void handleLoggedIn();
    void handleLoggedOut();
    void handleChannelGone(const std::string& channelId);
    void clearOperatorState();
    void applyCounts(const std::vector<OperatorUnseenChannel>& channels, std::int64_t total);
    void postAlerts(const std::vector<OperatorUnseenChannel>& channels);
    void openResponse(const QString& channelId, const QString& messageId);
    void updatePollerContext();
    void presentSheets();
    QWidget* sheetParent() const;

    std::shared_ptr<TokenStore> tokens_;
    QPointer<AppModel> model_;
    AppServices* services_ = nullptr;
    QPointer<AccountStore> account_;
    QPointer<OperatorPoller> poller_;
    QPointer<MyChannelStore> channel_;
    bool windowActive_ = true;
    QPointer<ConsoleHub> hub_;
    QPointer<QWidget> window_;
    QPointer<QDialog> loginSheet_;
    QPointer<QDialog> signupSheet_;
    QPointer<QDialog> createSheet_;
};

void ConsoleModule::attach(FeatureContext& context)
{
    model_ = &context.model;
    services_ = &context.services;
    AppModel* model = &context.model;
    if (!tokens_)
        tokens_ = AccountStore::makeTokenStore(services_->environment, services_->dataFolder);
    account_ = new AccountStore(services_->api, tokens_, services_->pool, model);
    poller_ = new OperatorPoller(
        services_->api, [account = account_] { return account ? account->session() : std::nullopt; }, services_->pool,
        model);
    MyChannelStore::Setup channelSetup;
    channelSetup.api = services_->api;
    channelSetup.account = account_;
    channelSetup.pool = services_->pool;
    channelSetup.defaults = services_->defaults;
    channelSetup.environment = services_->environment;
    channelSetup.codec = std::make_shared<const QtImageCodec>();
    channel_ = new MyChannelStore(std::move(channelSetup), model);
    hub_ = new ConsoleHub(account_, channel_, poller_, model);
    hub_->setObjectName(QStringLiteral("consoleHub"));
    // The console's screens and other modules find the stores here.
    context.registry.provide(hub_.data());
    context.registry.provide(account_.data());
    context.registry.provide(poller_.data());
    context.registry.provide(channel_.data());

    // The console store reports to the model: acknowledged answers (one more poll), saved
    // settings (the subscriptions again), and a channel that no longer exists.
    channel_->setOnAckChanged([poller = poller_] {
        if (poller)
            poller->pollOnce();
    });
    channel_->setOnChannelUpdated([model = QPointer<AppModel>(model)] {
        if (model)
            model->refreshSubscriptions();
    });
    channel_->setOnChannelGone([this](const std::string& channelId) { handleChannelGone(channelId); });
    // A code added (a subscription or a paired device) can change the members of the channel on
    // show: its console catches up as on a return to the window.
    AddCodeController::of(*model).addRefreshStep([model = QPointer<AppModel>(model), channel = channel_] {
        return refreshOperatedChannelOnShow(model, channel);
    });
    QObject::connect(model->feed(), &InboxFeedController::operatedChannelSelected, channel_,
                     [channel = channel_](const std::string& channelId) {
                         if (channel)
                             channel->load(channelId);
                     });

    // The sidebar shows what the account knows.
    InboxOverview* overview = model->overview();
    QObject::connect(account_, &AccountStore::loggedInChanged, overview,
                     [overview, account = account_] { overview->setLoggedIn(account->loggedIn()); });
    QObject::connect(account_, &AccountStore::channelsChanged, overview,
                     [overview, account = account_] { overview->setOperatedChannels(account->channels()); });

    account_->setOnLoggedIn([this] { handleLoggedIn(); });
    account_->setOnLoggedOut([this] { handleLoggedOut(); });
    poller_->setOnCounts([this](const auto& channels, std::int64_t total) { applyCounts(channels, total); });
    poller_->setOnAlerts([this](const auto& channels) { postAlerts(channels); });
    poller_->setOnSessionGone([account = account_] {
        if (account)
            account->expireSession();
    });

    QObject::connect(model->feed(), &InboxFeedController::selectionChanged, poller_, [this] { updatePollerContext(); });
    QObject::connect(model, &AppModel::operatorResponseOpened, hub_,
                     [this](const QString& channelId, const QString& messageId) { openResponse(channelId, messageId); });

    context.navigator.setHandler(Navigator::Route::login, [account = account_] {
        if (account)
            account->setLoginOpen(true);
    });
    context.navigator.setHandler(Navigator::Route::logout, [account = account_] {
        if (account)
            account->logout();
    });
    context.navigator.setHandler(Navigator::Route::createChannel, [account = account_] {
        if (account)
            account->setCreateChannelOpen(true);
    });
    context.navigator.setScreen(SidebarItem::Kind::myChannel, [hub = hub_, feed = model->feed()](QWidget* parent) {
        return new ChannelConsolePane(hub, feed, parent);
    });
    presentSheets();
}

QWidget* ConsoleModule::sheetParent() const
{
    return window_ ? window_.data() : nullptr;
}

// Each sheet is on screen exactly while its flag is set: the flag opens it, closing it clears
// the flag, and clearing the flag closes it.
void ConsoleModule::presentSheets()
{
    struct Sheet {
        QPointer<QDialog>* slot;
        bool (AccountStore::*open)() const;
        void (AccountStore::*setOpen)(bool);
        void (AccountStore::*changed)();
        std::function<QDialog*(AccountStore*, QWidget*)> make;
    };
    AppModel* model = model_;
    const std::vector<Sheet> sheets = {
        {&loginSheet_, &AccountStore::loginOpen, &AccountStore::setLoginOpen, &AccountStore::loginOpenChanged,
         [](AccountStore* account, QWidget* parent) { return new LoginSheet(account, parent); }},
        {&signupSheet_, &AccountStore::signupOpen, &AccountStore::setSignupOpen, &AccountStore::signupOpenChanged,
         [](AccountStore* account, QWidget* parent) { return new SignupSheet(account, parent); }},
        {&createSheet_, &AccountStore::createChannelOpen, &AccountStore::setCreateChannelOpen,
         &AccountStore::createChannelOpenChanged,
         [model = QPointer<AppModel>(model)](AccountStore* account, QWidget* parent) {
             return new ChannelCreateSheet(
                 account,
                 [model](const std::string& id) {
                     if (model)
                         model->feed()->setSelection(SidebarItem::myChannel(id));
                 },
                 parent);
         }},
    };
    for (const Sheet& sheet : sheets) {
        QObject::connect(account_, sheet.changed, account_, [this, sheet] {
            AccountStore* account = account_;
            QPointer<QDialog>& slot = *sheet.slot;
            if ((account->*sheet.open)()) {
                if (slot)
                    return;
                QDialog* dialog = sheet.make(account, sheetParent());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->setWindowModality(sheetParent() ? Qt::WindowModal : Qt::ApplicationModal);
                QObject::connect(dialog, &QDialog::finished, account, [account, setOpen = sheet.setOpen] {
                    (account->*setOpen)(false);
                });
                slot = dialog;
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            } else if (slot) {
                slot->reject();
            }
        });
    }
}

QCoro::Task<> ConsoleModule::bootstrap()
{
    QPointer<AccountStore> account = account_;
    QPointer<AppModel> model = model_;
    auto refreshing = account->refresh();
    co_await refreshing;
    if (!account || !model)
        co_return;
    const auto& environment = services_->environment;
    if (const auto it = environment.find("PELIMO_SELECT");
        it != environment.end() && it->second == "mychannel" && !account->channels().empty())
        model->feed()->setSelection(SidebarItem::myChannel(account->channels().front().id));
    poller_->start();
    updatePollerContext();
}

void ConsoleModule::windowActiveChanged(bool active)
{
    if (!poller_ || !channel_)
        return;
    const bool cameBack = active && !windowActive_;
    windowActive_ = active;
    channel_->setWindowActive(active);
    // Back in the window: the console on show catches up, members and history included.
    if (cameBack && channel_->autoRefreshStarted())
        channel_->refresh(AutoRefresh::RefreshScope::focus);
    poller_->setWindowVisible(active);
    if (active)
        poller_->pollOnce();
}

void ConsoleModule::handleLoggedIn()
{
    if (!model_)
        return;
    model_->feed()->setDetailNotice(std::nullopt);
    poller_->start();
}

void ConsoleModule::handleLoggedOut()
{
    if (!model_)
        return;
    clearOperatorState();
    InboxFeedController* feed = model_->feed();
    if (feed->selection() && feed->selection()->kind == SidebarItem::Kind::myChannel) {
        feed->setSelection(std::nullopt);
        feed->setDetailNotice(account_ && account_->sessionExpired() ? DetailNoticeKind::sessionExpired()
                                                                     : DetailNoticeKind::loggedOut());
    }
}

void ConsoleModule::handleChannelGone(const std::string& channelId)
{
    if (!model_)
        return;
    InboxFeedController* feed = model_->feed();
    if (feed->selection() == SidebarItem::myChannel(channelId)) {
        feed->setSelection(std::nullopt);
        feed->setDetailNotice(DetailNoticeKind::channelGone());
    }
    if (account_)
        account_->refresh();
}

void ConsoleModule::clearOperatorState()
{
    poller_->stop();
    // Every operator alert goes, also those of channels no longer counted (their count fell to
    // 0): a click on one would open a console that is signed out.
    NotificationCenter& center = *services_->center;
    std::vector<std::string> alerts;
    for (const DeliveredNotification& delivered : center.deliveredNotifications()) {
        if (OperatorAlert::isAlertIdentifier(delivered.request.identifier))
            alerts.push_back(delivered.request.identifier);
    }
    center.removeDeliveredNotifications(alerts);
    model_->overview()->setOperatorChannels({});
    model_->overview()->setOperatorUnseenTotal(0);
    model_->refreshDockBadge();
}

void ConsoleModule::applyCounts(const std::vector<OperatorUnseenChannel>& channels, std::int64_t total)
{
    if (!model_)
        return;
    model_->overview()->setOperatorChannels(channels);
    model_->overview()->setOperatorUnseenTotal(OperatorAlert::clampCount(total));
    // Every report refreshes the badge, also an unchanged one.
    model_->refreshDockBadge();
}

void ConsoleModule::postAlerts(const std::vector<OperatorUnseenChannel>& channels)
{
    if (!model_ || !account_)
        return;
    for (const OperatorUnseenChannel& channel : channels) {
        try {
            services_->center->add(OperatorAlert::alertRequest(channel, account_->channels()));
        } catch (const std::exception& error) {
            qCWarning(lcConsole) << "operator alert not posted:" << error.what();
        }
    }
}

void ConsoleModule::openResponse(const QString& channelId, const QString& messageId)
{
    hub_->setPendingOperatorResponse(ConsoleHub::ResponseRequest{channelId.toStdString(), messageId.toStdString()});
    services_->center->removeDeliveredNotifications({OperatorAlert::notificationIdentifier(channelId.toStdString())});
    updatePollerContext();
}

void ConsoleModule::updatePollerContext()
{
    if (!model_ || !poller_)
        return;
    const auto& selection = model_->feed()->selection();
    poller_->setViewingChannel(selection && selection->kind == SidebarItem::Kind::myChannel
                                   ? std::optional<std::string>(selection->id)
                                   : std::nullopt);
}

} // namespace

std::unique_ptr<FeatureModule> makeConsoleFeature()
{
    return std::make_unique<ConsoleModule>(nullptr);
}

std::unique_ptr<FeatureModule> makeConsoleFeature(std::shared_ptr<TokenStore> sessionTokens)
{
    return std::make_unique<ConsoleModule>(std::move(sessionTokens));
}

} // namespace pelimo
