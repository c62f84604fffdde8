#pragma once

#include "core/model/InboxItem.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace pelimo {

// The message ids already taken as new when the poller reads the service's inbox itself. Keeps at
// most the 5,000 most recently added ids, so its memory stays bounded however long the app runs;
// an id forgotten that way counts as new again if the service sends it later.
class InboxState {
public:
    static constexpr std::size_t capacity = 5000;

    // The items whose ids were not seen before, in the given order (an id twice in the list gives
    // only its first item); records them.
    std::vector<InboxItem> collectNew(const std::vector<InboxItem>& items);

    bool contains(const std::string& messageId) const { return m_notified.contains(messageId); }
    std::size_t size() const { return m_order.size(); }

private:
    std::unordered_set<std::string> m_notified;
    std::deque<std::string> m_order; // oldest first
};

} // namespace pelimo
