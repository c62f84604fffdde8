// The settings, scheduled-message and history screens' data and operations.

#include "app/console/MyChannelStore.h"

#include "app/console/AccountStore.h"
#include "core/api/APIClient.h"

#include <QPointer>

namespace pelimo {

// Returns false when signed out, when the store is gone, or when the service refuses. It returns
// true once the service accepted the fields, even if the store is destroyed while the account's
// channels reload.
QCoro::Task<bool> MyChannelStore::saveSettings(std::map<std::string, std::optional<std::string>> fields)
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return false;
    auto saving = attempt([api = api_, on = *on, fields = std::move(fields)] {
        return api->updateChannel(on.session, on.appId, fields);
    });
    auto answer = co_await saving;
    if (!self)
        co_return false;
    if (!answer) {
        errorMessage_.set(answer.refusal);
        co_return false;
    }
    // The operator may have moved to another channel meanwhile: its settings stay its own.
    if (appId() == on->appId)
        channel_.set(std::move(*answer.value));
    // With an account store attached, its channel list is reloaded before the update callback
    // runs, and the callback is skipped if this store died meanwhile.
    if (account_) {
        auto reloading = account_->reloadChannels();
        co_await reloading;
        if (!self)
            co_return true;
    }
    if (onChannelUpdated_)
        onChannelUpdated_();
    co_return true;
}

QCoro::Task<> MyChannelStore::loadScheduled()
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return;
    auto listing = attempt([api = api_, on = *on] { return api->listScheduledMessages(on.session, on.appId); });
    auto answer = co_await listing;
    // An answer for a channel the operator has left is dropped whole, its error included.
    if (!self || appId() != on->appId)
        co_return;
    // A failed load keeps what the list showed: it is not an empty schedule.
    if (answer)
        scheduled_.set(std::move(*answer.value));
    // Set from every answer's refusal, so a later success replaces an earlier error.
    scheduledError_.set(answer.refusal);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::cancelScheduled(std::string scheduledId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return std::string(ConsoleTexts::loginRequired);
    auto cancelling = attempt([api = api_, s = *s, scheduledId] { api->cancelScheduledMessage(s, scheduledId); });
    auto answer = co_await cancelling;
    // The refusal text returns to the caller even if the store is gone. The local row is removed
    // only while the store lives.
    if (!answer)
        co_return answer.refusal;
    if (self)
        scheduled_.edit([&](auto& list) { std::erase_if(list, [&](const ScheduledMessage& m) { return m.id == scheduledId; }); });
    co_return std::nullopt;
}

QCoro::Task<> MyChannelStore::loadHistoryPage(HistoryPager* pager, HistoryPager::Direction direction)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    // Does nothing without a session, a channel or a pager. Any text the pager returns is shown as
    // a toast.
    if (!s || !id || !pager)
        co_return;
    auto loading = pager->load(direction, *s, *id);
    const auto text = co_await loading;
    if (self && text)
        showToast(*text);
}

QCoro::Task<> MyChannelStore::refreshHistory(std::string s)
{
    const auto id = appId();
    // Runs only on the history screen, and only re-reads the pager's first page.
    if (!id || screen().kind != ConsoleScreen::Kind::history)
        co_return;
    auto paging = historyPager_->refreshFirstPage(s, *id);
    co_await paging;
}

} // namespace pelimo
