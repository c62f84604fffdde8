// The thread screen's data: one member's thread under a sent message, the operator's follow-up,
// stepping through the threads that wait for the operator, and the screen's refresh.

#include "app/console/MyChannelStore.h"

#include "core/api/APIClient.h"
#include "core/console/ComposerValidation.h"
#include "core/threads/ThreadRefresh.h"

#include <QPointer>

#include <algorithm>

namespace pelimo {

void MyChannelStore::openThread(std::string messageId, std::string subscriptionId)
{
    // The screen is switched before the fetch starts because loadThread applies its answer only
    // while screen().isThread still matches these ids; the returned load task is not awaited here.
    showThread(messageId, subscriptionId);
    loadThread(messageId, subscriptionId);
}

void MyChannelStore::showThread(const std::string& messageId, const std::string& subscriptionId)
{
    screen_.set(ConsoleScreen::thread(messageId, subscriptionId));
    // Opening a member's thread drops that subscription from unseenRecipients_ at once, before and
    // regardless of how the fetch ends.
    unseenRecipients_.edit([&](auto& set) { set.erase(subscriptionId); });
    startAutoRefresh();
}

QCoro::Task<> MyChannelStore::loadThread(std::string messageId, std::string subscriptionId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    // Each load takes a new generation, and only the newest may raise the failure flag or clear
    // threadLoading_. An older answer that arrives late therefore cannot end the spinner of a
    // newer load.
    const std::uint64_t generation = ++threadGeneration_;
    threadLoading_.set(true);
    threadLoadFailed_.set(false);
    // Turns are emptied at the start so turns from another thread are not shown while this one
    // loads.
    threadTurns_.set({});
    auto fetching = call([api = api_, s = *s, messageId, subscriptionId] {
        return api->fetchThread(s, messageId, subscriptionId);
    });
    auto page = co_await fetching;
    // The store may have been destroyed during the fetch, and the QPointer turns null in that
    // case, so no member is touched after it.
    if (!self)
        co_return;
    const bool onScreen = screen().isThread(messageId, subscriptionId);
    const bool newest = generation == threadGeneration_;
    if (page.ok()) {
        if (onScreen) {
            // Turns are applied whenever this thread is on screen, even if a newer load of it has
            // started.
            threadTurns_.set(std::move(page.value->turns));
            // The thread is marked seen only after its turns were put on screen, and ackChanged
            // follows only when the store still exists.
            auto marking = call([api = api_, s = *s, messageId, subscriptionId] {
                api->markThreadSeen(s, messageId, subscriptionId);
            });
            co_await marking;
            if (!self)
                co_return;
            ackChanged();
        }
    } else if (page.hasStatus(401)) {
        // Signed out already, when the answer came (sessionGone).
    } else if (onScreen && newest) {
        threadLoadFailed_.set(true);
    }
    if (generation == threadGeneration_)
        threadLoading_.set(false);
}

QCoro::Task<> MyChannelStore::refreshThread(std::string s, std::string messageId, std::string subscriptionId)
{
    QPointer<MyChannelStore> self(this);
    if (!screen().isThread(messageId, subscriptionId))
        co_return;
    auto fetching = call([api = api_, s, messageId, subscriptionId] {
        return api->fetchThread(s, messageId, subscriptionId);
    });
    auto page = co_await fetching;
    // A failed refresh is dropped silently, without setting threadLoadFailed_ as loadThread does.
    if (!self || !page.ok() || !screen().isThread(messageId, subscriptionId))
        co_return;
    // When the turns are unchanged, nothing is replaced and markThreadSeen is not sent again.
    if (!ThreadRefresh::checkTurnsChanged(threadTurns(), page.value->turns))
        co_return;
    threadTurns_.set(std::move(page.value->turns));
    auto marking = call([api = api_, s, messageId, subscriptionId] {
        api->markThreadSeen(s, messageId, subscriptionId);
    });
    co_await marking;
    if (self)
        ackChanged();
}

QCoro::Task<std::optional<std::string>> MyChannelStore::sendFollowUp(std::string kind, std::string body,
                                                                     std::optional<std::vector<std::string>> choices)
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    // The screen is copied before any await, so the follow-up and the reload keep to the thread it
    // was sent from. If the operator has moved on meanwhile, loadThread fetches but applies
    // nothing.
    const ConsoleScreen shown = screen();
    // The loginRequired text is also returned when signed in but no thread is on screen.
    if (!on || shown.kind != ConsoleScreen::Kind::thread)
        co_return std::string(ConsoleTexts::loginRequired);
    if (auto invalid = ComposerValidation::validateContent(kind, body, choices, std::nullopt, true, now()))
        co_return invalid;
    ConsoleSendBody message;
    message.to = SendTarget::subs({shown.subscriptionId});
    message.kind = std::move(kind);
    message.body = std::move(body);
    message.choices = std::move(choices);
    message.parentMessageId = shown.messageId;
    auto sending = attempt([api = api_, on = *on, message = std::move(message)] {
        return api->sendMessage(on.session, on.appId, message);
    });
    auto answer = co_await sending;
    // A refusal is returned as the error text. nullopt means sent, even when the reloads below are
    // skipped.
    if (!answer)
        co_return answer.refusal;
    if (!self)
        co_return std::nullopt;
    auto reloading = loadThread(shown.messageId, shown.subscriptionId);
    co_await reloading;
    if (!self)
        co_return std::nullopt;
    auto listing = loadThreadSummaries(shown.messageId);
    co_await listing;
    co_return std::nullopt;
}

std::optional<ConsoleThreadSummary> MyChannelStore::findThreadSummary(const std::optional<std::string>& subscriptionId) const
{
    if (!subscriptionId)
        return std::nullopt;
    // The first summary with this subscription wins, and later duplicates are never reached.
    for (const ConsoleThreadSummary& summary : threadSummaries()) {
        if (summary.subscriptionId == *subscriptionId)
            return summary;
    }
    return std::nullopt;
}

std::vector<std::string> MyChannelStore::mineThreadIds() const
{
    std::vector<std::string> ids;
    for (const ConsoleThreadSummary& summary : threadSummaries()) {
        if (summary.state == "mine")
            ids.push_back(summary.subscriptionId);
    }
    return ids;
}

void MyChannelStore::stepMineThread(int offset)
{
    if (screen().kind != ConsoleScreen::Kind::thread)
        return;
    const std::vector<std::string> ids = mineThreadIds();
    if (ids.empty())
        return;
    const auto found = std::find(ids.begin(), ids.end(), screen().subscriptionId);
    const long count = long(ids.size());
    // A subscription not in the list counts as index 0. With 3 ids, i = 0 and offset -1 gives ((-1
    // % 3) + 3) % 3 = 2, the last id. With i = 2 and offset 1 it gives 0, so stepping wraps both
    // ways.
    const long i = found == ids.end() ? 0 : long(found - ids.begin());
    const long j = ((i + offset) % count + count) % count;
    // The thread view on screen loads the thread it is switched to.
    showThread(screen().messageId, ids[std::size_t(j)]);
}

QCoro::Task<> MyChannelStore::runOpenHook()
{
    const auto it = environment_.find("PELIMO_OPEN");
    // The hook runs only when PELIMO_OPEN equals "thread" and an ask is active. Otherwise it does
    // nothing.
    if (it == environment_.end() || it->second != "thread" || !activeAskId())
        co_return;
    QPointer<MyChannelStore> self(this);
    const std::string ask = *activeAskId();
    auto listing = loadThreadSummaries(ask);
    co_await listing;
    // The first summary in the list is opened. showThread itself does not fetch the turns.
    if (self && !threadSummaries().empty())
        showThread(ask, threadSummaries().front().subscriptionId);
}

} // namespace pelimo
