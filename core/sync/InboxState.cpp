#include "core/sync/InboxState.h"

namespace pelimo {

std::vector<InboxItem> InboxState::collectNew(const std::vector<InboxItem>& items)
{
    std::vector<InboxItem> fresh;
    for (const InboxItem& item : items) {
        if (!m_notified.insert(item.messageId).second)
            continue;
        m_order.push_back(item.messageId);
        fresh.push_back(item);
    }
    while (m_order.size() > capacity) {
        m_notified.erase(m_order.front());
        m_order.pop_front();
    }
    return fresh;
}

} // namespace pelimo
