#include "core/sync/ServiceInboxSource.h"

#include "core/api/APIClient.h"
#include "core/device/DeviceStore.h"
#include "core/sync/InboxTick.h"

namespace pelimo {

ServiceInboxSource::ServiceInboxSource(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device)
    : m_api(std::move(api))
    , m_device(std::move(device))
{
}

std::optional<ServiceInboxSource::Fetched> ServiceInboxSource::fetchNew()
{
    InboxPage page;
    try {
        m_device->token();
        page = m_api->fetchInbox({.limit = pageSize});
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    Fetched fetched;
    fetched.fresh = m_state.collectNew(page.messages);
    fetched.page = std::move(page.messages);
    return fetched;
}

std::optional<UnreadSnapshot> ServiceInboxSource::fetchUnread()
{
    try {
        return unreadFromService(m_api->fetchUnreadCounts());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace pelimo
