#pragma once

#include "core/inbox/InboxAccess.h"

#include <memory>

namespace pelimo {

class InboxRepository;
class SyncEngine;

// The inbox screens' access in the running application: reads and local-first actions through the
// inbox repository, the newest page of a channel through the sync engine.
class RepositoryInboxAccess final : public InboxAccess {
public:
    RepositoryInboxAccess(std::shared_ptr<InboxRepository> repository, std::shared_ptr<SyncEngine> sync);

    Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                             std::function<void(std::vector<InboxItem>)> onItems,
                             std::function<void(const DatabaseError&)> onError = {}) const override;
    Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                              std::function<void(const DatabaseError&)> onError = {}) const override;
    void markAppRead(const std::string& appId) override;
    void deleteMessages(const std::vector<std::string>& messageIds) override;
    void refreshLatest(const std::string& appId, int limit) override;

private:
    const std::shared_ptr<InboxRepository> m_repository;
    const std::shared_ptr<SyncEngine> m_sync;
};

} // namespace pelimo
