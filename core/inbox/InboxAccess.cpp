/*
 * Implements InboxAccess over a shared LocalStore by forwarding reads and actions to it;
 * refreshLatest does nothing.
 */
#include "core/inbox/InboxAccess.h"

#include "core/store/LocalStore.h"

#include <chrono>

namespace pelimo {

LocalInboxAccess::LocalInboxAccess(std::shared_ptr<LocalStore> store)
    : m_store(std::move(store))
{
}

Observation LocalInboxAccess::observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                                           std::function<void(std::vector<InboxItem>)> onItems,
                                           std::function<void(const DatabaseError&)> onError) const
{
    // Callbacks pass straight to the store, so the store decides the delivery thread and error
    // reporting.
    return m_store->observeItems(std::move(appId), limit, std::move(onItems), std::move(onError));
}

Observation LocalInboxAccess::observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                            std::function<void(const DatabaseError&)> onError) const
{
    return m_store->observeUnread(std::move(onSnapshot), std::move(onError));
}

void LocalInboxAccess::markAppRead(const std::string& appId)
{
    // The read time is now on the system clock, truncated to milliseconds.
    m_store->markAppRead(appId, std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

void LocalInboxAccess::deleteMessages(const std::vector<std::string>& messageIds)
{
    m_store->markMessagesDeleted(messageIds);
}

// Left empty, it never throws and leaves the local inbox as it was, as the interface promises.
void LocalInboxAccess::refreshLatest(const std::string&, int) {}

} // namespace pelimo
