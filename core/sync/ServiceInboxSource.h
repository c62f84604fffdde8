#pragma once

#include "core/model/InboxItem.h"
#include "core/store/UnreadSnapshot.h"
#include "core/sync/InboxState.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelimo {

class APIClient;
class DeviceStore;

// The poller's own reading of the service, for when no sync engine feeds it: the first inbox page
// (30 items) with the new items decided by an InboxState, and the service's unread counts.
// Thread-safe; blocking.
class ServiceInboxSource {
public:
    static constexpr std::int64_t pageSize = 30;

    struct Fetched {
        std::vector<InboxItem> fresh; // not seen before
        std::vector<InboxItem> page;  // the whole page, new and old
    };

    ServiceInboxSource(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device);

    // Makes sure the device is registered, then reads the page. Nothing when either fails.
    std::optional<Fetched> fetchNew();
    // Nothing when the request fails.
    std::optional<UnreadSnapshot> fetchUnread();

private:
    const std::shared_ptr<APIClient> m_api;
    const std::shared_ptr<DeviceStore> m_device;
    std::mutex m_mutex;
    InboxState m_state; // guarded by m_mutex
};

} // namespace pelimo
