#pragma once

#include "core/model/InboxItem.h"
#include "core/store/DatabaseError.h"
#include "core/store/Observation.h"
#include "core/store/UnreadSnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class LocalStore;

// What the inbox screens need of the local inbox: live reads, and the receiver's actions on it.
// The application implements it over the inbox repository (local-first, through the outbox) and
// the sync engine; tests and benchmarks use LocalInboxAccess over a bare LocalStore.
//
// Observations deliver through the store's dispatcher, which in the application posts to the GUI
// thread. The actions are blocking database or network calls: callers run them off the GUI thread.
class InboxAccess {
public:
    virtual ~InboxAccess() = default;

    // The messages not deleted here, newest first: of one channel when `appId` is given, at most
    // `limit` when given; now and after every change.
    virtual Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                                     std::function<void(std::vector<InboxItem>)> onItems,
                                     std::function<void(const DatabaseError&)> onError = {}) const = 0;
    virtual Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                      std::function<void(const DatabaseError&)> onError = {}) const = 0;

    // Throw DatabaseError (or the repository's error) on failure.
    virtual void markAppRead(const std::string& appId) = 0;
    virtual void deleteMessages(const std::vector<std::string>& messageIds) = 0;

    // Fetches the channel's newest messages from the service and stores them; never throws (a
    // failure leaves the local inbox as it was).
    virtual void refreshLatest(const std::string& appId, int limit) = 0;
};

// Over a LocalStore alone: marks and deletes locally, fetches nothing.
class LocalInboxAccess final : public InboxAccess {
public:
    explicit LocalInboxAccess(std::shared_ptr<LocalStore> store);

    Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                             std::function<void(std::vector<InboxItem>)> onItems,
                             std::function<void(const DatabaseError&)> onError = {}) const override;
    Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                              std::function<void(const DatabaseError&)> onError = {}) const override;
    void markAppRead(const std::string& appId) override;
    void deleteMessages(const std::vector<std::string>& messageIds) override;
    void refreshLatest(const std::string& appId, int limit) override;

private:
    std::shared_ptr<LocalStore> m_store;
};

} // namespace pelimo
