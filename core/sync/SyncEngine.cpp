#include "core/sync/SyncEngine.h"

#include "core/api/APIClient.h"
#include "core/device/DeviceStore.h"
#include "core/store/LocalStore.h"
#include "core/store/StringsJson.h"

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
    bindDevice();
    flushOutbox();
    std::vector<InboxItem> fresh = pullInbox();
    reconcileIfDue();
    return fresh;
}

void SyncEngine::bindDevice()
{
    std::lock_guard lock(m_syncMutex);
    const std::optional<std::string> token = m_device->storedToken();
    if (!token)
        return;
    std::optional<SyncMeta> meta;
    try {
        meta = m_store->readSyncMeta();
    } catch (const std::exception&) {
        meta.reset(); // read as "no row"
    }
    if (meta && meta->belongsTo(*token))
        return;
    if (meta) {
        try {
            m_store->wipeAll();
        } catch (const std::exception&) {
            // The other device's data is still there: binding it to this token would mix the two
            // inboxes. The next sync tries again.
            return;
        }
    }
    try {
        m_store->writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, *token, std::nullopt, std::nullopt));
    } catch (const std::exception&) {
    }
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
    for (const OutboxOp& op : ops) {
        const std::optional<OutboxType> type = op.opType();
        if (!type) {
            removeQuietly(op.id);
            continue;
        }
        try {
            sendOutboxOp(*type, Outbox::decodePayload(op.payload));
            removeQuietly(op.id);
        } catch (const APIError& error) {
            if (error.status() == 400 || error.status() == 404)
                removeQuietly(op.id); // refused for good
            else
                recordFailure(op, error.message());
        } catch (const std::exception& error) {
            recordFailure(op, error.what());
        }
    }
}

void SyncEngine::recordFailure(const OutboxOp& op, const std::string& error)
{
    if (op.attempts + 1 >= maxOutboxAttempts) {
        removeQuietly(op.id);
        if (m_log)
            m_log("outbox action " + op.type + " dropped after " + std::to_string(maxOutboxAttempts)
                  + " failed attempts; last error: " + error);
        return;
    }
    try {
        m_outbox->markFailed(op.id, error);
    } catch (const std::exception&) {
    }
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

} // namespace

std::vector<InboxItem> SyncEngine::pullInbox()
{
    std::lock_guard lock(m_syncMutex);
    std::vector<InboxItem> fresh;
    std::optional<std::string> cursor;
    try {
        if (const auto meta = m_store->readSyncMeta(); meta && meta->last_cursor && !meta->last_cursor->empty())
            cursor = meta->last_cursor;
    } catch (const std::exception&) {
    }

    if (!cursor) {
        append(fresh, backfillInbox());
    } else {
        std::int64_t fetched = 0;
        while (true) {
            InboxPage page;
            try {
                page = m_api->fetchInbox({.limit = pageLimit, .since = *cursor});
            } catch (const std::exception&) {
                break;
            }
            StoreOutcome outcome = storeItems(page.messages);
            append(fresh, std::move(outcome.newItems));
            if (!outcome.stored)
                break; // the page is fetched again from the same cursor next time
            fetched += static_cast<std::int64_t>(page.messages.size());
            if (!page.syncCursor)
                break;
            saveCursor(*page.syncCursor);
            if (static_cast<std::int64_t>(page.messages.size()) < pageLimit)
                break;
            if (fetched >= m_backfillLimit) {
                // Too far behind to catch up: take the newest items instead.
                append(fresh, backfillInbox());
                break;
            }
            cursor = page.syncCursor;
        }
    }
    refreshSubscriptions();
    return fresh;
}

std::vector<InboxItem> SyncEngine::backfillInbox()
{
    std::lock_guard lock(m_syncMutex);
    if (m_backfillLimit <= 0)
        return {};
    std::vector<InboxItem> fresh;
    std::optional<std::string> cursor;
    std::optional<std::string> newestSyncCursor;
    std::int64_t fetched = 0;
    while (true) {
        InboxPage page;
        try {
            page = m_api->fetchInbox({.limit = pageLimit, .cursor = cursor});
        } catch (const std::exception&) {
            break;
        }
        StoreOutcome outcome = storeItems(page.messages);
        append(fresh, std::move(outcome.newItems));
        if (!outcome.stored)
            return fresh; // no cursor: the next pull backfills again and stores what this one could not
        fetched += static_cast<std::int64_t>(page.messages.size());
        if (!newestSyncCursor)
            newestSyncCursor = page.syncCursor;
        if (!page.nextCursor || fetched >= m_backfillLimit)
            break;
        cursor = page.nextCursor;
    }
    if (newestSyncCursor)
        saveCursor(*newestSyncCursor);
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
    try {
        m_store->replaceSubscriptions(m_api->listSubscriptions());
    } catch (const std::exception&) {
    }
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
    MessageIdSet seen;
    std::optional<Timestamp> windowStart;
    std::optional<std::string> cursor;
    std::int64_t fetched = 0;
    while (true) {
        InboxPage page;
        try {
            page = m_api->fetchInbox({.limit = pageLimit, .cursor = cursor});
        } catch (const std::exception&) {
            return;
        }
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
        cursor = page.nextCursor;
    }
    if (!windowStart)
        return;
    try {
        m_store->deleteMissingSince(seen, *windowStart);
    } catch (const std::exception&) {
    }
}

void SyncEngine::refreshLatest(const std::string& channelId, std::int64_t limit)
{
    std::lock_guard lock(m_syncMutex);
    try {
        const InboxPage page = m_api->fetchInbox({.limit = limit, .app = channelId});
        m_store->upsertItems(page.messages);
    } catch (const std::exception&) {
    }
}

} // namespace pelimo
