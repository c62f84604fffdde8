// The response screen's data: one sent message's detail, statistics and recipients (filtered),
// the threads under it, its CSV, and the screen's refresh.

#include "app/console/MyChannelStore.h"

#include "app/console/ConsolePaging.h"
#include "core/api/APIClient.h"
#include "core/console/MyChannelLogic.h"

#include <QPointer>

namespace pelimo {

QCoro::Task<> MyChannelStore::loadResponse(std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    const std::uint64_t generation = ++responseGeneration_;
    // Applied only while this load is the newest and its message's screen is on show.
    const auto current = [&] { return self && generation == responseGeneration_ && screen().isResponse(messageId); };
    responseDetail_.set(std::nullopt);
    responseStats_.set(std::nullopt);
    recipients_.set({});
    unseenRecipients_.set({});
    responseLoadFailed_.set(false);
    responseListPending_ = false;
    recipientsTruncated_.set(false);
    recipientsError_.set(std::nullopt);
    // The message, its statistics and the first page of recipients go out at once; the
    // recipients show once the message and statistics do, page by page.
    const std::optional<std::string> filter = recipientFilter();
    auto gate = std::make_shared<RecipientGate>();
    auto detailFuture = call([api = api_, s = *s, messageId] { return api->fetchMessageDetail(s, messageId); });
    auto statsFuture = call([api = api_, s = *s, messageId] { return api->fetchResponseStats(s, messageId); });
    auto listing = streamRecipients(*s, messageId, filter, generation, gate);
    const auto fail = [&](const std::optional<APIError>& error, bool unreadable) {
        errorMessage_.set(ConsoleTexts::errorText(error, unreadable));
        responseLoadFailed_.set(true);
        // Nothing more of this load shows; the recipients still coming are dropped.
        gate->abandoned = true;
    };
    auto detail = co_await detailFuture;
    if (!current())
        co_return;
    if (!detail.ok()) {
        fail(detail.error, detail.unreadable);
        co_return;
    }
    responseDetail_.set(std::move(*detail.value));
    auto stats = co_await statsFuture;
    if (!current())
        co_return;
    if (!stats.ok()) {
        fail(stats.error, stats.unreadable);
        co_return;
    }
    responseStats_.set(std::move(*stats.value));
    gate->open = true;
    if (!gate->held.empty()) {
        recipients_.set(std::move(gate->held));
        gate->held.clear();
    }
    const MembersWalk list = co_await listing;
    if (!current())
        co_return;
    if (recipientFilter() != filter) {
        // The operator picked another filter meanwhile: its own load shows that list; the
        // answers are acknowledged by the refresh that shows them.
        responseListPending_ = true;
        co_return;
    }
    if (!list.ok) {
        fail(list.error, list.unreadable);
        recipientsError_.set(ConsoleTexts::errorText(list.error, list.unreadable));
        responseListPending_ = true;
        co_return;
    }
    // Taken before the acknowledgement, so the answers it acknowledges stay marked as new here.
    unseenRecipients_.set(UnseenReplySnapshot::unseenRecipientIds(unseenRecipients(), recipients()));
    auto acknowledging = call([api = api_, s = *s, messageId] { api->ackResponses(s, messageId); });
    co_await acknowledging;
    if (self)
        ackChanged();
}

QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::streamRecipients(std::string session, std::string messageId,
                                                                          std::optional<std::string> filter,
                                                                          std::uint64_t generation,
                                                                          std::shared_ptr<RecipientGate> gate)
{
    QPointer<MyChannelStore> self(this);
    ConsolePaging::CursorWalk walk(ConsolePaging::recipientCeiling);
    while (true) {
        auto fetching = call([api = api_, session, messageId, filter, cursor = walk.cursor()] {
            return ConsolePaging::recipientPage(*api, session, messageId, filter, cursor);
        });
        auto page = co_await fetching;
        // Another load, another screen or another filter took over.
        if (!self || gate->abandoned || generation != responseGeneration_ || !screen().isResponse(messageId)
            || recipientFilter() != filter)
            co_return MembersWalk{};
        if (!page.ok()) {
            if (!recipients().empty())
                recipientsTruncated_.set(true); // what is shown is not the whole list
            co_return MembersWalk{false, page.error, page.unreadable};
        }
        std::vector<ConsoleRecipient>& items = page.value->first;
        const std::size_t count = items.size();
        std::vector<ConsoleRecipient>& into = gate->held;
        into.insert(into.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        if (gate->open && !gate->held.empty()) {
            recipients_.edit([&](std::vector<ConsoleRecipient>& list) {
                list.insert(list.end(), std::make_move_iterator(gate->held.begin()), std::make_move_iterator(gate->held.end()));
            });
            gate->held.clear();
        }
        if (!walk.advance(count, std::move(page.value->second)))
            break;
    }
    recipientsTruncated_.set(walk.truncated());
    co_return MembersWalk{true, std::nullopt};
}

QCoro::Task<> MyChannelStore::loadRecipients(std::optional<std::string> filter)
{
    QPointer<MyChannelStore> self(this);
    recipientFilter_.set(filter);
    const auto s = session();
    if (!s || screen().kind != ConsoleScreen::Kind::response)
        co_return;
    const ConsoleScreen shown = screen();
    const std::uint64_t generation = responseGeneration_;
    auto listing = attempt([api = api_, s = *s, messageId = shown.messageId, filter] {
        return ConsolePaging::allRecipients(*api, s, messageId, filter);
    });
    auto list = co_await listing;
    if (!self || screen() != shown || generation != responseGeneration_ || recipientFilter() != filter)
        co_return;
    // On failure the rows of the filter before would stand under the new chip as if they were its
    // own: the list empties.
    recipients_.set(list ? std::move(list.value->items) : std::vector<ConsoleRecipient>{});
    recipientsTruncated_.set(list && list.value->truncated);
    recipientsError_.set(list.refusal);
}

std::optional<std::string> MyChannelStore::responseReadSummary() const
{
    if (!responseDetail() || !responseStats())
        return std::nullopt;
    const DeliveryCounts& d = responseStats()->deliveries;
    return MyChannelLogic::readLine(responseDetail()->title, responseDetail()->body, responseDetail()->kind,
                                    *responseStats(), d.queued + d.sent + d.failed);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::fetchRecipientsCSV(std::string messageId)
{
    const auto s = session();
    if (!s)
        co_return std::nullopt;
    auto downloading = call([api = api_, s = *s, messageId] { return api->downloadRecipientsCSV(s, messageId); });
    auto csv = co_await downloading;
    co_return std::move(csv.value);
}

QCoro::Task<> MyChannelStore::loadThreadSummaries(std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    const std::uint64_t channel = channelGeneration_;
    auto listing = attempt([api = api_, s = *s, messageId] { return api->listThreads(s, messageId); });
    auto list = co_await listing;
    if (!self || channel != channelGeneration_)
        co_return;
    if (list) {
        threadSummaries_.set(std::move(*list.value));
        threadSummariesMessageId_ = messageId;
    } else if (threadSummariesMessageId_ != messageId) {
        // The threads shown stay when they are this message's; another message's never show here.
        threadSummaries_.set({});
        threadSummariesMessageId_ = messageId;
    }
    threadSummariesError_.set(list.refusal);
}

QCoro::Task<> MyChannelStore::refreshResponse(std::string s, std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    if (!screen().isResponse(messageId))
        co_return;
    const std::uint64_t generation = responseGeneration_;
    const auto current = [&] { return self && generation == responseGeneration_ && screen().isResponse(messageId); };
    // An idle screen costs two requests: the statistics and the threads. The message and its
    // recipients (possibly thousands) are fetched again only when those moved.
    auto counting = call([api = api_, s, messageId] { return api->fetchResponseStats(s, messageId); });
    auto threading = call([api = api_, s, messageId] { return api->listThreads(s, messageId); });
    auto stats = co_await counting;
    auto threads = co_await threading;
    if (!current())
        co_return;
    const bool statsMoved = AutoRefresh::hasChanged(responseStats(), stats.value);
    const bool threadsMoved = AutoRefresh::hasChanged(std::optional(threadSummaries()), threads.value);
    if (threadsMoved) {
        threadSummaries_.set(std::move(*threads.value));
        threadSummariesMessageId_ = messageId;
    }
    if (!statsMoved && !threadsMoved && !responseListPending_ && responseDetail())
        co_return;
    if (statsMoved)
        responseStats_.set(std::move(*stats.value));
    auto detailing = call([api = api_, s, messageId] { return api->fetchMessageDetail(s, messageId); });
    auto detail = co_await detailing;
    if (!current())
        co_return;
    if (AutoRefresh::hasChanged(responseDetail(), detail.value))
        responseDetail_.set(std::move(*detail.value));
    const std::optional<std::string> filter = recipientFilter();
    auto listing = call([api = api_, s, messageId, filter] {
        return ConsolePaging::allRecipients(*api, s, messageId, filter);
    });
    auto list = co_await listing;
    // A list for a filter the operator has left is not what the screen shows.
    if (!current() || recipientFilter() != filter)
        co_return;
    if (!list.ok()) {
        // Nothing shown that was not there before: nothing to acknowledge. The next tick lists
        // again even when the statistics no longer move.
        responseListPending_ = true;
        co_return;
    }
    responseListPending_ = false;
    if (AutoRefresh::hasChanged(std::optional(recipients()), std::optional(list.value->items)))
        recipients_.set(list.value->items);
    recipientsTruncated_.set(list.value->truncated);
    recipientsError_.set(std::nullopt);
    unseenRecipients_.set(UnseenReplySnapshot::unseenRecipientIds(unseenRecipients(), list.value->items));
    // Acknowledged only now that the answers are on screen.
    auto acknowledging = call([api = api_, s, messageId] { api->ackResponses(s, messageId); });
    co_await acknowledging;
    if (self)
        ackChanged();
}

} // namespace pelimo
