/*
 * Implements the inbox screens' access by forwarding each call. Observations, marking a channel
 * read and deleting messages go to the inbox repository, and fetching a channel's newest page goes
 * to the sync engine. The only state is the two shared pointers, which are set once in the
 * constructor and never reset.
 */
#include "app/services/RepositoryInboxAccess.h"

#include "core/sync/InboxRepository.h"
#include "core/sync/SyncEngine.h"

namespace pelimo {

// Every method dereferences one of these pointers without a check, so neither may be null when the
// object is made.
RepositoryInboxAccess::RepositoryInboxAccess(std::shared_ptr<InboxRepository> repository,
                                             std::shared_ptr<SyncEngine> sync)
    : m_repository(std::move(repository))
    , m_sync(std::move(sync))
{
}

Observation RepositoryInboxAccess::observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                                                std::function<void(std::vector<InboxItem>)> onItems,
                                                std::function<void(const DatabaseError&)> onError) const
{
    // The arguments, callbacks included, are moved on unchanged, and the repository's Observation
    // is handed back as it is.
    return m_repository->observeItems(std::move(appId), limit, std::move(onItems), std::move(onError));
}

Observation RepositoryInboxAccess::observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                                 std::function<void(const DatabaseError&)> onError) const
{
    return m_repository->observeUnread(std::move(onSnapshot), std::move(onError));
}

void RepositoryInboxAccess::markAppRead(const std::string& appId)
{
    m_repository->markAppRead(appId);
}

void RepositoryInboxAccess::deleteMessages(const std::vector<std::string>& messageIds)
{
    m_repository->deleteMessages(messageIds);
}

// This is the only call here that reaches the sync engine instead of the repository.
void RepositoryInboxAccess::refreshLatest(const std::string& appId, int limit)
{
    m_sync->refreshLatest(appId, limit);
}

} // namespace pelimo
