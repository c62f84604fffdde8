#include "core/sync/SyncEngine.h"

#include "core/api/APIClient.h"
#include "core/api/HttpTransport.h"
#include "core/device/DeviceStore.h"
#include "core/store/LocalStore.h"
#include "core/store/StringsJson.h"

#include <algorithm>
#include <unordered_set>

namespace pelimo {

Timestamp systemNow()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

SyncEngine::SyncEngine(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device,
                       std::shared_ptr<LocalStore> store, std::shared_ptr<Outbox> outbox, std::int64_t backfillLimit,
                       NowFunction now, LogSink log)
    : m_api(std::move(api))
    , m_device(std::move(device))
    , m_store(std::move(store))
    , m_outbox(std::move(outbox))
    , m_backfillLimit(backfillLimit)
    , m_now(now ? std::move(now) : NowFunction(systemNow))
    , m_log(std::move(log))
{
}

std::vector<InboxItem> SyncEngine::syncAll()
{
    std::lock_guard lock(m_syncMutex);
    if (MessageIdSet storedBefore = bindDevice(); !storedBefore.empty())
        m_storedBeforeRebind = std::move(storedBefore);
    m_drainAfterSync = false;
    flushOutbox();
    std::vector<InboxItem> fresh = pullInbox();
    reconcileIfDue();
    // The service answered while actions sat out their back-off: they go now, not minutes later.
    if (m_drainAfterSync.exchange(false))
        flushOutbox();
    // The refill after a re-registration may take several syncs: until it is complete, what the
    // device held before the wipe is not new.
    if (!m_storedBeforeRebind.empty()) {
        std::erase_if(fresh, [&](const InboxItem& item) { return m_storedBeforeRebind.contains(item.messageId); });
        if (!m_unfinishedBackfill)
            m_storedBeforeRebind.clear();
    }
    return fresh;
}

void SyncEngine::setSubscriptionsHandler(SubscriptionsHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_subscriptionsHandler = std::move(handler);
}

MessageIdSet SyncEngine::bindDevice()
{
    std::lock_guard lock(m_syncMutex);
    const std::optional<std::string> token = m_device->storedToken();
    if (!token)
        return {};
    std::optional<SyncMeta> meta;
    try {
        meta = m_store->readSyncMeta();
    } catch (const std::exception&) {
        meta.reset(); // read as "no row"
    }
    if (meta && meta->belongsTo(*token))
        return {};
    MessageIdSet storedBefore;
    if (meta) {
        try {
            storedBefore = m_store->storedMessageIds();
            m_store->wipeAll();
            m_unfinishedBackfill.reset(); // it belonged to the other device's inbox
        } catch (const std::exception&) {
            // The other device's data is still there: binding it to this token would mix the two
            // inboxes. The next sync tries again.
            return {};
        }
    }
    try {
        m_store->writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, *token, std::nullopt, std::nullopt));
    } catch (const std::exception&) {
    }
    return storedBefore;
}

void SyncEngine::flushOutbox()
{
    bool idle = false;
    if (!m_pushing.compare_exchange_strong(idle, true))
        return;
    struct Done {
        std::atomic<bool>& pushing;
        ~Done() { pushing = false; }
    } done{m_pushing};

    std::vector<OutboxOp> ops;
    try {
        ops = m_outbox->pending();
    } catch (const std::exception&) {
        return;
    }
    const Timestamp now = m_now();
    {
        // Entries of actions that are gone or failed again since are of no use any more.
        std::lock_guard lock(m_retryMutex);
        std::erase_if(m_retryAfter, [&ops](const auto& entry) {
            return std::none_of(ops.begin(), ops.end(), [&entry](const OutboxOp& op) {
                return op.id == entry.first.first && op.attempts == entry.first.second;
            });
        });
    }
    for (const OutboxOp& op : ops) {
        const std::optional<OutboxType> type = op.opType();
        if (!type) {
            removeQuietly(op.id);
            continue;
        }
        {
            std::lock_guard lock(m_retryMutex);
            const auto waiting = m_retryAfter.find({op.id, op.attempts});
            if (waiting != m_retryAfter.end() && now < waiting->second)
                continue; // still backing off
        }
        try {
            sendOutboxOp(*type, Outbox::decodePayload(op.payload));
            removeQuietly(op.id);
        } catch (const APIError& error) {
            if (isPermanentRefusal(error.status())) {
                removeQuietly(op.id);
                log("outbox action " + op.type + " refused by the service (" + std::to_string(error.status())
                    + "), dropped: " + error.message());
            } else {
                recordFailure(op, error.message());
            }
        } catch (const TransportError& error) {
            // A request cancelled as the application quits is no attempt: nothing is counted and
            // the action is sent at the next start. The rest would be cancelled too.
            if (error.kind() == TransportError::Kind::cancelled)
                return;
            recordFailure(op, error.what());
        } catch (const std::exception& error) {
            recordFailure(op, error.what());
        }
    }
}

void SyncEngine::recordFailure(const OutboxOp& op, const std::string& error)
{
    try {
        m_outbox->markFailed(op.id, error);
    } catch (const std::exception&) {
        return; // the count did not move: the next drain tries again without waiting
    }
    const std::int64_t failures = op.attempts + 1;
    std::chrono::seconds delay = outboxFirstRetryDelay;
    for (std::int64_t i = 1; i < failures && delay < outboxLongestRetryDelay; ++i)
        delay *= 2;
    delay = std::min(delay, outboxLongestRetryDelay);
    std::lock_guard lock(m_retryMutex);
    m_retryAfter[{op.id, failures}] = m_now() + delay;
}

bool SyncEngine::serviceAnswered()
{
    std::lock_guard lock(m_retryMutex);
    if (m_retryAfter.empty())
        return false;
    m_retryAfter.clear();
    m_drainAfterSync = true;
    return true;
}

void SyncEngine::removeQuietly(const std::string& opId)
{
    try {
        m_outbox->remove(opId);
    } catch (const std::exception&) {
    }
}

void SyncEngine::sendOutboxOp(OutboxType type, const OutboxPayload& payload)
{
    const auto value = [&payload](const char* key) {
        const auto it = payload.find(key);
        return it == payload.end() ? std::string() : it->second;
    };
    switch (type) {
    case OutboxType::markAppRead:
        m_api->markAppRead(value("application_id"));
        break;
    case OutboxType::deleteMessage:
        m_api->deleteMessage(value("message_id"));
        break;
    case OutboxType::deleteMessages: {
        const auto it = payload.find("message_ids");
        const auto ids = it == payload.end() ? std::nullopt : decodeStringsJSON(it->second);
        m_api->deleteMessages(ids.value_or(std::vector<std::string>{}));
        break;
    }
    case OutboxType::deleteApp:
        m_api->deleteAppMessages(value("application_id"));
        break;
    case OutboxType::unsubscribe:
        m_api->unsubscribe(value("id"));
        break;
    }
}

namespace {

void append(std::vector<InboxItem>& to, std::vector<InboxItem> items)
{
    to.insert(to.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

// A cursor the service does not take any more (expired, from another deployment).
bool isRefusedCursor(const APIError& error)
{
    return error.status() == 400 || error.code() == "invalid_cursor";
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

bool SyncEngine::isPermanentRefusal(std::int64_t status)
{
    // 408 and 429 ask to come back later; 401 is about the device's token, not the action.
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

std::int64_t SyncEngine::askBudget() const
{
    // Twice the pages the item budget needs when pages are full: room for short pages, but no
    // endless walk through pages that name a next one without bringing anything. Counted in items
    // asked for, so pages made smaller for their size do not end a walk early.
    const std::int64_t fullPages = (std::max<std::int64_t>(m_backfillLimit, 0) + pageLimit - 1) / pageLimit;
    return std::max<std::int64_t>(2 * fullPages, 2) * pageLimit;
}

void SyncEngine::log(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

InboxPage SyncEngine::fetchPage(const InboxQuery& query)
{
    std::vector<SkippedInboxItem> skipped;
    InboxPage page = m_api->fetchInbox(query, &skipped);
    serviceAnswered();
    for (const SkippedInboxItem& item : skipped)
        log("inbox item " + item.messageId.value_or("(no readable id)") + " skipped: " + item.reason);
    return page;
}

std::optional<SyncEngine::TakenPage> SyncEngine::fetchTakeablePage(InboxQuery query, std::int64_t& limit)
{
    limit = std::clamp<std::int64_t>(limit, 1, pageLimit);
    for (bool firstTry = true;; firstTry = false) {
        query.limit = limit;
        try {
            TakenPage taken{fetchPage(query), limit};
            if (firstTry)
                limit = std::min(limit * 2, pageLimit);
            return taken;
        } catch (const TransportError& error) {
            if (error.kind() != TransportError::Kind::tooLarge)
                throw;
            if (limit == 1)
                return std::nullopt;
            limit /= 2;
        }
    }
}

void SyncEngine::countSkipped(const std::string& where)
{
    ++m_skippedItems;
    log("inbox item too large to take, passed over (" + where + "); " + std::to_string(m_skippedItems.load())
        + " so far");
}

bool SyncEngine::inboxHeld()
{
    std::lock_guard lock(m_syncMutex);
    if (!m_inboxHeldUntil)
        return false;
    if (m_now() < *m_inboxHeldUntil)
        return true;
    m_inboxHeldUntil.reset();
    return false;
}

void SyncEngine::holdInbox()
{
    std::lock_guard lock(m_syncMutex);
    log("the newest inbox item is too large to take; asking again in " + std::to_string(m_inboxHoldDelay.count())
        + " s");
    m_inboxHeldUntil = m_now() + m_inboxHoldDelay;
    m_inboxHoldDelay = std::min(m_inboxHoldDelay * 2, heldInboxLongestDelay);
}

std::optional<std::string> SyncEngine::currentSyncCursor()
{
    std::lock_guard lock(m_syncMutex);
    if (m_unfinishedBackfill && m_unfinishedBackfill->holdsPosition)
        return m_unfinishedBackfill->syncCursor;
    try {
        if (const auto meta = m_store->readSyncMeta(); meta && meta->last_cursor && !meta->last_cursor->empty())
            return meta->last_cursor;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void SyncEngine::advanceCursor(const std::string& cursor)
{
    std::lock_guard lock(m_syncMutex);
    if (m_unfinishedBackfill) {
        m_unfinishedBackfill->syncCursor = cursor;
        if (m_unfinishedBackfill->holdsPosition)
            return;
    }
    saveCursor(cursor);
}

void SyncEngine::clearCursor()
{
    std::lock_guard lock(m_syncMutex);
    try {
        std::optional<SyncMeta> meta = m_store->readSyncMeta();
        if (!meta)
            return;
        meta->last_cursor.reset();
        m_store->writeSyncMeta(*meta);
    } catch (const std::exception&) {
    }
}

std::vector<InboxItem> SyncEngine::pullInbox()
{
    std::lock_guard lock(m_syncMutex);
    std::vector<InboxItem> fresh;
    if (inboxHeld()) {
        refreshSubscriptions();
        return fresh;
    }
    std::optional<std::string> cursor = currentSyncCursor();

    if (!cursor) {
        append(fresh, m_unfinishedBackfill ? continueBackfill() : backfillInbox());
        refreshSubscriptions();
        return fresh;
    }

    std::int64_t fetched = 0;
    std::int64_t asked = 0;
    std::int64_t limit = pageLimit;
    // Behind an item it cannot take, a catch-up does not ask again: the newest items are taken
    // down to it instead.
    while (cursor != m_stuckAfter) {
        if (asked >= askBudget()) {
            log("inbox catch-up stopped after asking for " + std::to_string(asked) + " items");
            break;
        }
        std::optional<TakenPage> taken;
        try {
            taken = fetchTakeablePage({.since = *cursor}, limit);
        } catch (const APIError& error) {
            if (isRefusedCursor(error)) {
                // Asking again with the same cursor would be refused again: start over as a
                // first run does.
                log("sync cursor refused by the service (" + error.code() + "); backfilling the inbox");
                clearCursor();
                m_unfinishedBackfill.reset();
                append(fresh, backfillInbox());
                refreshSubscriptions();
                return fresh;
            }
            break;
        } catch (const std::exception&) {
            break;
        }
        if (!taken) {
            // No answer names a position past that item; the listing from the newest item down
            // does, and it ends at the item.
            countSkipped("after the saved position");
            m_stuckAfter = cursor;
            break;
        }
        asked += taken->askedFor;
        const InboxPage& page = taken->page;
        StoreOutcome outcome = storeItems(page.messages);
        append(fresh, std::move(outcome.newItems));
        if (!outcome.stored)
            break; // the page is fetched again from the same cursor next time
        fetched += static_cast<std::int64_t>(page.messages.size());
        if (!page.syncCursor)
            break;
        advanceCursor(*page.syncCursor);
        if (static_cast<std::int64_t>(page.messages.size()) < taken->askedFor)
            break;
        if (*page.syncCursor == *cursor) {
            log("inbox catch-up stopped: the service repeated its cursor");
            break;
        }
        if (fetched >= m_backfillLimit) {
            // Too far behind to catch up: take the newest items instead.
            append(fresh, backfillInbox());
            break;
        }
        cursor = page.syncCursor;
    }
    if (cursor == m_stuckAfter && !m_unfinishedBackfill) {
        append(fresh, backfillInbox(true));
    } else if (m_unfinishedBackfill) {
        append(fresh, continueBackfill());
    }
    refreshSubscriptions();
    return fresh;
}

std::vector<InboxItem> SyncEngine::backfillInbox()
{
    return backfillInbox(false);
}

std::vector<InboxItem> SyncEngine::backfillInbox(bool endsAtCountedItem)
{
    std::lock_guard lock(m_syncMutex);
    if (m_backfillLimit <= 0)
        return {};
    Backfill backfill;
    backfill.endsAtCountedItem = endsAtCountedItem;
    try {
        const auto meta = m_store->readSyncMeta();
        backfill.holdsPosition = !(meta && meta->last_cursor && !meta->last_cursor->empty());
    } catch (const std::exception&) {
        backfill.holdsPosition = true;
    }
    m_unfinishedBackfill = std::move(backfill);
    return continueBackfill();
}

std::vector<InboxItem> SyncEngine::continueBackfill()
{
    std::lock_guard lock(m_syncMutex);
    std::vector<InboxItem> fresh;
    if (!m_unfinishedBackfill)
        return fresh;
    if (m_backfillLimit <= 0) {
        m_unfinishedBackfill.reset();
        return fresh;
    }
    Backfill& backfill = *m_unfinishedBackfill;
    while (backfill.fetched < m_backfillLimit) {
        if (backfill.asked >= askBudget()) {
            log("inbox backfill stopped after asking for " + std::to_string(backfill.asked) + " items");
            break;
        }
        std::optional<TakenPage> taken;
        try {
            taken = fetchTakeablePage({.cursor = backfill.nextCursor}, backfill.limit);
        } catch (const APIError& error) {
            if (backfill.nextCursor && isRefusedCursor(error)) {
                log("inbox backfill ends: its page cursor was refused (" + error.code() + ")");
                break;
            }
            return fresh; // goes on from this page with the next pull
        } catch (const std::exception&) {
            return fresh;
        }
        if (!taken && !backfill.nextCursor) {
            // The newest item itself: nothing names a position to go on from until a newer item
            // arrives. The backfill waits, asking one item at a time.
            holdInbox();
            return fresh;
        }
        if (!taken) {
            // No answer names the page after it: the listing ends here.
            if (!backfill.endsAtCountedItem)
                countSkipped("listing towards older items");
            break;
        }
        m_inboxHoldDelay = heldInboxFirstDelay;
        backfill.asked += taken->askedFor;
        const InboxPage& page = taken->page;
        StoreOutcome outcome = storeItems(page.messages);
        append(fresh, std::move(outcome.newItems));
        if (!outcome.stored)
            return fresh; // this page again with the next pull; nothing of it is announced
        backfill.fetched += static_cast<std::int64_t>(page.messages.size());
        if (!backfill.syncCursor)
            backfill.syncCursor = page.syncCursor; // the newest page's position wins
        if (!page.nextCursor)
            break;
        if (page.messages.empty() || contains(backfill.cursorsSeen, *page.nextCursor)
            || page.nextCursor == backfill.nextCursor) {
            log("inbox backfill stopped: the service named a next page without moving on");
            break;
        }
        backfill.cursorsSeen.push_back(*page.nextCursor);
        backfill.nextCursor = page.nextCursor;
    }
    // Complete: from now on the inbox follows its sync cursor.
    const std::optional<std::string> position = backfill.syncCursor;
    m_unfinishedBackfill.reset();
    if (position) {
        saveCursor(*position);
        m_stuckAfter.reset();
    }
    return fresh;
}

StoreOutcome SyncEngine::storeItems(const std::vector<InboxItem>& items)
{
    std::lock_guard lock(m_syncMutex);
    if (items.empty())
        return {};
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const InboxItem& item : items)
        ids.push_back(item.messageId);

    std::optional<MessageIdSet> existing;
    try {
        existing = m_store->existingIds(ids);
    } catch (const std::exception&) {
        existing.reset();
    }
    try {
        m_store->upsertItems(items);
    } catch (const std::exception&) {
        return {{}, false};
    }
    if (!existing)
        return {}; // which items are new is unknown: announce none rather than repeat old ones

    StoreOutcome outcome;
    std::unordered_set<std::string> taken;
    for (const InboxItem& item : items) {
        if (!existing->contains(item.messageId) && taken.insert(item.messageId).second)
            outcome.newItems.push_back(item);
    }
    return outcome;
}

void SyncEngine::saveCursor(const std::string& cursor)
{
    std::lock_guard lock(m_syncMutex);
    try {
        std::optional<SyncMeta> meta = m_store->readSyncMeta();
        if (!meta)
            return;
        meta->last_cursor = cursor;
        m_store->writeSyncMeta(*meta);
    } catch (const std::exception&) {
    }
}

void SyncEngine::refreshSubscriptions()
{
    std::vector<SubscriptionSummary> list;
    try {
        list = m_api->listSubscriptions();
    } catch (const std::exception&) {
        return;
    }
    serviceAnswered();
    try {
        m_store->replaceSubscriptions(list);
    } catch (const std::exception&) {
    }
    SubscriptionsHandler handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_subscriptionsHandler;
    }
    if (handler)
        handler(list);
}

void SyncEngine::reconcileIfDue()
{
    std::lock_guard lock(m_syncMutex);
    const Timestamp now = m_now();
    if (!m_lastReconcile) {
        m_lastReconcile = now;
        return;
    }
    if (now - *m_lastReconcile > reconcileInterval) {
        m_lastReconcile = now;
        reconcile();
    }
}

void SyncEngine::reconcile()
{
    std::lock_guard lock(m_syncMutex);
    {
        std::lock_guard refreshLock(m_refreshMutex);
        m_reconciling = true;
        m_refreshedWhileListing.clear();
    }
    struct Done {
        SyncEngine& engine;
        ~Done()
        {
            std::lock_guard refreshLock(engine.m_refreshMutex);
            engine.m_reconciling = false;
            engine.m_refreshedWhileListing.clear();
        }
    } done{*this};

    MessageIdSet seen;
    std::optional<Timestamp> windowStart;
    std::optional<std::string> cursor;
    std::vector<std::string> cursorsSeen;
    std::int64_t fetched = 0;
    std::int64_t asked = 0;
    std::int64_t limit = pageLimit;
    for (;;) {
        if (asked >= askBudget())
            return; // the window was not covered within the budget
        std::optional<TakenPage> taken;
        try {
            taken = fetchTakeablePage({.cursor = cursor}, limit);
        } catch (const std::exception&) {
            return;
        }
        if (!taken)
            return; // a listing that cannot get past an item proves nothing about what is missing
        asked += taken->askedFor;
        const InboxPage& page = taken->page;
        try {
            m_store->upsertItems(page.messages);
        } catch (const std::exception&) {
        }
        for (const InboxItem& item : page.messages)
            seen.insert(item.messageId);
        fetched += static_cast<std::int64_t>(page.messages.size());
        if (!windowStart && page.retentionDays)
            windowStart = m_now() - std::chrono::seconds(*page.retentionDays * 86400);
        if (windowStart && !page.messages.empty() && page.messages.back().createdAt < *windowStart)
            break; // the window is covered
        if (!page.nextCursor)
            break; // the listing is complete
        if (fetched >= m_backfillLimit)
            return; // the window was not covered within the budget
        if (page.messages.empty() || contains(cursorsSeen, *page.nextCursor)) {
            log("reconciliation stopped: the service named a next page without moving on");
            return; // a listing that does not move on proves nothing about what is missing
        }
        cursorsSeen.push_back(*page.nextCursor);
        cursor = page.nextCursor;
    }
    if (!windowStart)
        return;
    std::lock_guard refreshLock(m_refreshMutex);
    seen.insert(m_refreshedWhileListing.begin(), m_refreshedWhileListing.end());
    try {
        m_store->deleteMissingSince(seen, *windowStart);
    } catch (const std::exception&) {
    }
}

void SyncEngine::refreshLatest(const std::string& channelId, std::int64_t limit)
{
    // No turn taken: the request runs beside a full sync instead of waiting behind it.
    InboxPage page;
    try {
        page = fetchPage({.limit = limit, .app = channelId});
    } catch (const std::exception&) {
        return;
    }
    std::lock_guard lock(m_refreshMutex);
    try {
        m_store->upsertItems(page.messages);
    } catch (const std::exception&) {
        return;
    }
    if (m_reconciling) {
        for (const InboxItem& item : page.messages)
            m_refreshedWhileListing.insert(item.messageId);
    }
}

} // namespace pelimo
