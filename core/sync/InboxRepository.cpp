#include "core/sync/InboxRepository.h"

#include "core/store/LocalStore.h"
#include "core/store/StringsJson.h"
#include "core/sync/Outbox.h"

#include <thread>

namespace pelimo {

InboxRepository::InboxRepository(std::shared_ptr<LocalStore> store, std::shared_ptr<Outbox> outbox,
                                 std::shared_ptr<SyncEngine> sync, std::optional<ImageCache> imageCache,
                                 BackgroundRunner runInBackground, NowFunction now)
    : m_store(std::move(store))
    , m_outbox(std::move(outbox))
    , m_sync(std::move(sync))
    , m_imageCache(std::move(imageCache))
    , m_runInBackground(runInBackground ? std::move(runInBackground) : detachedThreadRunner())
    , m_now(now ? std::move(now) : NowFunction(systemNow))
{
}

InboxRepository::BackgroundRunner InboxRepository::detachedThreadRunner()
{
    return [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
}

Observation InboxRepository::observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                                          std::function<void(std::vector<InboxItem>)> onItems,
                                          std::function<void(const DatabaseError&)> onError) const
{
    return m_store->observeItems(std::move(appId), limit, std::move(onItems), std::move(onError));
}

Observation InboxRepository::observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                           std::function<void(const DatabaseError&)> onError) const
{
    return m_store->observeUnread(std::move(onSnapshot), std::move(onError));
}

void InboxRepository::markAppRead(const std::string& appId)
{
    const Timestamp now = m_now();
    if (m_store->markAppRead(appId, now) == 0)
        return;
    m_outbox->enqueue(OutboxType::markAppRead, {{"application_id", appId}}, std::nullopt, now);
    startDrain();
}

void InboxRepository::deleteMessages(const std::vector<std::string>& messageIds)
{
    if (messageIds.empty())
        return;
    m_store->markMessagesDeleted(messageIds);
    if (m_imageCache)
        m_imageCache->removeFiles(messageIds);
    const std::string ids = encodeStringsJSON(messageIds).value_or("[]");
    m_outbox->enqueue(OutboxType::deleteMessages, {{"message_ids", ids}}, std::nullopt, m_now());
    startDrain();
}

void InboxRepository::startDrain()
{
    m_runInBackground([sync = m_sync] { sync->flushOutbox(); });
}

} // namespace pelimo
